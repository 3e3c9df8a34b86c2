%CHECK_OUTPUTS  Refuse, before any work, output names that would lose data.
%
%   check_outputs (caller, outputs, inputs, roles)
%
%   outputs and inputs are cell arrays of file names, roles{i} (or roles (i),
%   a function) says what inputs{i} is ('the list', 'a record of the list
%   (line 4)', ...).  Each
%   output must name a file in a folder that exists: not '', '.', '..', a
%   name ending in a separator or a folder.  Writing it is a rename onto
%   its directory entry (its folder's real path, then its own name).  It
%   is refused where that entry is the real path of an input (the input's
%   own file, or the file it reaches through symbolic links: replacing the
%   entry would replace the caller's data), and where the output exists
%   and its real path is an input's (the output is that file, or a link to
%   it).  A name that does not exist is no file to lose.  Real paths are
%   compared as the host spells them, ignoring case on Windows.  Messages:
%     CALLER: the output file name is empty.
%     CALLER: the output NAME is a folder; give it a file name.
%     CALLER: cannot write NAME: its folder FOLDER does not exist.
%     CALLER: writing NAME would replace INPUT, ROLE.

function check_outputs (caller, outputs, inputs, roles)
  places = cell (1, 2 * numel (outputs));
  for i = 1:numel (outputs)
    name = outputs{i};
    if (isempty (name))
      error ('%s: the output file name is empty.', caller);
    end
    [folder, base, ext] = fileparts (name);
    own = [base ext];
    if (any (name(end) == '/\') || isempty (own) || strcmp (own, '.') || strcmp (own, '..') ...
        || isfolder (name))
      error ('%s: the output %s is a folder; give it a file name.', caller, name);
    end
    if (isempty (folder))
      folder = '.';
    end
    real = realPaths ({folder});
    if (isempty (real{1}) || ~isfolder (folder))
      error ('%s: cannot write %s: its folder %s does not exist.', caller, name, folder);
    end
    places{2 * i - 1} = join_path (real{1}, own);
    places(2 * i) = realPaths ({name});
  end
  targets = realPaths (inputs);
  if (ispc ())
    targets = lower (targets);
    places = lower (places);
  end
  known = ~cellfun ('isempty', targets);
  for i = 1:numel (places)
    if (~isempty (places{i}))
      j = find (known & strcmp (targets, places{i}), 1);
      if (~isempty (j))
        if (iscell (roles))
          role = roles{j};
        else
          role = roles (j);
        end
        error ('%s: writing %s would replace %s, %s.', caller, outputs{ceil (i / 2)}, inputs{j}, role);
      end
    end
  end
end

% The absolute paths of existing files or folders with every symbolic link
% resolved, '' for a name that does not exist.  (MATLAB without its JVM:
% the absolute path as written.)
function real = realPaths (names)
  if (exist ('OCTAVE_VERSION', 'builtin') ~= 0)
    real = cellfun (@canonicalize_file_name, names, 'UniformOutput', false);
    return;
  end
  real = repmat ({''}, size (names));
  for i = 1:numel (names)
    name = names{i};
    if (exist (name, 'file') == 0)
      continue;
    end
    if (isempty (regexp (name, '^([/\\]|[A-Za-z]:[/\\])', 'once')))
      name = join_path (pwd (), name);
    end
    if (usejava ('jvm'))
      real{i} = char (java.io.File (name).getCanonicalPath ());
    else
      real{i} = name;
    end
  end
end
