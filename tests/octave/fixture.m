## Writes text, byte for byte, to a new file name in folder and returns the
## file's path: the record files and lists the Octave tests make.
function file = fixture (folder, name, text)
  file = fullfile (folder, name);
  fid = fopen (file, "w");
  if (fid < 0)
    error ("fixture: cannot write %s", file);
  endif
  fwrite (fid, text, "uint8");
  fclose (fid);
endfunction
