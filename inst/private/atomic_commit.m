%ATOMIC_COMMIT  Close a file opened by ATOMIC_OPEN and give it its name.
%
%   atomic_commit (f)
%
%   Closes f.temp and renames it to f.name, replacing any file of that name
%   (a rename within one folder, which is atomic where the file system
%   makes it so, as local POSIX file systems do).

function atomic_commit (f)
  if (fclose (f.fid) ~= 0)
    error ('%s: cannot finish writing %s.', f.caller, f.temp);
  end
  if (exist ('OCTAVE_VERSION', 'builtin'))
    [status, msg] = rename (f.temp, f.name);
    ok = status == 0;
  else
    [ok, msg] = movefile (f.temp, f.name, 'f');
  end
  if (~ok)
    error ('%s: cannot rename %s to %s: %s', f.caller, f.temp, f.name, msg);
  end
end
