%CHECK_OUTPUTS  Refuse, before any work, output names that would lose data.
%
%   check_outputs (caller, outputs, inputs, roles)
%
%   outputs and inputs are cell arrays of file names, roles{i} says what
%   inputs{i} is ('the list', 'a record of the list (line 4)', ...).  Each
%   output must name a file in a folder that exists: not '', '.', '..', a
%   name ending in a separator or a folder.  Writing it is a rename onto
%   its directory entry (its folder's real path, then its own name), which
%   must be neither an input's own entry nor the real path of the file an
%   input refers to through symbolic links: either would replace what the
%   caller gave.  (A symbolic link that is the output is replaced, not the
%   file it points to; a hard link leaves the other name's file intact.)
%   Names are compared as the host spells real paths, ignoring case on
%   Windows.  Messages:
%     CALLER: the output file name is empty.
%     CALLER: the output NAME is a folder; give it a file name.
%     CALLER: cannot write NAME: its folder FOLDER does not exist.
%     CALLER: writing NAME would replace INPUT, ROLE.

function check_outputs (caller, outputs, inputs, roles)
  entries = cell (size (outputs));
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
    real = realPath (folder);
    if (isempty (real) || ~isfolder (folder))
      error ('%s: cannot write %s: its folder %s does not exist.', caller, name, folder);
    end
    entries{i} = join_path (real, own);
  end
  folders = struct ('name', {{}}, 'real', {{}});
  for j = 1:numel (inputs)
    [folder, base, ext] = fileparts (inputs{j});
    if (isempty (folder))
      folder = '.';
    end
    % Records share a few folders: each one's real path is looked up once.
    at = find (strcmp (folders.name, folder), 1);
    if (isempty (at))
      folders.name{end + 1} = folder;
      folders.real{end + 1} = realPath (folder);
      at = numel (folders.name);
    end
    own = '';
    if (~isempty (folders.real{at}))
      own = join_path (folders.real{at}, [base ext]);
    end
    target = realPath (inputs{j});
    for i = 1:numel (entries)
      if (same (entries{i}, own) || same (entries{i}, target))
        error ('%s: writing %s would replace %s, %s.', caller, outputs{i}, inputs{j}, roles{j});
      end
    end
  end
end

function yes = same (a, b)
  if (ispc ())
    yes = ~isempty (b) && strcmpi (a, b);
  else
    yes = ~isempty (b) && strcmp (a, b);
  end
end

% The absolute path of an existing file or folder with every symbolic link
% resolved, or '' where there is none.  (MATLAB without its JVM: the
% absolute path as written.)
function real = realPath (name)
  real = '';
  if (exist ('OCTAVE_VERSION', 'builtin') ~= 0)
    [p, status] = canonicalize_file_name (name);
    if (status == 0)
      real = p;
    end
    return;
  end
  if (exist (name, 'file') == 0)
    return;
  end
  if (isempty (regexp (name, '^([/\\]|[A-Za-z]:[/\\])', 'once')))
    name = join_path (pwd (), name);
  end
  if (usejava ('jvm'))
    real = char (java.io.File (name).getCanonicalPath ());
  else
    real = name;
  end
end
