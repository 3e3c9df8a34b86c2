## Tests of scalerecords: tables the tests write, whose spectra are the
## target times known factors and known wiggles, so that each record's
## factor, error, rank and the suite factor are known in closed form; the
## CSV read back; every reason a record is left out and every refusal; the
## table's layouts (the present one, with its units, and the earlier one),
## columns found by name, units converted to g; the picture. Then a table that recordtable makes from the real PEER pairs and
## scaled copies of them, where the shared data folder is present.

## A recordtable table: the header for the periods, then one line per row,
## each row {record, component1, component2, damping, measure, values},
## values a row of numbers in g, and optionally a seventh element: the
## positions of values written as empty fields. Layout "new" (the default)
## as recordtable writes it now: stations, channels and start times, the
## measures of the motion and the units column, in units ("g" unless
## given; "cm/s^2" and "m/s^2" take each value times g in them, the
## product rounded once), numbers in the shortest text that reads back.
## Layout "old" as it wrote before: no units, numbers %.17g, in g.
%!function file = writeTable (folder, name, periods, entries, layout = "new", units = "g")
%!  names = arrayfun (@(T) sprintf ("T%.3fS", T), periods, "UniformOutput", false);
%!  if (strcmp (layout, "old"))
%!    text = ["record,component1,component2,damping,measure,PGA," strjoin(names, ",") "\n"];
%!    format = @(v) sprintf ("%.17g", v);
%!    c = 1;
%!  else
%!    text = ["record,component1,component2,station1,channel1,start1,station2,channel2,start2," ...
%!            "dt,npts,damping,measure,units,PGA,PGV,PGD,CAV,AI,D5_75,D5_95," strjoin(names, ",") "\n"];
%!    format = @shortest;
%!    ## (a unit of no other name, for the refusals, as g)
%!    c = [[1 980.665 9.80665](strcmp ({"g", "cm/s^2", "m/s^2"}, units)), 1](1);
%!  endif
%!  for i = 1:rows (entries)
%!    [record, c1, c2, damping, measure, values] = entries{i, 1:6};
%!    if (strcmp (layout, "old"))
%!      lead = sprintf ("%d,%s,%s,%s,%s,", record, c1, c2, format (damping), measure);
%!      numbers = [0.3, values];
%!    else
%!      lead = sprintf ("%d,%s,%s,\"CI, CHN\",360,2008-07-29T18:42:15Z,\"CI, CHN\",090,2008-07-29T18:42:15Z,0.01,4000,%s,%s,%s,", ...
%!                      record, c1, c2, format (damping), measure, units);
%!      ## PGA and the six measures, then the spectrum; those in the table's
%!      ## unit converted with it.
%!      numbers = [[0.3 * c, 25.5, 6.25, 1.5 * c, 0.875, 5.5, 12.25], values * c];
%!    endif
%!    fields = arrayfun (format, numbers, "UniformOutput", false);
%!    if (columns (entries) >= 7 && ! isempty (entries{i, 7}))
%!      fields(numel (numbers) - numel (values) + entries{i, 7}) = {""};
%!    endif
%!    text = [text, lead, strjoin(fields, ","), "\n"];
%!  endfor
%!  file = fixture (folder, name, text);
%!endfunction

## The shortest text that reads back to x, as recordtable writes numbers.
%!function text = shortest (x)
%!  for digits = 1:17
%!    text = sprintf ("%.*g", digits, x);
%!    if (str2double (text) == x)
%!      return;
%!    endif
%!  endfor
%!endfunction

## The table file with each line's fields (quotes removed), k the line's
## index (1 the header), passed through f (fields, k), written back with
## quotes where CSV needs them to a new file name in the same folder.
%!function out = rewrite (file, name, f)
%!  text = fileread (file);
%!  lines = strsplit (text(1:end-1), "\n");
%!  for k = 1:numel (lines)
%!    fields = f (csv_fields (lines{k}), k);
%!    quote = ! cellfun ("isempty", regexp (fields, '[,"]', "once"));
%!    fields(quote) = strcat ('"', strrep (fields(quote), '"', '""'), '"');
%!    lines{k} = strjoin (fields, ",");
%!  endfor
%!  out = fixture (fileparts (file), name, [strjoin(lines, "\n") "\n"]);
%!endfunction

## Reads scalerecords' CSV back and asserts that it holds the result,
## numbers to the bit.
%!function checkCsv (r)
%!  text = fileread (r.output);
%!  assert (text(end), "\n");
%!  lines = strsplit (text(1:end-1), "\n");
%!  assert (lines{1}, "record,component1,component2,factor,mse,rank,kept,suite_factor,reason");
%!  assert (numel (lines), 1 + numel (r.record));
%!  for i = 1:numel (r.record)
%!    f = csv_fields (lines{i + 1});
%!    assert (numel (f), 9, lines{i + 1});
%!    assert (str2double (f{1}), r.record(i));
%!    assert (f(2:3), {r.component1{i}, r.component2{i}});
%!    got = str2double (f([4 5 6 8]));
%!    want = [r.factor(i), r.mse(i), r.rank(i), r.suite_factor];
%!    assert (isequaln (got, want), "line %d: %s", i + 1, lines{i + 1});
%!    assert (f{7}, sprintf ("%d", r.kept(i)));
%!    assert (f{9}, r.reason{i});
%!    if (isnan (r.factor(i)))
%!      assert (isempty (f{4}) && isempty (f{5}) && isempty (f{6}));
%!    endif
%!  endfor
%!endfunction

## Runs scalerecords, printing nothing.
%!function r = quietly (varargin)
%!  evalc ("r = scalerecords (varargin{:});");
%!endfunction

## The synthetic set. Periods P, of which 0.1 s to 2 s (six) make the
## range; the target 0.8*T^-0.6, a power law, taken from a table of its
## two ends (log-log, so the same law at every period between). Over the
## range, record k's spectrum is c*target*exp(delta*u) with u = +1, -1,
## ..., so that ln f = -ln c and the error is delta^2: with the limits,
## ln f is clamped and the error is (ln f + ln c)^2 + delta^2.
%!shared d, P, u, inRange, target, law, entries, table, want, cleanup
%! d = tempname ();
%! mkdir (d);
%! cleanup = onCleanup (@() remove_tree (d));
%! P = [0.05 0.1 0.2 0.3 0.5 1 2 3 5 10];
%! inRange = P >= 0.1 & P <= 2;
%! u = zeros (size (P));
%! u(inRange) = [1 -1 1 -1 1 -1];
%! law = @(T) 0.8 * T .^ -0.6;
%! target = designtarget ("Table", [0.05 10], law ([0.05 10]));
%! spectrum = @(c, delta) c * law (P) .* exp (delta * u);
%! nan3 = spectrum (1, 0);  nan3(P == 0.3) = NaN;
%! neg = spectrum (1, 0);  neg(P == 0.5) = -0.1;  neg(P == 1) = 0;  neg(P == 2) = 0;
%! inf1 = spectrum (1, 0);  inf1(P == 1) = Inf;
%! zeroOut = spectrum (1, 0.2);  zeroOut([1 end]) = 0;
%! entries = {
%!   1,  "r1a.AT2", "r1b.AT2", 0.02, "RotD50",  spectrum(3, 0)
%!   1,  "r1a.AT2", "r1b.AT2", 0.02, "RotD100", spectrum(3, 0)
%!   1,  "r1a.AT2", "r1b.AT2", 0.05, "RotD50",  spectrum(0.7, 0)
%!   1,  "r1a.AT2", "r1b.AT2", 0.05, "RotD100", spectrum(0.5, 0.1)
%!   2,  '"r2, a.AT2"', '"r2 ""b"".AT2"', 0.05, "RotD100", spectrum(2, 0.3)
%!   3,  "r3a.AT2", "r3b.AT2", 0.05, "RotD100", spectrum(1.25, 0)
%!   4,  "r4a.AT2", "r4b.AT2", 0.05, "RotD100", spectrum(0.1, 0.05)
%!   5,  "r5.AT2",  "",        0.05, "PSA",     spectrum(1, 0)
%!   6,  "r6a.AT2", "r6b.AT2", 0.02, "RotD100", spectrum(1, 0)
%!   6,  "r6a.AT2", "r6b.AT2", 0.05, "RotD50",  spectrum(1, 0)
%!   7,  "r7a.AT2", "r7b.AT2", 0.05, "RotD100", nan3
%!   8,  "r8a.AT2", "r8b.AT2", 0.05, "RotD100", spectrum(1, 0)
%!   9,  "r9a.AT2", "r9b.AT2", 0.05, "RotD100", neg
%!   10, "r10a.AT2", "r10b.AT2", 0.05, "RotD100", zeroOut
%!   11, "r11a.AT2", "r11b.AT2", 0.05, "RotD100", inf1
%! };
%! entries(:, 7) = {[]};
%! entries{12, 7} = find (P == 0.2);
%! table = writeTable (d, "spectra.csv", P, entries);
%! ## Per record: factor, error, rank, reason, by the closed form.
%! want.factor = [2; 0.5; 0.8; 4; NaN; NaN; NaN; NaN; NaN; 1; NaN];
%! want.mse = [0.01; 0.09; 0; log(0.4)^2 + 0.05^2; NaN; NaN; NaN; NaN; NaN; 0.04; NaN];
%! want.rank = [2; 4; 1; 5; NaN; NaN; NaN; NaN; NaN; 3; NaN];
%! want.reason = {""; ""; ""; ""; "no RotD100 row at damping 0.05"; "no RotD100 row at damping 0.05"; ...
%!                "T0.300S is missing"; "T0.200S is missing"; ...
%!                "T0.500S is not positive (-0.1) and 2 more entries of the range"; ""; ...
%!                "T1.000S is not finite (Inf)"};

%!test
%! ## Names are bytes, as recordtable keeps them: Latin-1 and UTF-8 names
%! ## come back, in the result and the CSV, byte for byte.
%! latin = ["r", char(233), "a.AT2"];
%! utf8 = ["r", char([195 169]), "b.AT2"];
%! named = writeTable (d, "named.csv", P, {1, latin, utf8, 0.05, "RotD100", 2 * law(P)});
%! r = quietly (named, target, "Range", [0.1 2], "Output", fullfile (d, "named.scaled.csv"));
%! assert (r.component1, {latin});
%! assert (r.component2, {utf8});
%! assert (r.factor, 0.5, 1e-15);
%! fid = fopen (r.output, "r");
%! written = fread (fid, Inf, "uint8=>char").';
%! fclose (fid);
%! assert (! isempty (strfind (written, ["\n1," latin "," utf8 ","])), written);

%!test
%! ## Factors, errors, ranks and reasons as the closed form has them; the
%! ## suite factor lifts the mean at u = -1, (1 + e^-0.1 + e^-0.2 + e^-0.3 +
%! ## 0.4*e^-0.05)/5 of the target, onto 0.9 of it.
%! r = quietly (table, target, "Range", [0.1 2]);
%! assert (r.record, (1:11).');
%! assert (r.factor, want.factor, 1e-14);
%! assert (r.mse, want.mse, 1e-14);
%! assert (r.rank, want.rank);
%! assert (r.reason, want.reason);
%! assert (r.kept, ! isnan (want.rank));
%! low = (1 + exp (-0.1) + exp (-0.2) + exp (-0.3) + 0.4 * exp (-0.05)) / 5;
%! assert (r.suite_factor, 0.9 / low, 1e-14);
%! assert (r.periods, P(inRange));
%! assert (r.target, law (P(inRange)), 1e-15);
%! assert (r.weights, ones (1, 6) / 6);
%! assert (min (r.suite_mean ./ r.target), 0.9, 1e-14);
%! assert (r.component1([2 5]), {"r2, a.AT2"; "r5.AT2"});
%! assert (r.component2([2 5]), {'r2 "b".AT2'; ""});
%! assert (r.output, [table ".scaled.csv"]);
%! checkCsv (r);
%! assert (isempty (glob (fullfile (d, ".*.tmp"))), "a temporary file is left");

%!test
%! ## Count keeps the best ranked; the suite factor is 1 where their mean
%! ## stays above the floor (for the best three, (1 + e^-0.1 + e^-0.2)/3 =
%! ## 0.908 at the lows) and lifts it otherwise (Floor 1, the best two).
%! r = quietly (table, target, "Range", [0.1 2], "Count", 3, "Output", fullfile (d, "three.csv"));
%! assert (find (r.kept).', [1 3 10]);
%! assert (r.suite_factor, 1);
%! checkCsv (r);
%! r = quietly (table, target, "Range", [0.1 2], "Count", 2, "Floor", 1, "Output", fullfile (d, "two.csv"));
%! assert (find (r.kept).', [1 3]);
%! assert (r.suite_factor, 2 / (1 + exp (-0.1)), 1e-14);
%! ## Floor 0: never lifted.
%! r = quietly (table, target, "Range", [0.1 2], "Floor", 0, "Output", fullfile (d, "zero.csv"));
%! assert (r.suite_factor, 1);
%! ## Count above the records that can be scaled: all kept, with a warning.
%! lastwarn ("");
%! r = quietly (table, target, "Range", [0.1 2], "Count", 20, "Output", fullfile (d, "many.csv"));
%! [msg, id] = lastwarn ();
%! assert (id, "scalerecords:count");
%! assert (msg, "Count is 20 but only 5 of the 11 records can be scaled: all 5 are kept.");
%! assert (nnz (r.kept), 5);

%!test
%! ## The limits: each factor clamped, its error taken at the clamped factor.
%! r = quietly (table, target, "Range", [0.1 2], "Limits", [0.6 1.5], "Output", fullfile (d, "lim.csv"));
%! f = [2; 0.5; 0.8; 10; 1];
%! clamped = min (max (f, 0.6), 1.5);
%! delta = [0.1; 0.3; 0; 0.05; 0.2];
%! k = [1 2 3 4 10];
%! assert (r.factor(k), clamped, 1e-14);
%! assert (r.mse(k), log (clamped ./ f) .^ 2 + delta .^ 2, 1e-14);
%! [~, order] = sort (log (clamped ./ f) .^ 2 + delta .^ 2);
%! assert (r.rank(k(order)).', 1:5);
%! ## No limits at all: fmax Inf.
%! r = quietly (table, target, "Range", [0.1 2], "Limits", [0 Inf], "Output", fullfile (d, "nolim.csv"));
%! assert (r.factor(4), 10, 1e-14);
%! assert (r.mse(4), 0.05^2, 1e-14);

%!test
%! ## Weights 3 at the highs (u = +1) and 1 at the lows, given per period of
%! ## the range, per period of the table, or by a function: ln f = -ln c -
%! ## delta/2 and the error 3*delta^2/4.
%! wRange = [3 1 3 1 3 1];
%! wAll = [7 3 1 3 1 3 1 0 5 9];
%! highs = @(T) 1 + 2 * ismember (T, [0.1 0.3 1]);
%! for w = {wRange, wAll, highs}
%!   r = quietly (table, target, "Range", [0.1 2], "Weights", w{1}, "Output", fullfile (d, "w.csv"));
%!   k = [1 2 3 10];
%!   c = [0.5 2 1.25 1].';
%!   delta = [0.1 0.3 0 0.2].';
%!   assert (r.factor(k), exp (-log (c) - delta / 2), 1e-14);
%!   assert (r.mse(k), 3 * delta .^ 2 / 4, 1e-14);
%!   assert (r.weights, wRange / 12, 1e-15);
%! endfor

%!test
%! ## The default range is the target's, all ten periods: record 10, with
%! ## zeros at the ends, is left out then; one period alone is a range.
%! r = quietly (table, target, "Output", fullfile (d, "all.csv"));
%! assert (r.periods, P);
%! assert (r.reason{10}, "T0.050S is not positive (0) and 1 more entry of the range");
%! r = quietly (table, target, "Range", [0.5 0.5], "Output", fullfile (d, "one.csv"));
%! assert (r.periods, 0.5);
%! assert (r.mse(1:3), [0; 0; 0], 1e-28);
%! ## (u is -1 at 0.5 s)
%! assert (r.factor(1:3), [2 * exp(0.1); 0.5 * exp(0.3); 0.8], 1e-14);
%! ## Another measure and damping, in any case: RotD50 at 2 % has record 1
%! ## alone (3 times the target); PSA has record 5.
%! r = quietly (table, target, "Range", [0.1 2], "Measure", "rotd50", "Damping", 0.02, ...
%!              "Output", fullfile (d, "d2.csv"));
%! assert (r.factor(1), 1 / 3, 1e-14);
%! assert (nnz (r.kept), 1);
%! assert (r.reason{2}, "no rotd50 row at damping 0.02");
%! r = quietly (table, target, "Range", [0.1 2], "Measure", "PSA", "Output", fullfile (d, "psa.csv"));
%! assert (find (r.kept).', 5);
%! assert (r.factor(5), 1, 1e-14);
%! ## A target as a two-column matrix, and one whose first point is T = 0
%! ## (left out) as the formulas give it; a shard's first line is skipped.
%! r = quietly (table, [0 1; 0.1 1; 2 1], "Range", [0.1 2], "Output", fullfile (d, "flat.csv"));
%! assert (r.target, ones (1, 6));
%! assert (r.factor(3), exp (mean (-log (1.25 * law (P(inRange))))), 1e-14);
%! shard = fixture (d, "shard.csv", ["# recordtable shard 1 of 2, 3 records, run 0123abcd\n" fileread(table)]);
%! s = quietly (shard, [0 1; 0.1 1; 2 1], "Range", [0.1 2]);
%! assert (s.factor, r.factor);
%! assert (exist ([shard ".scaled.csv"], "file"), 2);
%! ## The table with CRLF line ends, as a spreadsheet saves it.
%! crlf = fixture (d, "crlf.csv", strrep (fileread (table), "\n", "\r\n"));
%! s = quietly (crlf, [0 1; 0.1 1; 2 1], "Range", [0.1 2]);
%! assert (s.factor, r.factor);
%! assert (s.reason, r.reason);
%! ## Saved as a spreadsheet's "CSV UTF-8", with a byte order mark first.
%! bom = fixture (d, "bom.csv", [char([239 187 191]), fileread(table)]);
%! s = quietly (bom, [0 1; 0.1 1; 2 1], "Range", [0.1 2]);
%! assert (s.factor, r.factor);
%! ## NaN and Inf among numbers with no empty field: read as such.
%! full = entries;
%! full{12, 7} = [];
%! s = quietly (writeTable (d, "nan.csv", P, full), target, "Range", [0.1 2]);
%! assert (s.reason([7 11]), want.reason([7 11]));
%! assert (s.factor(8), 1, 1e-14);

%!test
%! ## The same rows as recordtable wrote them before its units column (and
%! ## with the damping written 0.050000000000000003) give the same result
%! ## to the bit: %.17g and the shortest text read back to the same
%! ## doubles, and a table without units is taken in g.
%! r = quietly (table, target, "Range", [0.1 2], "Output", fullfile (d, "new.csv"));
%! old = writeTable (d, "old.csv", P, entries, "old");
%! assert (strncmp (fileread (old), "record,component1,component2,damping,measure,PGA,T0.050S,", 57));
%! s = quietly (old, target, "Range", [0.1 2], "Output", fullfile (d, "old.scaled.csv"));
%! assert (s.units, "g");
%! assert (rmfield (s, "output"), rmfield (r, "output"));
%! assert (fileread (s.output), fileread (r.output));

%!test
%! ## The same rows in cm/s^2 and in m/s^2: each entry, its value in g
%! ## times 980.665 or 9.80665 rounded once, is divided back into g, within
%! ## one unit in the last place of the g table's (two roundings of half a
%! ## unit), about one in ten of them off by that unit. That moves each
%! ## ln Sa by at most eps and its log's rounding, eps/2 times |ln Sa| <= 3
%! ## here, and ln f, their mean over six periods, by a few eps: factors to
%! ## 16 eps relative, errors (residuals below 0.35) to 1e-15. (Measured:
%! ## these rows come back exactly; 4000 random records of |ln Sa| up to 8
%! ## in cm/s^2 gave factors within 2.5 eps.)
%! ## A reason quotes the entry as the table has it, in its unit.
%! r = quietly (table, target, "Range", [0.1 2], "Output", fullfile (d, "g.csv"));
%! for unit = {"cm/s^2", 980.665, "-98.0665"; "m/s^2", 9.80665, "-0.980665"}.'
%!   file = writeTable (d, "units.csv", P, entries, "new", unit{1});
%!   s = quietly (file, target, "Range", [0.1 2], "Output", fullfile (d, "units.scaled.csv"));
%!   assert (s.units, unit{1});
%!   scaled = ! isnan (r.factor);
%!   assert (isnan (s.factor), ! scaled);
%!   assert (s.factor(scaled), r.factor(scaled), -16 * eps);
%!   assert (s.mse(scaled), r.mse(scaled), 1e-15);
%!   assert (s.rank, r.rank);
%!   assert (s.suite_factor, r.suite_factor, -16 * eps);
%!   assert (s.suite_mean, r.suite_mean, -16 * eps);
%!   checkCsv (s);
%!   assert (s.target, r.target);
%!   assert (s.reason([1:8 10:11]), r.reason([1:8 10:11]));
%!   assert (s.reason{9}, ["T0.500S is not positive (" unit{3} ") and 2 more entries of the range"]);
%! endfor

%!test
%! ## Columns are found by name, in any order; others are passed over:
%! ## numbers, text with commas and quotes (quoted), text that is no number
%! ## (not quoted), before, among and after the periods, and none of the
%! ## columns that are not read. The result is the same to the bit.
%! r = quietly (table, target, "Range", [0.1 2], "Output", fullfile (d, "base.csv"));
%! header = csv_fields (strsplit (fileread (table), "\n"){1});
%! col = @(names) cellfun (@(n) find (strcmp (header, n)), names);
%! T = find (strncmp (header, "T", 1));
%! ## The units last: every column up to it read as text. (The periods
%! ## keep their order, which is the result's and that of Weights.)
%! last = [col({"measure", "damping"}), T(1:3), col({"component2", "component1"}), T(4:end), col({"record", "units"})];
%! ## Three columns of another tool about them.
%! extra = @(fields, k) [{{"Vs30", "760"}{1 + (k > 1)}}, fields, ...
%!                       {{"notes", ""}{1 + (k > 1)}}, {{"flag", "n/a"}{1 + (k > 1)}}];
%! noted = @(fields, k) [fields(1:end - 2), {{fields{end - 1}, 'picked, "by hand"'}{1 + (k > 1 && mod (k, 2))}}, fields(end)];
%! cases = {
%!   "last.csv",  @(fields, k) fields(last)
%!   "extra.csv", @(fields, k) noted (extra (fields, k), k)
%! };
%! for i = 1:rows (cases)
%!   file = rewrite (table, cases{i, 1}, cases{i, 2});
%!   s = quietly (file, target, "Range", [0.1 2], "Output", fullfile (d, "moved.csv"));
%!   assert (isequaln (rmfield (s, "output"), rmfield (r, "output")), "%s: another result", cases{i, 1});
%! endfor
%! lines = strsplit (fileread (file), "\n");
%! assert (regexp (lines{1}, '^Vs30,record,.*,notes,flag$', "once"), 1);
%! assert (regexp (lines{3}, '^760,1,.*,"picked, ""by hand""",n/a$', "once"), 1);

%!test
%! ## The refusals, each leaving no output file.
%! shortRow = fixture (d, "short.csv", ["record,component1,component2,damping,measure,PGA,T0.100S,T1.000S\n" ...
%!                                      "1,a,b,0.05,RotD100,0.3,1,1\n2,a,b,0.05,RotD100,0.3,1\n"]);
%! notTable = fixture (d, "plain.csv", "T,Sa\n0.1,1\n1,0.5\n");
%! badNumber = fixture (d, "badnum.csv", ["record,component1,component2,damping,measure,PGA,T0.100S\n" ...
%!                                       "one,a,b,0.05,RotD100,0.3,1\n"]);
%! lost = writeTable (d, "lost.csv", P, {7, "a", "b", 0.05, "RotD100", [1 1 1 NaN 1 1 1 1 1 1]
%!                                        8, "a", "b", 0.05, "RotD100", [1 1 1 1 0 1 1 1 1 1]});
%! ## The present layout: a column dropped, renamed, repeated or changed.
%! header = csv_fields (strsplit (fileread (table), "\n"){1});
%! without = @(name, names) rewrite (table, name, @(f, k) f(! ismember (header, names)));
%! noRecord = without ("norecord.csv", {"record"});
%! noMeasures = without ("nomeasures.csv", {"damping", "measure"});
%! noNames = without ("nonames.csv", {"component1", "component2", "damping"});
%! noPeriods = without ("noperiods.csv", header(strncmp (header, "T", 1)));
%! twice = rewrite (table, "twice.csv", @(f, k) [f, f(strcmp (header, "measure"))]);
%! T01 = rewrite (table, "T01.csv", @(f, k) {f, strrep(f, "T0.200S", "T0.1S")}{1 + (k == 1)});
%! gal = writeTable (d, "gal.csv", P, entries(1:3, :), "new", "gal");
%! mixed = rewrite (table, "mixed.csv", @(f, k) {f, strrep(f, "g", "cm/s^2")}{1 + (k == 5)});
%! short = rewrite (table, "shortnew.csv", @(f, k) f(1:end - (k == 4)));
%! out = fullfile (d, "refused.csv");
%! flat = [0.01 1; 20 1];
%! cases = {
%!   {noRecord, flat},   "norecord.csv is not a table of RECORDTABLE (its header has no column record; a table needs the columns record, component1, component2, damping, measure and one T...S per period, such as T0.010S, and may give units)"
%!   {noMeasures, flat}, "(its header has no columns damping and measure; "
%!   {noNames, flat},    "(its header has no columns component1, component2 and damping; "
%!   {noPeriods, flat},  "(its header has no period column T...S; "
%!   {twice, flat},      "twice.csv has 2 columns named measure."
%!   {T01, flat},        "T01.csv gives the period 0.1 s twice (columns T0.100S and T0.1S)."
%!   {gal, flat},        "gal.csv, line 2: the unit \"gal\" is none of g, cm/s^2 and m/s^2."
%!   {mixed, flat},      "mixed.csv, line 5: the unit cm/s^2 where line 2 has g (a table has one unit)."
%!   {short, flat},      "shortnew.csv, line 4: 30 fields where the header has 31."
%!   {table, target, "Range", [0.25 0.28]},  "no period of the table lies in the range 0.25 s to 0.28 s (the table's run from 0.05 s to 10 s)"
%!   {table, [0.1 1; 1 1], "Range", [0.1 2]}, "the target does not cover 2 s, a period of the table in the range"
%!   {table, [0.1 1; 1 1], "Range", [0.05 1]}, "the target does not cover 0.05 s"
%!   {table, target, "Measure", "RotD84"},   "holds no RotD84 row at damping 0.05 (it holds PSA at 0.05, RotD100 at 0.02, RotD100 at 0.05, RotD50 at 0.02, RotD50 at 0.05)"
%!   {table, target, "Damping", 0.1},        "holds no RotD100 row at damping 0.1"
%!   {lost, flat},                           "none of the 2 records of"
%!   {lost, flat},                           "(record 7: T0.300S is missing; record 8: T0.500S is not positive (0))"
%!   {shortRow, flat},                       "short.csv, line 3: 7 fields where the header has 8"
%!   {notTable, flat},                       "plain.csv is not a table of RECORDTABLE"
%!   {badNumber, flat},                      "badnum.csv, line 2: the record number \"one\" is no number"
%!   {table, [0.1 1; 1 -1]},                 "pseudo-accelerations must be positive"
%!   {table, [0.1 1; 1 NaN]},                "pseudo-accelerations must be positive"
%!   {table, [0.1 1 1]},                     "the target must be a spectrum of DESIGNTARGET"
%!   {table, struct("periods", 1)},          "the target must be a spectrum of DESIGNTARGET"
%!   {table, [0 1]},                         "the target has no point at a positive period"
%!   {table, [-1 1; 1 1]},                   "periods must be finite and not negative"
%!   {table, [1 1; 1 2]},                    "the target gives a period twice"
%!   {table, flat, "Range", [2 1]},          "Range must be [Tlo Thi]"
%!   {table, flat, "Range", [0 1]},          "Range must be [Tlo Thi]"
%!   {table, flat, "Limits", [2 1]},         "Limits must be [fmin fmax]"
%!   {table, flat, "Limits", [-1 1]},        "Limits must be [fmin fmax]"
%!   {table, flat, "Count", 1.5},            "Count must be a whole number"
%!   {table, flat, "Floor", -0.1},           "Floor must be a fraction"
%!   {table, flat, "Damping", 1},            "Damping must be a damping ratio"
%!   {table, flat, "Measure", 100},          "Measure must be the name of a measure"
%!   {table, flat, "Weights", [1 -1 1 1 1 1 1 1 1 1]}, "Weights must be a vector of weights"
%!   {table, flat, "Weights", [1 1 1]},      "Weights holds 3 weights; the range holds 10 of the table's 10 periods"
%!   {table, flat, "Weights", zeros(1, 10)}, "the weights of the periods in the range are all 0"
%!   {table, flat, "Weights", @(T) -T},      "the Weights function must give 10 weights"
%!   {table, flat, "Weights", @(T) 1},       "the Weights function must give 10 weights"
%!   {table, flat, "Plot", 3},               "Plot must be the name of a PNG file"
%!   {table, flat, "Output", ""},            "Output must be a file name"
%!   {table, flat, "Count"},                 "options come in pairs"
%!   {table, flat, "Scale", 2},              "unknown option \"Scale\""
%!   {3, flat},                              "give the table file (a name), then the target spectrum"
%! };
%! for i = 1:rows (cases)
%!   try
%!     quietly (cases{i, 1}{1:2}, "Output", out, cases{i, 1}{3:end});
%!     error ("case %d was not refused", i);
%!   catch err
%!     assert (strncmp (err.message, "scalerecords: ", 14), err.message);
%!     assert (! isempty (strfind (err.message, cases{i, 2})), "case %d: %s", i, err.message);
%!   end_try_catch
%!   assert (! exist (out, "file"), "case %d wrote %s", i, out);
%! endfor
%! ## An output folder that does not exist.
%! try
%!   quietly (table, target, "Output", fullfile (d, "no such folder", "x.csv"));
%!   error ("not refused");
%! catch err
%!   assert (! isempty (strfind (err.message, "cannot write")), err.message);
%! end_try_catch

%!test
%! ## A rerun replaces the previous file whole; the summary line.
%! out = fullfile (d, "rerun.csv");
%! fixture (d, "rerun.csv", "old contents\n");
%! text = evalc ("r = scalerecords (table, target, 'Range', [0.1 2], 'Output', out);");
%! assert (text, sprintf ("scalerecords: 5 of 11 records scaled, 5 kept, suite factor %.4g; written to %s.\n", ...
%!                        r.suite_factor, out));
%! checkCsv (r);

%!test
%! ## The picture: a PNG of 900 by 600 pixels, written where asked, and
%! ## nothing left open.
%! png = fullfile (d, "suite.png");
%! r = quietly (table, target, "Range", [0.1 2], "Count", 4, "Plot", png, "Output", fullfile (d, "pic.csv"));
%! info = imfinfo (png);
%! assert ([info.Width, info.Height], [900, 600]);
%! assert (info.FileSize > 10000);
%! assert (numel (get (0, "children")), 0);
%! ## A table in cm/s^2, drawn in g (the axis names the conversion).
%! cm = writeTable (d, "pic_cm.csv", P, entries, "new", "cm/s^2");
%! quietly (cm, target, "Range", [0.1 2], "Count", 4, "Plot", png, "Output", fullfile (d, "pic_cm.scaled.csv"));
%! info = imfinfo (png);
%! assert ([info.Width, info.Height], [900, 600]);
%! assert (numel (get (0, "children")), 0);

%!test
%! ## Names from outside reach gnuplot only as text to draw: a target
%! ## read from a file whose name holds backquoted commands, quotes and a
%! ## line break puts that name in the title; the picture's path holds
%! ## quotes. Nothing may run: no PWNED file appears.
%! hostile = tempname ();
%! mkdir (hostile);
%! here = pwd ();
%! names = {"t`touch PWNED1`.txt", "t\"; system \"touch PWNED2\"; \"b.txt", ...
%!          ["t" char(10) "!touch PWNED3" char(10) ".txt"], "t$(touch PWNED4)'x'.txt"};
%! unwind_protect
%!   cd (hostile);
%!   for k = 1:numel (names)
%!     file = fixture (hostile, names{k}, sprintf ("%.17g %.17g\n", [[0.05 10]; law([0.05 10])]));
%!     t = designtarget ("Table", file);
%!     png = fullfile (hostile, sprintf ("pic%d'; system 'touch PWNED5'; '.png", k));
%!     quietly (table, t, "Range", [0.1 2], "Plot", png, "Output", fullfile (d, "hostile.csv"));
%!     info = imfinfo (png);
%!     assert ([info.Width, info.Height], [900, 600]);
%!   endfor
%!   made = glob (fullfile (hostile, "PWNED*"));
%! unwind_protect_cleanup
%!   cd (here);
%!   remove_tree (hostile);
%! end_unwind_protect
%! assert (isempty (made), "created: %s", strjoin (made, ", "));

## The real records: the two PEER pairs, a copy of the first scaled by 2,
## and a copy of the first's RotD100 row with one entry of the range 0;
## the target an ASCE 7 spectrum at the default periods (the table's).
%!test
%! data = fullfile (getenv ("OSC_DATA_DIR"), "peer");
%! files = sort (glob (fullfile (data, "RSN*.AT2")));
%! if (numel (files) < 4)
%!   printf ("skipped: no PEER records in %s\n", data);
%!   return;
%! endif
%! folder = tempname ();
%! mkdir (folder);
%! removeCopies = onCleanup (@() remove_tree (folder));
%! ## Each station's components: RSN..._360 (h1) and RSN..._090 (h2).
%! pairs = {files{2}, files{1}; files{4}, files{3}};
%! doubled = cell (1, 2);
%! for c = 1:2
%!   [p, dt] = readrecord (pairs{1, c});
%!   text = sprintf (["PEER NGA STRONG MOTION DATABASE RECORD\nScaled copy\n" ...
%!                    "ACCELERATION TIME SERIES IN UNITS OF G\nNPTS=%7d, DT=%9.4f SEC\n"], numel (p), dt);
%!   body = sprintf (" %24.16E %24.16E %24.16E %24.16E %24.16E\n", 2 * p);
%!   doubled{c} = fixture (folder, sprintf ("x2_%d.AT2", c), [text, regexprep(body, "\n\n$", "\n")]);
%! endfor
%! list = fixture (folder, "list.txt", sprintf ('"%s" "%s"\n', pairs{1, :}, pairs{2, :}, doubled{:}));
%! table = fullfile (folder, "spectra.csv");
%! evalc ("assert (recordtable (list, table, 'Workers', 1), 0);");
%! ## Record 4: record 1's RotD100 row with its entry at 1 s set to 0.
%! lines = strsplit (fileread (table), "\n");
%! header = csv_fields (lines{1});
%! row = lines{find (strncmp (lines, "1,", 2) & ! cellfun ("isempty", strfind (lines, ",RotD100,")))};
%! f = strsplit (row, ",", "collapsedelimiters", false);
%! f{1} = "4";
%! f{strcmp (header, "T1.000S")} = "0";
%! fid = fopen (table, "a");
%! fprintf (fid, "%s\n", strjoin (f, ","));
%! fclose (fid);
%! target = designtarget ("ASCE7", "SDS", 0.4, "SD1", 0.25, "TL", 8);
%! range = [0.1 3];
%! png = fullfile (folder, "suite.png");
%! r = quietly (table, target, "Range", range, "Plot", png);
%! ## The closed form on the table as read back here.
%! T = ngaperiods ();
%! in = T >= range(1) & T <= range(2);
%! Sa = zeros (3, nnz (in));
%! first = find (strncmp (header, "T", 1), 1);
%! assert (header{first}, "T0.010S");
%! for i = 1:3
%!   line = lines{find (strncmp (lines, sprintf ("%d,", i), 2) & ! cellfun ("isempty", strfind (lines, ",RotD100,")))};
%!   v = str2double (csv_fields (line)(first:end));
%!   Sa(i, :) = v(in);
%! endfor
%! t = target.psa(in);
%! lnf = mean (log (t) - log (Sa), 2);
%! mse = mean ((lnf + log (Sa) - log (t)) .^ 2, 2);
%! assert (all (exp (lnf) > 0.25 & exp (lnf) < 4));
%! assert (r.factor(1:3), exp (lnf), 1e-13 * exp (lnf));
%! assert (r.mse(1:3), mse, 1e-12 * mse);
%! ## The copy scaled by 2: half the factor, the same error.
%! assert (r.factor(3), r.factor(1) / 2, 4 * eps * r.factor(1));
%! assert (r.mse(3), r.mse(1), 1e-13 * r.mse(1));
%! assert (r.reason{4}, "T1.000S is not positive (0)");
%! assert (isnan (r.rank(4)) && ! r.kept(4));
%! ## Ranked by error: the second station's last.
%! [~, order] = sort (r.mse(1:3));
%! assert (r.rank(order).', 1:3);
%! assert (r.rank(2), 3);
%! ## The suite factor from the mean of the three scaled spectra.
%! m = mean (Sa .* exp (lnf), 1);
%! assert (r.suite_factor, max ([1, 0.9 * t ./ m]), 1e-12 * r.suite_factor);
%! assert (r.suite_factor > 1);
%! assert (min (r.suite_mean ./ t), 0.9, 1e-12);
%! checkCsv (r);
%! info = imfinfo (png);
%! assert ([info.Width, info.Height], [900, 600]);
%! ## Limits of [0.25 1]: the originals held at 1 (their error at 1), the
%! ## copy free.
%! r = quietly (table, target, "Range", range, "Limits", [0.25 1], "Output", fullfile (folder, "lim.csv"));
%! assert (exp (lnf(1:2)) > 1 && exp (lnf(3)) < 1);
%! assert (r.factor(1:3), [1; 1; exp(lnf(3))], 1e-13);
%! assert (r.mse(1:2), mean ((log (Sa(1:2, :)) - log (t)) .^ 2, 2), 1e-12 * r.mse(1:2));
%! assert (r.rank(3), 1);

%!test
%! ## The example that draws docs/scaling.png: its table and its picture.
%! data = fullfile (getenv ("OSC_DATA_DIR"), "peer");
%! if (numel (glob (fullfile (data, "RSN*.AT2"))) < 4)
%!   printf ("skipped: no PEER records in %s\n", data);
%!   return;
%! endif
%! addpath (fullfile (getenv ("OSC_SOURCE_DIR"), "examples"));
%! png = fullfile (d, "example.png");
%! text = evalc ("scaling_demo (data, png)");
%! assert (! isempty (regexp (text, '\n +1 +[0-9.]+ +[0-9.]+ +RSN8883_14383980_13849090\n', "once")), text);
%! assert (! isempty (regexp (text, 'Suite factor 1\.30[01]:', "once")), text);
%! info = imfinfo (png);
%! assert ([info.Width, info.Height], [900, 600]);

%!test
%! ## atomic_commit (the private writer of scalerecords' CSV) commits a
%! ## table and its errors file together: a table that
%! ## cannot take its name leaves both previous files; an errors file that
%! ## cannot leaves the new table and no stale errors file.
%! f = tempname ();
%! mkdir (f);
%! c = onCleanup (@() remove_tree (f));
%! here = pwd ();
%! back = onCleanup (@() cd (here));
%! cd (fullfile (getenv ("OSC_PLUGIN_DIR"), "private"));
%! table = fullfile (f, "t.csv");
%! errors = fullfile (f, "t.csv.errors.csv");
%! fixture (f, "t.csv.errors.csv", "old errors\n");
%! mkdir (table);
%! fixture (table, "inside", "x");
%! a = atomic_open (table, "test");
%! b = atomic_open (errors, "test");
%! fputs (a.fid, "new table\n");
%! fputs (b.fid, "new errors\n");
%! try
%!   atomic_commit (a, b);
%!   error ("not refused");
%! catch err
%!   assert (! isempty (strfind (err.message, "test: cannot rename")), err.message);
%! end_try_catch
%! clear a b;
%! assert (fileread (errors), "old errors\n");
%! remove_tree (table);
%! fixture (f, "t.csv", "old table\n");
%! delete (errors);
%! mkdir (errors);
%! fixture (errors, "inside", "x");
%! a = atomic_open (table, "test");
%! b = atomic_open (errors, "test");
%! fputs (a.fid, "new table\n");
%! fputs (b.fid, "new errors\n");
%! try
%!   atomic_commit (a, b);
%!   error ("not refused");
%! catch err
%!   assert (! isempty (strfind (err.message, "t.csv is written but its errors file is not")), err.message);
%! end_try_catch
%! clear a b;
%! assert (fileread (table), "new table\n");
%! remove_tree (errors);
%! ## The pair committed: both new, no temporary file left.
%! fixture (f, "t.csv.errors.csv", "old errors\n");
%! a = atomic_open (table, "test");
%! b = atomic_open (errors, "test");
%! fputs (a.fid, "new table\n");
%! fputs (b.fid, "new errors\n");
%! atomic_commit (a, b);
%! clear a b;
%! assert ({fileread(table), fileread(errors)}, {"new table\n", "new errors\n"});
%! assert (isempty (glob (fullfile (f, ".*.tmp"))));

