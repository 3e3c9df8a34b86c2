## Tests of the demo: its table and its picture, on the built-in record and,
## where the shared data folder is present, on real record files.

## Runs the demo and returns what it printed.
%!function text = runDemo (varargin)
%!  text = evalc ("oscillator_demo (varargin{:})");
%!endfunction

%!shared folder, data
%! addpath (fullfile (getenv ("OSC_SOURCE_DIR"), "examples"));
%! folder = tempname ();
%! mkdir (folder);
%! data = getenv ("OSC_DATA_DIR");

%!test
%! ## The built-in record is the same on every run: 2500 samples, peak 0.35 g.
%! [p, dt] = synthetic_ground_motion ();
%! [q, dq] = synthetic_ground_motion ();
%! assert (size (p), [1, 2500]);
%! assert (dt, 0.01);
%! assert (isequal (p, q) && dt == dq);
%! assert (max (abs (p)), 0.35, 1e-15);

%!test
%! ## The table and an 800-by-750 picture of two panels.
%! png = fullfile (folder, "synthetic.png");
%! text = runDemo (png);
%! assert (! isempty (regexp (text, 'peak ground acceleration +0\.3500 g', "once")), text);
%! assert (! isempty (regexp (text, 'Oscillator T = 1 s, zeta = 5 %', "once")), text);
%! assert (! isempty (regexp (text, 'peak displacement +[0-9.]+ cm', "once")), text);
%! assert (numel (regexp (text, '\n +[0-9.]+( +[0-9.]+){3}(?=\n)')), 6, text);
%! assert (! isempty (strfind (text, ["Picture written to " png])), text);
%! info = imfinfo (png);
%! assert ([info.Width, info.Height], [800, 750]);
%! assert (numel (get (0, "children")), 0);

%!test
%! ## The printed spectral ordinates are the plug-in's, to the digits shown.
%! text = runDemo (fullfile (folder, "table.png"));
%! rows = regexp (text, '\n +([0-9.]+) +([0-9.]+) +([0-9.]+) +([0-9.]+)(?=\n)', "tokens");
%! shown = str2double (vertcat (rows{:}));
%! [p, dt] = synthetic_ground_motion ();
%! S = oscpeaks (dt, [0.02, 0.05, 0.10], shown(:, 1).', p);
%! assert (shown(:, 2:4), S, 5e-5);

%!test
%! ## A PEER file and the one-column El Centro record with its step.
%! peer = fullfile (data, "peer", "RSN8883_14383980_13849360.AT2");
%! elcentro = fullfile (data, "elcentro_1940_ns_dt002_g.txt");
%! if (! exist (peer, "file") || ! exist (elcentro, "file"))
%!   printf ("skipped: no records in %s\n", data);
%!   return;
%! endif
%! text = runDemo (fullfile (folder, "peer.png"), peer);
%! assert (! isempty (strfind (text, "RSN8883_14383980_13849360.AT2, 16396 samples at dt = 0.005 s")), text);
%! assert (! isempty (regexp (text, 'peak ground acceleration +0\.1598 g', "once")), text);
%! text = runDemo (fullfile (folder, "elcentro.png"), elcentro, 0.02);
%! assert (! isempty (regexp (text, 'peak ground acceleration +0\.3188 record unit at t = 2\.02 s', "once")), text);
%! for name = {"peer.png", "elcentro.png"}
%!   info = imfinfo (fullfile (folder, name{1}));
%!   assert ([info.Width, info.Height], [800, 750]);
%! endfor

%!error <cannot open> oscillator_demo (fullfile (tempdir (), "unused.png"), "/nonexistent/record.AT2")

%!test
%! ## The last block: remove the pictures.
%! confirm_recursive_rmdir (false, "local");
%! rmdir (folder, "s");
