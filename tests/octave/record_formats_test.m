## readrecord on the real records of every download format in the shared
## data folder (skipped where it is absent), against what each file's own
## header states, and on small malformed files the tests write.

## A K-NET file: the 17 header lines, then the counts 8 to a line, each
## right-justified in 8 columns and a blank.
%!function text = knetText (rate, seconds, counts, maxAcc, fields, fmt)
%!  if (nargin < 5)
%!    fields = {};
%!  endif
%!  if (nargin < 6)
%!    fmt = "%8d ";
%!  endif
%!  head = {"Origin Time", "2014/12/31 23:49:00"; "Lat.", "35.785"; "Long.", "139.887";
%!          "Depth. (km)", "84"; "Mag.", "4.2"; "Station Code", "TST001";
%!          "Station Lat.", "35.7868"; "Station Long.", "139.9031"; "Station Height(m)", "14";
%!          "Record Time", "2014/12/31 23:50:00"; "Sampling Freq(Hz)", sprintf("%dHz", rate);
%!          "Duration Time(s)", sprintf("%d", seconds); "Dir.", "N-S";
%!          "Scale Factor", "7845(gal)/8223790"; "Max. Acc. (gal)", maxAcc;
%!          "Last Correction", "2014/12/31 23:49:59"; "Memo.", ""};
%!  for k = 1:2:numel (fields)
%!    head{strcmp (head(:, 1), fields{k}), 2} = fields{k + 1};
%!  endfor
%!  text = "";
%!  for k = 1:rows (head)
%!    text = [text, sprintf("%-18s%s\n", head{k, :})];
%!  endfor
%!  for k = 1:8:numel (counts)
%!    text = [text, sprintf(fmt, counts(k:min (k + 7, end))), "\n"];
%!  endfor
%!endfunction

## A DYNA 1.2 file: KEY: value lines, then one sample a line.
%!function text = dynaText (ndata, dt, p)
%!  text = ["EVENT_NAME: TEST\nSTATION_CODE: ABC\n", ...
%!          "DATE_TIME_FIRST_SAMPLE_YYYYMMDD_HHMMSS: 20190728_160905.700\n", ...
%!          sprintf("SAMPLING_INTERVAL_S: %.6f\nNDATA: %d\n", dt, ndata), ...
%!          "STREAM: HNE\nUNITS: cm/s^2\nHEADER_FORMAT: DYNA 1.2\nUSER5: \n", ...
%!          sprintf("%.6f\n", p)];
%!endfunction

## A COSMOS V0 file: for each channel the 13 text lines, the integer and
## real headers, one comment, the data line and the counts 10I8.
%!function text = cosmosText (channels)
%!  text = "";
%!  for c = 1:numel (channels)
%!    counts = channels{c};
%!    head = repmat ({"Test record"}, 13, 1);
%!    head{1} = "Raw acceleration counts   (Format v01.20 with 13 text lines) Src: test";
%!    head{9} = sprintf ("Sta Chan  %d: %s (Rcrdr Chan  %d)", c, ifelse_ (c == 1, "360 deg", "Up"), c);
%!    ints = -999 * ones (1, 100);
%!    ints([1, 3, 4]) = [0, 50, 120];
%!    reals = -999 * ones (1, 100);
%!    reals([34, 35]) = [0.01, 0.01 * numel(counts)];
%!    text = [text, sprintf("%s\n", head{:}), ...
%!            " 100 Integer-header values follow on  10 lines, Format= (10I8)\n", ...
%!            sprintf([repmat("%8d", 1, 10) "\n"], ints), ...
%!            " 100 Real-header values follow on  17 lines, Format= (6F13.6)\n", ...
%!            sprintf([repmat("%13.6f", 1, 6) "\n"], reals(1:96)), sprintf("%13.6f", reals(97:100)), "\n", ...
%!            "   1 Comment line(s) follow, each starting with a \"|\":\n| test\n", ...
%!            sprintf("%8d raw accel.   pts, approx    0 secs, units=counts (50),Format=(10I8)\n", numel (counts))];
%!    for k = 1:10:numel (counts)
%!      text = [text, sprintf("%8d", counts(k:min (k + 9, end))), "\n"];
%!    endfor
%!    text = [text, sprintf("End-of-data for Chan  %d raw accel.\n", c)];
%!  endfor
%!endfunction

%!function v = ifelse_ (cond, a, b)
%!  if (cond)
%!    v = a;
%!  else
%!    v = b;
%!  endif
%!endfunction

## An SMC file of time-value pairs (no sampling rate): 11 text lines, 48
## integers I10, 50 reals E15.7, then the values 8 to a line in 10 columns.
%!function text = smcPairs (t, a)
%!  head = repmat ({"*"}, 11, 1);
%!  head{1} = "1 UNCORRECTED ACCELEROGRAM";
%!  head{6} = "station = Test                   component= 90";
%!  head{7} = "epicentral dist =      7.0       pk acc =   -263.5";
%!  ints = -32768 * ones (1, 48);
%!  ints([16, 17]) = [0, 2 * numel(t)];
%!  reals = 0.17e39 * ones (1, 50);
%!  v = reshape ([t; a], 1, []);
%!  text = [sprintf("%s\n", head{:}), sprintf([repmat("%10d", 1, 8) "\n"], ints), ...
%!          sprintf([repmat("%15.7E", 1, 5) "\n"], reals)];
%!  for k = 1:8:numel (v)
%!    text = [text, sprintf("%10.4f", v(k:min (k + 7, end))), "\n"];
%!  endfor
%!endfunction

## A CSMIP V2 file in the capitals of the early 1980s: per channel a text
## header, then acceleration, velocity and displacement blocks, 8F10.3,
## each opened by a line with its count and no format; '/&' ends it.
%!function text = csmipCaps (labels, accels)
%!  text = "";
%!  for c = 1:numel (labels)
%!    a = accels{c};
%!    n = numel (a);
%!    text = [text, "CORRECTED ACCELEROGRAM    TEST 1983\n", ...
%!            sprintf("Chan  %d:  %s\n", c, labels{c}), ...
%!            "Start time:  5/2/83, 23:42:38.0 UTC\n"];
%!    for kind = {"ACCEL", "VELOC", "DISPL"}
%!      text = [text, sprintf("%6d POINTS OF %s DATA EQUALLY SPACED AT .020 SEC. (UNITS: CM/SEC/SEC)\n", n, kind{1})];
%!      for k = 1:8:n
%!        text = [text, sprintf("%10.3f", a(k:min (k + 7, end))), "\n"];
%!      endfor
%!    endfor
%!    text = [text, sprintf("/&  ----------  End of data for channel %d  ----------\n", c)];
%!  endfor
%!endfunction

%!shared data, have, rows_, d, bits, cleanup
%! data = fullfile (getenv ("OSC_DATA_DIR"), "formats");
%! have = isfolder (data);
%! bits = @(x) typecast (x(:), "uint64");
%! d = tempname ();
%! mkdir (d);
%! ## The fixtures written here go when the file is done.
%! cleanup = onCleanup (@() remove_tree (d));
%! ## One row per file and acceleration channel: file, channel label,
%! ## format, units, count, step, first and last samples (K-NET: counts),
%! ## the header's stated peak and the time it gives for it (NaN where
%! ## none, or not on the record's own time axis), and a pair of
%! ## neighbouring samples whose fields touch in the file (splitting on
%! ## blanks would merge or lose them; [] where none), and for K-NET the
%! ## scale factor.  Counts, steps and
%! ## peaks are the headers'; first, last and pairs as printed in the data.
%! rows_ = {
%!  "knet/CHB0021412312349.EW",    "E-W", "knet", "cm/s^2",  6800, 0.01,  -7765,  -7836,  "6.847", NaN, [], 7845 / 8223790
%!  "knet/CHB0021412312349.NS",    "N-S", "knet", "cm/s^2",  6800, 0.01,   7048,   7103,  "3.868", NaN, [], 7845 / 8223790
%!  "kiknet/NGNH311106302345.EW1", "EW1", "knet", "cm/s^2", 12000, 0.01,  10192,  10187,  "0.192", NaN, [], 2940 / 6170270
%!  "kiknet/NGNH311106302345.EW2", "EW2", "knet", "cm/s^2", 12000, 0.01,   4774,   4822,  "0.708", NaN, [], 3920 / 6170801
%!  "cosmos/CE23837.V1C", "360", "cosmos", "g", 13400, 0.005, -2.3e-05, -0.000105, "-0.105433", 31.575, [], NaN
%!  "cosmos/CE23837.V1C", "Up",  "cosmos", "g", 13400, 0.005, -7.9e-05,  3e-06,     "0.048757", 30.085, [], NaN
%!  "cosmos/CE23837.V1C", "90",  "cosmos", "g", 13400, 0.005, -1.7e-05, -8.5e-05,  "-0.059022", 32.075, [], NaN
%!  ## The header's step 0.020 contradicts its 42000 samples over 210 s;
%!  ## the peak's time settles 0.005.
%!  "cosmos/us1000hyfh_akbmrp_AKBMR--n.1000hyfh.BNZ.--.acc.V2c", "BNZ", "cosmos", "cm/s^2", 42000, 0.005, 3.437285e-04, 2.412614e-04, "-6.851512", 76.215, [], NaN
%!  "csmip_dmg/CE58667.V2", "H1", "csmip", "cm/s^2", 7500, 0.01, -0.001239, 0.005032,  "27.114", 32.570, [-9.788156, -10.073930], NaN
%!  "csmip_dmg/CE58667.V2", "Up", "csmip", "cm/s^2", 7500, 0.01,  0.001187, -0.011727, "11.244", 36.700, [], NaN
%!  "csmip_dmg/CE58667.V2", "H2", "csmip", "cm/s^2", 7500, 0.01, -0.00451, -0.024497, "-26.411", 30.720, [], NaN
%!  "csmip_dmg/CE89146.V1", "360", "csmip", "g", 13200, 0.005,  1e-05, -9.3e-05,  "0.079", 30.590, [], NaN
%!  "csmip_dmg/CE89146.V1", "Up",  "csmip", "g", 13200, 0.005,  1.3e-05, 3.2e-05, "0.021", 30.590, [], NaN
%!  "csmip_dmg/CE89146.V1", "90",  "csmip", "g", 13200, 0.005, -1.3e-05, 0.000136, "-0.045", 30.575, [], NaN
%!  "usgs_smc/0111a.smc",   "360", "smc", "cm/s^2", 6001, 0.005, 1.5057, -0.28745, "104.4", 10.17, [1.5057, -2.2223], NaN
%!  "usgs_smc/0165a_u.smc", "90",  "smc", "cm/s^2", 6012, 0.005, 1.054, 5.7966, "-263.5", 3.40, [], NaN
%!  "esm/HL.DLFA..HNE.D.20190728.160908.C.ACC.ASC", "HNE", "dyna", "cm/s^2", 13876, 0.005, 0, -1.4e-05, "-0.227973", 36.31, [], NaN
%!  "esm/HL.DLFA..HNZ.D.20190728.160908.C.ACC.ASC", "HNZ", "dyna", "cm/s^2", 13876, 0.005, 0, -5e-06, "-0.208807", 35.115, [], NaN
%!  "itaca/IT.ARL..HGE.D.20140120.071240.C.ACC.ASC", "HGE", "dyna", "cm/s^2", 8997, 0.005, 0, -0, "-1.127591", 23.36, [], NaN
%!  "itaca/19971014_152309ITDPC_NCR__WEX.DAT", "WE", "itaca", "cm/s^2", 6560, 0.005, 43.246, -1.492, "-134.7", 0.87, [], NaN
%!  "geonet/20161113_110313_THZ_20.V1A", "S90E", "geonet", "mm/s^2", 59200, 0.005, -0.4, -0.1, "399.7", 115.37, [], NaN
%!  "geonet/20161113_110313_THZ_20.V1A", "N00E", "geonet", "mm/s^2", 59200, 0.005, 0, 0.3, "484.6", 93.84, [], NaN
%!  "geonet/20161113_110313_THZ_20.V1A", "Up",   "geonet", "mm/s^2", 59200, 0.005, -0, -0.1, "-249.1", 117.74, [], NaN
%!  ## The second and third components follow velocity and displacement
%!  ## blocks whose fields touch (0.00000-0.00000).
%!  "geonet/20180212_211557_WPWS_20.V2A", "S16W", "geonet", "mm/s^2", 5800, 0.02, 0, 0, "-41.6", NaN, [], NaN
%!  "geonet/20180212_211557_WPWS_20.V2A", "S74E", "geonet", "mm/s^2", 5800, 0.02, 0, 0, "-194.0", NaN, [], NaN
%!  "geonet/20180212_211557_WPWS_20.V2A", "Up",   "geonet", "mm/s^2", 5800, 0.02, 0, 0, "-27.3", NaN, [], NaN
%!  "cwa_taiwan/1-EAS.dat", "U", "cwa", "cm/s^2", 6000, 0.02, 0, 0,      "-0.837", NaN, [], NaN
%!  "cwa_taiwan/1-EAS.dat", "N", "cwa", "cm/s^2", 6000, 0.02, 0, 0,      "-2.273", NaN, [], NaN
%!  "cwa_taiwan/1-EAS.dat", "E", "cwa", "cm/s^2", 6000, 0.02, 0, -0.299,  "1.017", NaN, [], NaN
%!  "peer_at2/RSN763_LOMAP_GIL067.AT2", "67", "at2", "g", 7999, 0.005, -.8075668E-03, .3362115E-03, "", NaN, [], NaN
%! };

%!test
%! ## Every file and channel: what the header states, read back.
%! if (! have)
%!   printf ("skipped: no %s\n", data);
%!   return;
%! endif
%! for i = 1:rows (rows_)
%!   [name, label, format, units, n, step, first, last, peak, tpeak, pair, scale] = rows_{i, :};
%!   file = fullfile (data, name);
%!   where = sprintf ("%s, channel %s", name, label);
%!   warning ("off", "readrecord:step", "local");
%!   [p, dt, info] = readrecord (file, "Channel", label);
%!   assert (isequal ({info.format, info.units, info.component, info.npts, size(p)}, ...
%!                    {format, units, label, n, [1, n]}), where);
%!   assert (abs (dt - step) <= 1e-15 && info.dt == dt, where);
%!   assert (info.channels{info.channel}, label);
%!   if (strcmp (format, "knet"))
%!     ## Counts times the scale factor, less the record's mean.
%!     assert (abs (mean (p)) < 1e-12);
%!     assert (p(end) - p(1), (last - first) * scale, 1e-12);
%!   else
%!     assert (isequal ([p(1), p(end)], [first, last]), where);
%!   endif
%!   [m, k] = max (abs (p));
%!   if (isempty (peak))
%!     assert (info.peak, NaN);
%!   else
%!     ## The peak to the digits its header prints.
%!     assert (info.peak, str2double (peak));
%!     digits = numel (regexp (peak, '\.(\d*)', "tokens", "once"){1});
%!     assert (abs (m - abs (info.peak)) <= 0.5 * 10^-digits + 1e-12, where);
%!   endif
%!   if (! isnan (tpeak))
%!     ## At the time the header gives for it (to a step: some headers
%!     ## count time from the first sample as 0, some as one step).
%!     assert (abs ((k - 1) * dt - tpeak) <= dt * (1 + 1e-9), where);
%!   endif
%!   if (! isempty (pair))
%!     at = find (p(1:end-1) == pair(1) & p(2:end) == pair(2));
%!     assert (numel (at), 1, where);
%!   endif
%! endfor

%!test
%! ## The file's channels, which are horizontal, its station and its start
%! ## in UTC (K-NET: Japan time less the 15 s trigger delay; CWA: UTC+8).
%! if (! have)
%!   printf ("skipped: no %s\n", data);
%!   return;
%! endif
%! cases = {"cosmos/CE23837.V1C", {"360", "Up", "90"}, [1, 3], "CE-23837", "2018-08-29T02:33:00.000Z"
%!          "csmip_dmg/CE58667.V2", {"H1", "Up", "H2"}, [1, 3], "58667", "2014-08-24T10:20:33.000Z"
%!          "csmip_dmg/CE89146.V1", {"360", "Up", "90"}, [1, 3], "89146", "2012-02-13T21:06:45.000Z"
%!          "geonet/20180212_211557_WPWS_20.V2A", {"S16W", "S74E", "Up"}, [1, 2], "WPWS", "2018-02-12T21:15:17.000Z"
%!          "cwa_taiwan/1-EAS.dat", {"U", "N", "E"}, [2, 3], "EAS", "2018-02-06T15:50:29.000Z"
%!          "knet/CHB0021412312349.NS", {"N-S"}, 1, "CHB002", "2014-12-31T14:49:45.000Z"
%!          "esm/HL.DLFA..HNZ.D.20190728.160908.C.ACC.ASC", {"HNZ"}, zeros(1, 0), "DLFA", "2019-07-28T16:09:05.700Z"
%!          "itaca/19971014_152309ITDPC_NCR__WEX.DAT", {"WE"}, 1, "NCR", ""
%!          "usgs_smc/0111a.smc", {"360"}, 1, "San Francisco, 1295 Shafter, F", ""};
%! for i = 1:rows (cases)
%!   warning ("off", "readrecord:step", "local");
%!   [~, ~, info] = readrecord (fullfile (data, cases{i, 1}), "Channel", 1);
%!   assert (isequal ({info.channels, info.horizontal, info.station, info.start}, cases(i, 2:5)), cases{i, 1});
%! endfor

%!test
%! ## A channel by its position or its label (any case) gives the same
%! ## record; velocity and displacement blocks are not channels.
%! if (! have)
%!   printf ("skipped: no %s\n", data);
%!   return;
%! endif
%! file = fullfile (data, "csmip_dmg", "CE58667.V2");
%! [a, ~, ia] = readrecord (file, "Channel", 2);
%! [b, ~, ib] = readrecord (file, "Channel", "up");
%! assert (isequal (bits (a), bits (b)));
%! assert ([ia.channel, ib.channel], [2, 2]);
%! assert (numel (ia.channels), 3);

%!test
%! ## The V2c file's contradictory step is a warning naming both values.
%! if (! have)
%!   printf ("skipped: no %s\n", data);
%!   return;
%! endif
%! file = fullfile (data, "cosmos", "us1000hyfh_akbmrp_AKBMR--n.1000hyfh.BNZ.--.acc.V2c");
%! lastwarn ("");
%! [~, dt] = readrecord (file);
%! [msg, id] = lastwarn ();
%! assert (id, "readrecord:step");
%! assert (! isempty (regexp (msg, "step 0.02 s disagrees .* 210.000000 s for 42000 samples; the peak at 76.215000 s settles it: read at 0.005 s", "once")), msg);
%! assert (dt, 0.005);

%!test
%! ## Units: converted with standard gravity; info.peak with them.
%! if (! have)
%!   printf ("skipped: no %s\n", data);
%!   return;
%! endif
%! file = fullfile (data, "csmip_dmg", "CE89146.V1");
%! [g, ~, ig] = readrecord (file, "Channel", "360");
%! [cm, ~, icm] = readrecord (file, "Channel", "360", "Units", "cm/s^2");
%! [m, ~, im] = readrecord (file, "Channel", "360", "Units", "m/s^2");
%! [mm, ~, imm] = readrecord (file, "Channel", "360", "Units", "mm/s^2");
%! [g2, ~, ig2] = readrecord (file, "Channel", "360", "Units", "g");
%! assert ({ig.units, icm.units, im.units, imm.units, ig2.units}, {"g", "cm/s^2", "m/s^2", "mm/s^2", "g"});
%! assert (isequal (bits (cm), bits (g * 980.665)));
%! assert (isequal (bits (m), bits (g * 9.80665)));
%! assert (isequal (bits (mm), bits (g * 9806.65)));
%! assert (isequal (bits (g2), bits (g)));
%! assert (icm.peak, 0.079 * 980.665, 1e-12);
%! file = fullfile (data, "geonet", "20180212_211557_WPWS_20.V2A");
%! [a, ~, ia] = readrecord (file, "Channel", 1);
%! [b, ~, ib] = readrecord (file, "Channel", 1, "Units", "g");
%! [c, ~, ic] = readrecord (file, "Channel", 1, "Units", "gal");
%! assert (isequal (bits (b), bits (a / 9806.65)));
%! assert (isequal (bits (c), bits (a / 10)));
%! assert (ic.units, "cm/s^2");

%!test
%! ## A file with several acceleration channels needs a choice; a channel
%! ## that is not there is named; a format with its own step takes none.
%! if (! have)
%!   printf ("skipped: no %s\n", data);
%!   return;
%! endif
%! cosmos = fullfile (data, "cosmos", "CE23837.V1C");
%! cwa = fullfile (data, "cwa_taiwan", "1-EAS.dat");
%! csmip = fullfile (data, "csmip_dmg", "CE89146.V1");
%! fail ("readrecord (cosmos)", "CE23837.V1C holds 3 acceleration channels \\(1 '360', 2 'Up', 3 '90'\\); choose one");
%! fail ("readrecord (cwa, 'Channel', 'Z')", "1-EAS.dat holds no channel 'Z'; its acceleration channels: 1 'U', 2 'N', 3 'E'");
%! fail ("readrecord (cwa, 'Channel', 4)", "1-EAS.dat holds 3 acceleration channels \\(.*\\), no channel 4");
%! fail ("readrecord (csmip, 0.01)", "CE89146.V1: a CSMIP record gives its own step");

%!error <the units must be one of> readrecord ("x.txt", "Units", "ft/s^2")
%!error <unknown option 'Colour'> readrecord ("x.txt", "Colour", 1)
%!error <options come in pairs> readrecord ("x.txt", "Channel")

%!test
%! ## K-NET written here: the scale factor and the mean, touching fields,
%! ## the cross-check of the stated peak, and the header's record length.
%! counts = [-12345678, -12345670, 5, 7, 0, 3, -1, 2, 4];
%! ## Nine columns a field, with no blank where a count is eight digits
%! ## and its sign: "-12345678-12345670".
%! f = fixture (d, "touch.NS", knetText (9, 1, counts, "0.000", {}, "%9d"));
%! lastwarn ("");
%! [p, dt, info] = readrecord (f);
%! want = counts * (7845 / 8223790);
%! want = want - mean (want);
%! assert (isequal (bits (p), bits (want)));
%! assert (dt, 1 / 9);
%! [msg, id] = lastwarn ();
%! assert (id, "readrecord:peak");
%! assert (! isempty (strfind (msg, sprintf ("the peak read, %.10g at sample 1, differs from the header's stated peak 0.000", p(1)))), msg);
%! ## The right peak is silent.
%! lastwarn ("");
%! f = fixture (d, "right.NS", knetText (9, 1, counts, sprintf ("%.3f", max (abs (p))), {}, "%9d"));
%! readrecord (f);
%! assert (lastwarn (), "");
%! ## The data one line short of the header's 2 s at 9 Hz.
%! f = fixture (d, "short.NS", knetText (9, 2, 1:10, "1"));
%! fail ("readrecord (f)", "short.NS, line 12: the header's step 0.1111111111 s and record length 2 s call for about 18 samples, but the data hold 10");

%!test
%! ## A DYNA file: trailing samples beyond NDATA are ignored with a warning.
%! f = fixture (d, "long.ASC", dynaText (3, 0.01, [1, 2, 3, 4]));
%! lastwarn ("");
%! [p, dt, info] = readrecord (f);
%! assert (p, [1, 2, 3]);
%! assert ({dt, info.format, info.units, info.start}, {0.01, "dyna", "cm/s^2", "2019-07-28T16:09:05.700Z"});
%! [msg, id] = lastwarn ();
%! assert (id, "readrecord:trailing");
%! assert (! isempty (strfind (msg, "long.ASC, line 13: ignored: 1 lines after the 3 samples the header counts")), msg);

%!test
%! ## PEER header variants read the same samples: the NPTS line after a
%! ## descriptive line, lower case without SEC, the numbers first, CR CR LF.
%! p = [0.5, -1e-7, 3, 0, 1/3, pi, -2.5e-300, 7, 0.1];
%! body = sprintf ("  %24.16E  %24.16E  %24.16E  %24.16E  %24.16E\n", p);
%! body = [body(1:end - 1), "\n"];
%! head = "PEER STRONG MOTION DATABASE RECORD. PROCESSING BY PACIFIC ENGINEERING\nIMPERIAL VALLEY 10/15/79 2316, EL CENTRO ARRAY #6, 230\nACCELERATION TIME HISTORY IN UNITS OF G\n";
%! variants = {[head "NPTS=      9, DT=   .0050 SEC\n" body]
%!             [head "(resampled from the original record)\nNPTS=      9, DT=   .0050 SEC\n" body]
%!             [head "npts=    9, dt=  .00500\n" body]
%!             [head "     9  0.0050  NPTS, DT\n" body]
%!             strrep([head "NPTS=  9, DT= .00500 SEC\n" body], "\n", "\r\r\n")};
%! for i = 1:numel (variants)
%!   f = fixture (d, sprintf ("v%d.txt", i), variants{i});
%!   [q, dt, info] = readrecord (f);
%!   assert (isequal (bits (q), bits (p)), f);
%!   assert ({dt, info.format, info.units, info.component, info.station}, {0.005, "at2", "g", "230", "EL CENTRO ARRAY #6"}, f);
%! endfor

%!test
%! ## Text that merely looks like PEER is not read as PEER: an NPTS line
%! ## that is a comment, or that follows rows of numbers.
%! t = (0:5) * 0.01;
%! a = [0.1, -0.2, 0.3, -0.4, 0.5, -0.6];
%! rows = sprintf ("%.2f %.17g\n", [t; a]);
%! f = fixture (d, "commented.txt", ["# station X\n# component 360\n# units g\n# NPTS= 6, DT= 0.01 SEC\n" rows]);
%! [q, dt, info] = readrecord (f);
%! assert ({q, dt, info.format}, {a, 0.01, "text"});
%! f = fixture (d, "lines.txt", [sprintf("%.2f %.17g\n", [t(1:3); a(1:3)]) "NPTS= 6, DT= 0.01 SEC\n"]);
%! fail ("readrecord (f)", "lines.txt, line 4: 5 fields where the line should hold a time and a sample");

## A PEER-like header over time-sample pairs is refused, not interleaved.
%!error <pairs.txt, line 5: the lines hold time-sample pairs \(times on a grid of DT 0.01\), not PEER samples> ...
%! readrecord (fixture (d, "pairs.txt", ["PEER RECORD\nquake, 1/1/2000, here, 360\nACCELERATION IN UNITS OF G\nNPTS= 6, DT= 0.01 SEC\n" sprintf("%.2f %.17g\n", [(0:2) * 0.01; 0.1, -0.2, 0.3])]))

%!test
%! ## Fields that str2double would take are refused, each quoted.
%! for field = {"--2.5", "+-3", "i*0", "0i", "1-0i", "Inf", "-inf", "NaN", "0x10", "1e5e5", "1.2.3", "1d5", "1e999", ".", "e5", "5e"}
%!   f = fixture (d, "lenient.txt", ["0.00 1.5\n0.01 " field{1} "\n0.02 2\n"]);
%!   fail ("readrecord (f)", ["lenient.txt, line 2: \"" regexptranslate("escape", field{1}) "\" is not a finite number"]);
%! endfor

%!test
%! ## Encodings: a UTF-8 byte-order mark is skipped; a Latin-1 byte in a
%! ## comment is text, in a field it is named with its line.
%! body = sprintf ("%.2f %.2f\n", [0, 0.01, 0.02; 1, 2, 3]);
%! [q, dt] = readrecord (fixture (d, "bom.txt", [char([239, 187, 191]) body]));
%! assert ({q, dt}, {[1, 2, 3], 0.01});
%! q = readrecord (fixture (d, "latin.txt", ["# station Sar" char(253) "yer\n" body]));
%! assert (q, [1, 2, 3]);
%! f = fixture (d, "latin2.txt", ["0.00 1\n0.01 2" char(253) "\n"]);
%! fail ("readrecord (f)", 'latin2.txt, line 2: "2\\xFD" is not a finite number');

## Files that are not text records, or not records readrecord knows.
%!error <prose.txt, line 1: not a record readrecord knows \(K-NET/KiK-net, COSMOS, SMC, CSMIP, ESM/ITACA, GeoNet, CWA, PEER .AT2, or text of one or two numbers a line\): "Dear" is not a number> ...
%! readrecord (fixture (d, "prose.txt", "Dear colleague,\nplease find the record attached.\n"))
%!error <utf16.txt, line 1: UTF-16 text \(it starts with the byte-order mark FF FE\); save it as ASCII or UTF-8> ...
%! readrecord (fixture (d, "utf16.txt", [char([255, 254]) reshape([double("0.0 1\n"); zeros(1, 6)], 1, [])]))
%!error <utf16le.txt, line 1: UTF-16 text \(every other byte is zero\)> ...
%! readrecord (fixture (d, "utf16le.txt", reshape ([double("0.0 1\n0.1 2\n"); zeros(1, 12)], 1, [])))
%!error <empty.dat: the file is empty> readrecord (fixture (d, "empty.dat", ""))
%!error <a folder, not a record file> readrecord (d)
%!error <cannot open> readrecord (fullfile (d, "no such record.txt"))

%!test
%! ## Units stated in free text, as older PEER releases and hand-edited
%! ## copies word them, anywhere in the header; text whose numbers follow
%! ## lines of description and a line of column titles, the unit from the
%! ## titles. One unit stated: info.units says it; none or two: empty.
%! p = [0.5, -0.25, 0.125, 1];
%! body = sprintf ("  %15.7E  %15.7E  %15.7E  %15.7E\n", p);
%! peer = @(l1, l2, l3) [l1 "\n" l2 "\n" l3 "\nNPTS=      4, DT=   .0100 SEC\n" body];
%! table = sprintf ("%.2f %.17g\n", [(0:3) * 0.01; p]);
%! cases = {
%!   "p1.AT2", peer("PEER RECORD", "quake, 1/1/2000, here, 360", "ACCELERATION TIME SERIES IN UNITS OF G"), "g"
%!   "p2.AT2", peer("OLD PEER RECORD", "quake, 1/1/2000, here, 360", "ACCELERATION IN CM/S/S"), "cm/s^2"
%!   "p3.AT2", peer("Units: g", "quake, 1/1/2000, here, 360", "hand-edited copy"), "g"
%!   "p4.AT2", peer("PEER RECORD", "quake, 1/1/2000, here, 360", "ACCELERATION (gal)"), "cm/s^2"
%!   "p5.AT2", peer("PEER RECORD [m/s^2]", "quake, 1/1/2000, here, 360", "ACCELERATION TIME SERIES"), "m/s^2"
%!   "p6.AT2", peer("PEER RECORD", "quake, 1/1/2000, here, 360", "ACCELERATION TIME SERIES"), ""
%!   "p7.AT2", peer("PEER RECORD (g)", "quake, 1/1/2000, here, 360", "ACCELERATION IN CM/S/S"), ""
%!   "t1.txt", ["Station X, 1/1/2000\nt (s)   acc (cm/s/s)\n" table], "cm/s^2"
%!   "t2.csv", ["time,accel\n" strrep(table, " ", ",")], ""
%!   "t3.txt", ["record of a test\ntime [s]  acceleration [g]\n" table], "g"
%!   "t4.txt", ["# a comment\nt (s)  a (g)  \n% another\n" table], "g"};
%! for i = 1:rows (cases)
%!   f = fixture (d, cases{i, 1}, cases{i, 2});
%!   [q, dt, info] = readrecord (f);
%!   assert (isequal (q, p) && abs (dt - 0.01) < 1e-15 && strcmp (info.units, cases{i, 3}), ...
%!           "%s: units %s", f, info.units);
%!   if (! isempty (cases{i, 3}))
%!     assert (readrecord (f, "Units", "g") > 0 == (p > 0));
%!   endif
%! endfor
%! [~, ~, info] = readrecord (fixture (d, "t5.txt", ["Station X\n# a comment\nt (s)  a (g)\n" table]));
%! assert (info.header, {"Station X"; "# a comment"; "t (s)  a (g)"});
%! assert (info.format, "text");
%! ## A line that is not numbers between rows of numbers is still refused.
%! f = fixture (d, "between.txt", ["t (s)  a (g)\n" table "t (s)  a (g)\n" table]);
%! fail ("readrecord (f)", "between.txt, line 6: 4 fields where the line should hold a time and a sample");

%!test
%! ## A run of NUL bytes is a binary file, named by line and column, and
%! ## the message stays short; so does one for a huge bad field.
%! f = fixture (d, "nul.txt", ["0.0 1\n0.1 2" char(zeros(1, 2^20)) "\n"]);
%! try
%!   readrecord (f);
%!   error ("no error");
%! catch err
%!   assert (! isempty (strfind (err.message, "nul.txt, line 2: a binary file, not text: byte 0x00 at column 6")), err.message);
%!   assert (numel (err.message) < 200 + numel (f));
%! end_try_catch
%! f = fixture (d, "wide.txt", ["0.0 1\n0.1 " repmat("x", 1, 2^20) "\n"]);
%! try
%!   readrecord (f);
%!   error ("no error");
%! catch err
%!   assert (! isempty (regexp (err.message, 'wide.txt, line 2: "x{24}\.\.\." is not a finite number', "once")), err.message);
%!   assert (numel (err.message) < 200 + numel (f));
%! end_try_catch

%!test
%! ## A device is refused before it is read (it would never end).
%! if (! exist ("/dev/zero", "file"))
%!   printf ("skipped: no /dev/zero\n");
%!   return;
%! endif
%! fail ("readrecord ('/dev/zero')", "/dev/zero: not a regular file");

%!test
%! ## Time-sample pairs with varying steps are not evenly sampled.
%! f = fixture (d, "uneven.txt", sprintf ("%.3f %g\n", [0, 0.01, 0.02, 0.035, 0.04; 1:5]));
%! fail ("readrecord (f)", "uneven.txt, line 4: the time column is not uniform \\(the record is not evenly sampled, steps from 0.005 to 0.015\\)");

%!test
%! ## Fixed-width fields: a bad or blank field is named with its columns;
%! ## a header count the data do not fill names where the file ends.
%! text = knetText (8, 2, 1:16, "1");
%! f = fixture (d, "bad.NS", strrep (text, "       3 ", "     3x3 "));
%! fail ("readrecord (f)", 'bad.NS, line 18: "3x3" \(columns 19-27\) is not a whole number');
%! f = fixture (d, "blank.NS", strrep (text, "       3 ", "         "));
%! fail ("readrecord (f)", "blank.NS, line 18: field 3 of the line \\(columns 19-27\\) is blank, where count 3 of 16 should be");
%! f = fixture (d, "extra.NS", strrep (text, "       8 \n", "       8 12\n"));
%! fail ("readrecord (f)", 'extra.NS, line 18: "12" beyond the 8 fields of 9 columns');

%!test
%! ## COSMOS raw counts: 10I8 fields that touch (-2378640-2378649), two
%! ## channels ending at their counts, the unit left as counts.
%! c1 = [-2378640, -2378649, 12, -7, 0, 1, 2, 3, 4, 5, -1234567, 99];
%! c2 = [1, 2, 3, -4000000, -4000001, 6];
%! f = fixture (d, "raw.v0c", cosmosText ({c1, c2}));
%! [p, dt, info] = readrecord (f, "Channel", 1);
%! assert ({p, dt, info.format, info.units, info.channels, info.horizontal}, ...
%!         {c1, 0.01, "cosmos", "counts", {"360", "Up"}, 1});
%! p = readrecord (f, "Channel", "Up");
%! assert (p, c2);
%! ## Ctrl-Z padding after the last block, as some downloads have.
%! p = readrecord (fixture (d, "padded.v0c", [cosmosText({c1, c2}) char(26 * ones (1, 108))]), "Channel", 2);
%! assert (p, c2);
%! fail ("readrecord (f, 'Channel', 1, 'Units', 'g')", "raw.v0c: the record is in counts \\(raw, unconverted data\\)");
%! fail ("readrecord (f)", "raw.v0c holds 2 acceleration channels \\(1 '360', 2 'Up'\\)");
%! ## A count larger than the data: a short line, or the block's end.
%! f = fixture (d, "cut.v0c", strrep (cosmosText ({c1}), "      12 raw accel.", "      21 raw accel."));
%! fail ("readrecord (f)", "cut.v0c, line 47: field 3 of the line \\(columns 17-24\\) is blank, where raw accel. value 13 of 21 should be");
%! f = fixture (d, "cut2.v0c", strrep (cosmosText ({1:20}), "      20 raw accel.", "      21 raw accel."));
%! fail ("readrecord (f)", "cut2.v0c, line 48: the 21 raw accel. values that start on line 46 end before their count, at \"End-of-data for Chan  1...\"");

%!test
%! ## SMC time-value pairs: read where evenly sampled, refused where not.
%! [p, dt, info] = readrecord (fixture (d, "even.smc", smcPairs ((0:4) * 0.01, [1, -2, 3, -4, 5])));
%! assert ({p, info.format, info.units, info.component}, {[1, -2, 3, -4, 5], "smc", "cm/s^2", "90"});
%! assert (dt, 0.01, 1e-15);
%! f = fixture (d, "uneven.smc", smcPairs ([0, 0.01, 0.02, 0.035, 0.04], 1:5));
%! fail ("readrecord (f)", "uneven.smc, line 28: the time column is not uniform \\(the record is not evenly sampled, steps from 0.005 to 0.015\\)");

%!test
%! ## CSMIP in capitals: no format on the block lines (8F10), channels of
%! ## different lengths, touching fields, velocity and displacement
%! ## skipped, Ctrl-Z padding after the last channel.
%! a1 = [-12345.678, -12345.679, 1.5, -2.25, 3, 4, 5, 6, -99999.999];
%! a2 = [1, 2, 3, 4, 5, 6, 7, 8];
%! text = [csmipCaps({"360", "UP"}, {a1, a2}) char(26 * ones (1, 108))];
%! f = fixture (d, "caps.V2", text);
%! [p, dt, info] = readrecord (f, "Channel", "360");
%! assert ({p, dt, info.format, info.units, info.channels, info.horizontal, info.start}, ...
%!         {a1, 0.02, "csmip", "cm/s^2", {"360", "UP"}, 1, "1983-05-02T23:42:38.000Z"});
%! assert (readrecord (f, "Channel", 2), a2);
%! ## A Fortran overflow (asterisks) in a skipped velocity block is no
%! ## obstacle to the acceleration.
%! lines = strsplit (text, "\n");
%! assert (! isempty (strfind (lines{7}, "POINTS OF VELOC")));
%! lines{8} = ["**********" lines{8}(11:end)];
%! f = fixture (d, "stars.V2", strjoin (lines, "\n"));
%! assert (readrecord (f, "Channel", 1), a1);
%! ## A block whose count the data do not fill: its short last line, or
%! ## the next block's line.
%! f = fixture (d, "over.V2", strrep (text, "     9 POINTS OF ACCEL", "    17 POINTS OF ACCEL"));
%! fail ("readrecord (f)", "over.V2, line 6: field 2 of the line \\(columns 11-20\\) is blank, where sample 10 of 17 should be");
%! f = fixture (d, "over2.V2", strrep (csmipCaps ({"360"}, {1:16}), "    16 POINTS OF ACCEL", "    17 POINTS OF ACCEL"));
%! fail ("readrecord (f)", "over2.V2, line 7: the 17 samples that start on line 5 end before their count, at \"16 POINTS OF VELOC DATA...\"");
