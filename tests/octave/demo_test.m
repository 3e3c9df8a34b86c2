## Tests of the demo: its table and its picture, on the built-in record and,
## where the shared data folder is present, on real record files.

## Runs the demo and returns what it printed.
%!function text = runDemo (varargin)
%!  text = evalc ("oscillator_demo (varargin{:})");
%!endfunction

%!shared folder, data, cleanup
%! addpath (fullfile (getenv ("OSC_SOURCE_DIR"), "examples"));
%! folder = tempname ();
%! mkdir (folder);
%! cleanup = onCleanup (@() remove_tree (folder));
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
%! ## Names from outside reach gnuplot only as text to draw: backquoted
%! ## commands, quotes that would end its string, line breaks that would end
%! ## its command (and start a "!" shell command), in the record's file name
%! ## and in the picture's path. Nothing may run: no PWNED file appears where
%! ## gnuplot runs (the current folder) or beside the files.
%! hostile = tempname ();
%! mkdir (hostile);
%! names = {"rec`touch PWNED1`.txt", "rec\"; system \"touch PWNED2\"; \"b.txt", ...
%!          ["rec" char(10) "!touch PWNED3" char(10) ".txt"], "rec$(touch PWNED4)'x'.txt"};
%! here = pwd ();
%! unwind_protect
%!   cd (hostile);
%!   for k = 1:numel (names)
%!     file = fullfile (hostile, names{k});
%!     fid = fopen (file, "w");
%!     fprintf (fid, "%g\n", sin (0.1 * (1:300)));
%!     fclose (fid);
%!     png = fullfile (hostile, sprintf ("pic%d'; system 'touch PWNED5'; '.png", k));
%!     text = runDemo (png, file, 0.01);
%!     shown = names{k};
%!     shown(shown == char (10)) = "?";
%!     assert (! isempty (strfind (text, ["Record: " shown ", 300 samples"])), text);
%!     info = imfinfo (png);
%!     assert ([info.Width, info.Height], [800, 750]);
%!   endfor
%!   made = glob (fullfile (hostile, "PWNED*"));
%! unwind_protect_cleanup
%!   cd (here);
%!   confirm_recursive_rmdir (false, "local");
%!   rmdir (hostile, "s");
%! end_unwind_protect
%! assert (isempty (made), "created: %s", strjoin (made, ", "));

%!test
%! ## A step that is no positive number, and a record of one sample, are
%! ## refused with a message (not a parse error, not a failure in xlim).
%! one = [tempname() ".txt"];
%! fid = fopen (one, "w");
%! fprintf (fid, "0.5\n");
%! fclose (fid);
%! png = fullfile (folder, "unused.png");
%! unwind_protect
%!   for dt = {0, -0.01, NaN, Inf, "0.01", [0.01 0.02], 1i}
%!     try
%!       oscillator_demo (png, one, dt{1});
%!       error ("no refusal for a step of %s", disp (dt{1}));
%!     catch err
%!       assert (err.message, "oscillator_demo: the step dt must be a positive number.");
%!     end_try_catch
%!   endfor
%!   [~, base] = fileparts (one);
%!   try
%!     oscillator_demo (png, one, 0.01);
%!     error ("no refusal for one sample");
%!   catch err
%!     assert (err.message, sprintf (["oscillator_demo: the record %s.txt holds 1 sample; " ...
%!                                    "the demo needs two or more."], base));
%!   end_try_catch
%! unwind_protect_cleanup
%!   delete (one);
%! end_unwind_protect
%! assert (! exist (png, "file"));
