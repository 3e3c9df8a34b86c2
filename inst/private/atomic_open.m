%ATOMIC_OPEN  Open a file for writing under a temporary name in its folder.
%
%   f = atomic_open (name, caller)
%
%   f.fid is open for writing on f.temp, a hidden name in name's folder;
%   ATOMIC_COMMIT closes it and renames it to name, so that name is only
%   ever the previous file or the complete new one.  If f is cleared first
%   (an error, an interrupt), the temporary file is closed and removed.
%   caller names the function in messages.  Text is written as bytes:
%   MATLAB's chars 0 to 255 as ISO-8859-1 (Octave's chars are bytes).

function f = atomic_open (name, caller)
  [folder, base, ext] = fileparts (name);
  [~, tag] = fileparts (tempname ());
  f.name = name;
  f.temp = join_path (folder, ['.' base ext '.' tag '.tmp']);
  f.caller = caller;
  if (exist ('OCTAVE_VERSION', 'builtin') ~= 0)
    f.fid = fopen (f.temp, 'w');
  else
    f.fid = fopen (f.temp, 'w', 'n', 'ISO-8859-1');
  end
  if (f.fid < 0)
    error ('%s: cannot write %s (in the folder of %s).', caller, f.temp, name);
  end
  f.cleanup = onCleanup (@() discard (f.fid, f.temp));
end

% Closes and removes the temporary file if it was not committed.
function discard (fid, temp)
  if (strcmp (fopen (fid), temp))
    fclose (fid);
  end
  if (exist (temp, 'file'))
    delete (temp);
  end
end
