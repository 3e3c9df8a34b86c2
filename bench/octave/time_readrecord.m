## Times readrecord through the plug-in, in one run, on the PEER record of
## the shared data folder and on a two-column text file of 1e6 lines (about
## 24 MB, written to a temporary folder): the bytes read with fread, the
## record read with readrecord, and (on the PEER record) one oscpeaks call
## at 111 periods from 0.01 to 10 s, 5 % damping.  Each time is the fastest
## of REPS; the goals are a PEER read no slower than the oscpeaks call and
## the text file in at most 10 times its fread.  The text file's samples are
## checked against a bare sscanf of its bytes, bit for bit.
function time_readrecord (reps, data)
  if (nargin < 1)
    reps = 5;
  endif
  bits = @(x) typecast (x(:), "uint64");
  printf ("readrecord through Octave (fastest of %d)\n", reps);
  printf ("%-44s %10s %8s\n", "", "ms", "ratio");
  if (nargin >= 2)
    peer = fullfile (data, "peer", "RSN8883_14383980_13849360.AT2");
  else
    peer = "";
  endif
  if (! isempty (peer) && exist (peer, "file"))
    [p, dt] = readrecord (peer);
    periods = logspace (-2, 1, 111);
    tf = fastest (@() bytes (peer), 10 * reps);
    tr = fastest (@() readrecord (peer), 10 * reps);
    ts = fastest (@() oscpeaks (dt, 0.05, periods, p), 10 * reps);
    printf ("PEER record, %d samples (RSN8883 ...360.AT2)\n", numel (p));
    printf ("  %-42s %10.3f %8.2f\n", "fread of its bytes", 1e3 * tf, tf / ts);
    printf ("  %-42s %10.3f %8.2f\n", "readrecord", 1e3 * tr, tr / ts);
    printf ("  %-42s %10.3f %8.2f\n", "oscpeaks, 111 periods, 5 % (the unit)", 1e3 * ts, 1);
  else
    printf ("(no PEER record in the data folder: skipped)\n");
  endif
  d = tempname ();
  mkdir (d);
  cleanup = onCleanup (@() remove (d));
  file = fullfile (d, "two_columns.txt");
  n = 1e6;
  t = (0:n-1) * 0.005;
  q = 0.01 * sin (0.37 * (1:n)) .* exp (-t / 2000);
  fid = fopen (file, "w");
  fprintf (fid, "%.3f %.12f\n", [t; q]);
  fclose (fid);
  info = dir (file);
  v = bare (file);
  if (! isequal (bits (readrecord (file)), bits (v(2:2:end))))
    error ("time_readrecord: readrecord's samples differ from a bare sscanf's");
  endif
  tf = fastest (@() bytes (file), reps);
  tr = fastest (@() readrecord (file), reps);
  printf ("two-column text, 1e6 lines, %.1f MB\n", info.bytes / 1e6);
  printf ("  %-42s %10.3f %8.2f\n", "fread of its bytes (the unit)", 1e3 * tf, 1);
  printf ("  %-42s %10.3f %8.2f\n", "readrecord", 1e3 * tr, tr / tf);
endfunction

function best = fastest (call, reps)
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

function text = bytes (file)
  fid = fopen (file, "r");
  text = fread (fid, [1, Inf], "uint8=>char");
  fclose (fid);
endfunction

function v = bare (file)
  v = sscanf (bytes (file), "%f");
endfunction
