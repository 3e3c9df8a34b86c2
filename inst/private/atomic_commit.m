%ATOMIC_COMMIT  Close files opened by ATOMIC_OPEN and give them their names.
%
%   atomic_commit (f)
%   atomic_commit (table, errors)
%
%   Closes f.temp and renames it to f.name, replacing any file of that name
%   (a rename within one folder, which is atomic where the file system
%   makes it so, as local POSIX file systems do).
%
%   A table and its errors file are committed together, so that neither is
%   ever left beside the other's previous version:
%     1. both are closed (a failure there leaves both previous files);
%     2. a previous errors file is renamed to a hidden .tmp name beside it;
%     3. the table is renamed into place; if that fails, the previous
%        errors file gets its name back (both previous files stay);
%     4. the errors file is renamed into place; if that fails, the table is
%        the new one and there is no errors file (the message says so);
%     5. the previous errors file is deleted.
%   A run killed between 2 and 4 leaves no errors file (the previous one in
%   the hidden .tmp file) beside either table: never a stale pair.

function atomic_commit (f, g)
  closeFile (f);
  if (nargin < 2)
    move (f.temp, f.name, f);
    return;
  end
  closeFile (g);
  aside = '';
  if (exist (g.name, 'file') == 2)  % a file, not a folder (7)
    [folder, base, ext] = fileparts (g.name);
    [~, tag] = fileparts (tempname ());
    aside = join_path (folder, ['.' base ext '.' tag '.tmp']);
    move (g.name, aside, g);
  end
  try
    move (f.temp, f.name, f);
  catch err
    if (~isempty (aside))
      move (aside, g.name, g);
    end
    rethrow (err);
  end
  try
    move (g.temp, g.name, g);
  catch err
    if (~isempty (aside))
      delete (aside);
    end
    error ('%s: %s is written but its errors file is not: %s', f.caller, f.name, err.message);
  end
  if (~isempty (aside))
    delete (aside);
  end
end

function closeFile (f)
  if (fclose (f.fid) ~= 0)
    error ('%s: cannot finish writing %s.', f.caller, f.temp);
  end
end

function move (from, to, f)
  if (exist ('OCTAVE_VERSION', 'builtin'))
    [status, msg] = rename (from, to);
    ok = status == 0;
  else
    [ok, msg] = movefile (from, to, 'f');
  end
  if (~ok)
    error ('%s: cannot rename %s to %s: %s', f.caller, from, to, msg);
  end
end
