## Times readrecord on a two-column text file of 1e6 lines (about 23 MB,
## written to a temporary folder) against the bare reading of the same file
## (fread and one sscanf, with none of readrecord's checks), and on the
## largest record of the shared data folder where it is there.  Each time is
## the fastest of REPS reads; the ratio is readrecord's time over the bare
## read's.  The samples readrecord returns are checked against the bare
## read's, bit for bit.
function time_readrecord (reps, data)
  if (nargin < 1)
    reps = 3;
  endif
  bits = @(x) typecast (x(:), "uint64");
  d = tempname ();
  mkdir (d);
  cleanup = onCleanup (@() remove (d));
  file = fullfile (d, "two_columns.txt");
  n = 1e6;
  t = (0:n-1) * 0.005;
  p = 0.01 * sin (0.37 * (1:n)) .* exp (-t / 2000);
  fid = fopen (file, "w");
  fprintf (fid, "%.3f %.12f\n", [t; p]);
  fclose (fid);
  info = dir (file);
  [tr, q] = fastest (@() readrecord (file), reps);
  [tb, v] = fastest (@() bare (file), reps);
  if (! isequal (bits (q), bits (v(2:2:end))))
    error ("time_readrecord: readrecord's samples differ from the bare read's");
  endif
  printf ("readrecord through Octave (fastest of %d reads)\n", reps);
  printf ("%-34s %8s %10s %8s\n", "file", "MB", "s", "ratio");
  printf ("%-34s %8.1f %10.3f %8.2f\n", "two-column text, 1e6 lines", info.bytes / 1e6, tr, tr / tb);
  printf ("%-34s %8.1f %10.3f %8s\n", "  bare fread + sscanf", info.bytes / 1e6, tb, "1.00");
  if (nargin >= 2)
    big = fullfile (data, "formats", "geonet", "20161113_110313_THZ_20.V1A");
    if (exist (big, "file"))
      info = dir (big);
      tg = fastest (@() readrecord (big, "Channel", 3), reps);
      printf ("%-34s %8.1f %10.3f %8s\n", "GeoNet V1A, 3 x 59200 samples", info.bytes / 1e6, tg, "");
    endif
  endif
endfunction

function [best, out] = fastest (call, reps)
  best = Inf;
  for r = 1:reps
    tic;
    out = call ();
    best = min (best, toc);
  endfor
endfunction

function remove (d)
  confirm_recursive_rmdir (false, "local");
  rmdir (d, "s");
endfunction

function v = bare (file)
  fid = fopen (file, "r");
  text = fread (fid, [1, Inf], "uint8=>char");
  fclose (fid);
  v = sscanf (text, "%f");
endfunction
