## Tests of readrecord on record files that the tests write, and on the real
## records where the shared data folder is present.

## A PEER file: the header, then the samples five to a row with 17
## significant digits, so that they read back bit for bit.
%!function text = peerText (line4, p, eol)
%!  head = ["PEER NGA STRONG MOTION DATABASE RECORD" eol ...
%!          "1, 1/1/2000, Nowhere, 360" eol ...
%!          "ACCELERATION TIME SERIES IN UNITS OF G" eol line4 eol];
%!  body = "";
%!  for k = 1:5:numel (p)
%!    body = [body, sprintf(" %24.16E", p(k:min (k + 4, end))), eol];
%!  endfor
%!  text = [head body];
%!endfunction

%!shared d, p, bits, f, cleanup
%! d = tempname ();
%! mkdir (d);
%! ## Each test leaves the fixtures to the next; they go when the file is done.
%! cleanup = onCleanup (@() remove_tree (d));
%! ## 13 samples: a prime count, so the last row of a PEER file is partial.
%! p = [0.5, -1e-7, 3, 0, -0, 1/3, pi, -2.5e-300, 123456.789, 1e300, -4.25, 7, 0.1];
%! bits = @(x) typecast (x(:), "uint64");
%! n = numel (p);
%! t = (0:n-1) * 0.005;
%! two = [t; p];
%! f.peer = fixture (d, "a.AT2", peerText ("NPTS=     13, DT=   .0050 SEC", p, "\n"));
%! f.peerCrlf = fixture (d, "crlf.AT2", peerText ("NPTS=     13, DT=   .0050 SEC", p, "\r\n"));
%! f.peerOld = fixture (d, "old.at2", peerText ("    13    0.0050    NPTS, DT", p, "\n"));
%! f.peerNoExt = fixture (d, "peer.txt", peerText ("NPTS=13, DT=0.005", p, "\n"));
%! f.two = fixture (d, "two.txt", ["# time (s), acceleration (g)\n% second comment\n\n", ...
%!                               sprintf("%.3f %.17g\n", two)]);
%! f.twoComma = fixture (d, "comma.csv", sprintf ("%.3f,%.17g\r\n", two));
%! f.twoTabs = fixture (d, "tabs.txt", sprintf ("\t%.3f\t\t%.17g\n\n", [t + 12; p]));
%! f.one = fixture (d, "one.txt", sprintf ("%.17g\n", p));
%! ## Malformed files.
%! f.short = fixture (d, "short.AT2", peerText ("NPTS=     14, DT=   .0050 SEC", p, "\n"));
%! f.long = fixture (d, "long.AT2", peerText ("NPTS=     12, DT=   .0050 SEC", p, "\n"));
%! f.word = fixture (d, "word.AT2", strrep (peerText ("NPTS=13, DT=0.005", p, "\n"), ...
%!                                          sprintf(" %24.16E", 3), " 3.0E+00abc"));
%! f.nan = fixture (d, "nan.AT2", [peerText("NPTS=14, DT=0.005", p, "\n") " NaN\n"]);
%! f.noDt = fixture (d, "nodt.AT2", peerText ("NPTS=     13", p, "\n"));
%! f.zeroDt = fixture (d, "zerodt.AT2", peerText ("NPTS=13, DT=0.000 SEC", p, "\n"));
%! f.badDt = fixture (d, "baddt.AT2", peerText ("NPTS=13, DT=fast", p, "\n"));
%! f.badN = fixture (d, "badn.AT2", peerText ("NPTS=12.5, DT=0.005", p, "\n"));
%! f.noNpts = fixture (d, "nonpts.AT2", peerText ("DT=0.005", p, "\n"));
%! f.stub = fixture (d, "stub.AT2", "PEER NGA STRONG MOTION DATABASE RECORD\nNPTS=1, DT=0.01\n");
%! f.three = fixture (d, "three.txt", [sprintf("%.3f %.17g\n", two(:, 1:3)), "0.015 1 2\n"]);
%! f.gap = fixture (d, "gap.txt", sprintf ("%.3f %.17g\n", two(:, [1:6, 8:end])));
%! f.jitter = fixture (d, "jitter.txt", sprintf ("%.6f %.17g\n", [t + 1 + [0, 0, 0, 3e-6, zeros(1, 9)]; p]));
%! f.back = fixture (d, "back.txt", sprintf ("%.3f %.17g\n", [fliplr(t); p]));
%! f.single = fixture (d, "single.txt", "0.0 1.5\n");
%! f.textual = fixture (d, "textual.txt", "0.00 1.5\n0.01 x\n0.02 2\n");
%! f.empty = fixture (d, "empty.txt", "# nothing but a comment\n\n");
%! f.oneMixed = fixture (d, "onemixed.txt", "1.5\n2.5\n0.02 3\n");

%!test
%! ## Every layout reads back the same samples bit for bit, as a row.
%! for c = {f.peer, f.peerCrlf, f.peerOld, f.peerNoExt, f.two, f.twoComma, f.twoTabs}
%!   [q, dt] = readrecord (c{1});
%!   assert (size (q), [1, 13]);
%!   assert (isequal (bits (q), bits (p)), "%s", c{1});
%!   ## The step from a time column is exact to the rounding of its times.
%!   assert (abs (dt - 0.005) <= 1e-15, "%s", c{1});
%! endfor
%! [q, dt] = readrecord (f.one, 0.02);
%! assert (bits (q), bits (p));
%! assert (dt, 0.02);

%!test
%! ## A PEER file's step is its header's, exactly; header holds its lines.
%! [~, dt, info] = readrecord (f.peer);
%! header = info.header;
%! assert (dt, 0.005);
%! assert (header{3}, "ACCELERATION TIME SERIES IN UNITS OF G");
%! assert (header{4}, "NPTS=     13, DT=   .0050 SEC");
%! [~, ~, info] = readrecord (f.two);
%! header = info.header;
%! assert (header, {"# time (s), acceleration (g)"; "% second comment"});

%!test
%! ## Times a few digits short of exact still make a uniform column; the
%! ## first time need not be zero.
%! [q, dt] = readrecord (f.jitter);
%! assert (bits (q), bits (p));
%! assert (dt, 0.005, 1e-15);

## Refused files, with the line where there is one.
%!error <short.AT2: NPTS is 14 but the file holds 13 samples> readrecord (f.short)
%!error <long.AT2: NPTS is 12 but the file holds 13 samples> readrecord (f.long)
%!error <word.AT2, line 5: "3.0E\+00abc" is not a finite number> readrecord (f.word)
%!error <nan.AT2, line 8: "NaN" is not a finite number> readrecord (f.nan)
%!error <nodt.AT2, line 4: the fourth line gives no step DT> readrecord (f.noDt)
%!error <zerodt.AT2, line 4: DT "0.000" is not a positive step> readrecord (f.zeroDt)
%!error <baddt.AT2, line 4: DT "fast" is not a positive step> readrecord (f.badDt)
%!error <badn.AT2, line 4: NPTS "12.5" is not a positive whole number> readrecord (f.badN)
%!error <nonpts.AT2, line 4: not a PEER record: the fourth line gives no NPTS> readrecord (f.noNpts)
%!error <stub.AT2: not a PEER record: it has fewer than four header lines> readrecord (f.stub)
%!error <a.AT2: a PEER record gives its own step> readrecord (f.peer, 0.01)
%!error <three.txt, line 4: 3 fields where the line should hold a time and a sample> readrecord (f.three)
%!error <gap.txt, line [0-9]+: the time column is not uniform> readrecord (f.gap)
%!error <back.txt: the time column does not increase> readrecord (f.back)
%!error <single.txt: a single time gives no step> readrecord (f.single)
%!error <textual.txt, line 2: "x" is not a finite number> readrecord (f.textual)
%!error <empty.txt: it holds no samples> readrecord (f.empty)
%!error <one.txt, line 1: 1 field where the line should hold a time and a sample \(for one sample a line, give the step> readrecord (f.one)
%!error <onemixed.txt, line 3: 2 fields where the line should hold one sample, as the step is given> readrecord (f.oneMixed, 0.01)
%!error <onemixed.txt, line 1: 1 field where the line should hold a time and a sample.$> readrecord (f.oneMixed)
%!error <the step must be a positive number> readrecord (f.one, 0)
%!error <the step must be a positive number> readrecord (f.one, [0.01, 0.02])
%!error <cannot open> readrecord (fullfile (d, "absent.AT2"))
%!error <the first argument must be a file name> readrecord (3)

%!test
%! ## The real PEER records: the count and step of their headers, and every
%! ## sample as an independent parse of the text after the header gives it.
%! data = getenv ("OSC_DATA_DIR");
%! if (! isfolder (fullfile (data, "peer")))
%!   printf ("skipped: no %s\n", fullfile (data, "peer"));
%!   return;
%! endif
%! cases = {"RSN8883_14383980_13849360.AT2", 16396
%!          "RSN8883_14383980_13849090.AT2", 16396
%!          "RSN8884_14383980_13873360.AT2", 16596
%!          "RSN8884_14383980_13873090.AT2", 16596};
%! for i = 1:rows (cases)
%!   file = fullfile (data, "peer", cases{i, 1});
%!   [q, dt, info] = readrecord (file);
%!   header = info.header;
%!   assert (size (q), [1, cases{i, 2}]);
%!   assert (dt, 0.005);
%!   assert (header{3}, "ACCELERATION TIME SERIES IN UNITS OF G");
%!   text = fileread (file);
%!   eol = find (text == "\n", 4);
%!   want = sscanf (text(eol(4)+1:end), "%f").';
%!   assert (isequal (bits (q), bits (want)), "%s", file);
%! endfor

%!test
%! ## The one-column El Centro record, with its step given: 1559 samples,
%! ## the peak -0.31882 at t = 2.02 s (its data notes).
%! file = fullfile (getenv ("OSC_DATA_DIR"), "elcentro_1940_ns_dt002_g.txt");
%! if (! exist (file, "file"))
%!   printf ("skipped: no %s\n", file);
%!   return;
%! endif
%! [q, dt] = readrecord (file, 0.02);
%! assert (size (q), [1, 1559]);
%! [peak, k] = max (abs (q));
%! assert ([q(k), (k - 1) * dt], [-0.31882, 2.02], 1e-12);
