## Tests of recordtable and recordtable_merge: lists of records that the
## tests write (synthetic records, so that they run everywhere) and the real
## PEER records with scaled copies, where the shared data folder is present.
## One worker, four workers and merged shards must give the same bytes; each
## row must be the plug-ins' own result on that record, bit for bit.

## A PEER file of the samples p, 17 significant digits, five to a row.
%!function text = peerText (p, dt)
%!  text = sprintf (["PEER NGA STRONG MOTION DATABASE RECORD\nTest record\n" ...
%!                   "ACCELERATION TIME SERIES IN UNITS OF G\nNPTS=%7d, DT=%9.4f SEC\n"], ...
%!                  numel (p), dt);
%!  body = sprintf (" %24.16E %24.16E %24.16E %24.16E %24.16E\n", p);
%!  if (mod (numel (p), 5) != 0)
%!    body(end+1) = "\n";
%!  endif
%!  text = [text, regexprep(body, "\n\n$", "\n")];
%!endfunction

## A reproducible ground-motion-like record: a few decaying harmonics.
%!function p = synthetic (n, dt, seed)
%!  t = (0:n-1) * dt;
%!  p = zeros (1, n);
%!  for h = 1:3
%!    f = 0.7 + mod (seed * 1.37 + h * 2.11, 6);
%!    p += (0.1 + 0.05 * h) * sin (2 * pi * f * t + seed + h) .* exp (-(0.2 + 0.1 * h) * t);
%!  endfor
%!endfunction

## The bytes of a file.
%!function text = bytes (file)
%!  fid = fopen (file, "r");
%!  text = fread (fid, Inf, "*char").';
%!  fclose (fid);
%!endfunction

## The header and the rows of a table: each row's fields, and its numbers
## from the damping on (the measure read as NaN).
%!function [header, fields, values] = readTable (file)
%!  lines = strsplit (bytes (file), "\n");
%!  assert (isempty (lines{end}), "%s does not end with a line feed", file);
%!  lines(end) = [];
%!  header = csv_fields (lines{1});
%!  fields = cellfun (@csv_fields, lines(2:end), "UniformOutput", false);
%!  values = cellfun (@(f) str2double (f(4:end)), fields, "UniformOutput", false);
%!endfunction

## Runs recordtable, printing nothing; returns the failure count.
%!function failed = quietly (varargin)
%!  evalc ("failed = recordtable (varargin{:});");
%!endfunction

## recordtable over the list with 1 and 4 workers and as 3 merged shards;
## asserts the same bytes for the table and its errors file, and returns the
## one-worker table's name and failure count.
%!function [table, failed] = allWays (list, folder, opts)
%!  table = fullfile (folder, "one.csv");
%!  failed = quietly (list, table, "Workers", 1, opts{:});
%!  outputs = {};
%!  if (exist ("parcellfun") == 2 || ! isempty (pkg ("list", "parallel")))
%!    outputs{end+1} = fullfile (folder, "four.csv");
%!    assert (quietly (list, outputs{end}, "Workers", 4, opts{:}), failed);
%!  else
%!    printf ("skipped: four workers (no parallel package)\n");
%!  endif
%!  shards = cell (1, 3);
%!  for k = [2 3 1]
%!    shards{k} = fullfile (folder, sprintf ("shard%d.csv", k));
%!    quietly (list, shards{k}, "Shard", [k 3], "Workers", 1, opts{:});
%!  endfor
%!  outputs{end+1} = fullfile (folder, "merged.csv");
%!  evalc ("merged = recordtable_merge (outputs{end}, shards([3 1 2]));");
%!  assert (merged, failed);
%!  for i = 1:numel (outputs)
%!    for suffix = {"", ".errors.csv"}
%!      a = bytes ([table suffix{1}]);
%!      b = bytes ([outputs{i} suffix{1}]);
%!      assert (strcmp (a, b), "%s differs from %s", [outputs{i} suffix{1}], [table suffix{1}]);
%!    endfor
%!  endfor
%!  assert (isempty (glob (fullfile (folder, ".*.tmp"))), "a temporary file is left");
%!endfunction

## Checks every row of the table against the plug-ins on its record: the
## rows of each listed record that did not fail, in list order, each equal
## to rotdpeaks (pairs) or oscpeaks (single components) bit for bit.
%!function checkRows (table, records, zetas, periods, percentiles)
%!  [header, fields, values] = readTable (table);
%!  bits = @(x) typecast (x(:), "uint64");
%!  r = 0;
%!  for i = 1:numel (records)
%!    rec = records(i);
%!    [p1, dt] = readrecord (rec.files{1});
%!    if (numel (rec.files) == 2)
%!      p2 = readrecord (rec.files{2});
%!      S = rotdpeaks (dt, zetas, periods, p1, p2, percentiles);
%!      measures = arrayfun (@(x) sprintf ("RotD%g", x), percentiles, "UniformOutput", false);
%!    else
%!      S = oscpeaks (dt, zetas, periods, p1);
%!      measures = {"PSA"};
%!    endif
%!    for iz = 1:numel (zetas)
%!      for im = 1:numel (measures)
%!        r++;
%!        f = fields{r};
%!        components = [rec.names, {""}](1:2);
%!        assert (f(1:5), {sprintf("%d", rec.line), components{:}, ...
%!                         sprintf("%.17g", zetas(iz)), measures{im}});
%!        got = values{r}(4:end);
%!        want = S(:, iz, im).';
%!        j = find (bits (got) != bits (want), 1);
%!        if (! isempty (j))
%!          error ("line %d, row %d, period %d: got %.17g, want %.17g", rec.line, r, j, got(j), want(j));
%!        endif
%!        if (numel (rec.files) == 1)
%!          assert (values{r}(3), max (abs (p1)));
%!        endif
%!      endfor
%!    endfor
%!  endfor
%!  assert (r, numel (fields), "the table has rows of no listed record");
%!endfunction

## The synthetic set: pairs in PEER files, single components as time and
## sample columns, names with blanks and a comma, comments, and a broken
## record of every kind.
%!shared d, list, good, broken, periods, zetas, percentiles, opts, cleanup
%! d = tempname ();
%! mkdir (d);
%! cleanup = onCleanup (@() remove_tree (d));
%! mkdir (fullfile (d, "a folder"));
%! periods = [0.05 0.1 0.2 0.3333 1 2.5];
%! zetas = [0.02 0.05];
%! percentiles = [0 50 84 100];
%! opts = {"Periods", periods, "Damping", zetas, "Percentiles", percentiles};
%! ## A byte-order mark first, as Windows editors write it.
%! text = [char([239 187 191]), "# a test list\n\n"];
%! good = struct ("line", {}, "names", {}, "files", {});
%! line = 2;
%! for k = 1:28
%!   n = 300 + 37 * k;
%!   dt = 0.01 * (1 + mod (k, 2));
%!   if (mod (k, 3) != 0)
%!     names = {sprintf("pair%02d_h1.AT2", k), sprintf("pair%02d_h2.AT2", k)};
%!     if (k == 4)
%!       names = {"a folder/first one.AT2", "a folder/second, one.AT2"};
%!     endif
%!     fixture (d, names{1}, peerText (synthetic (n, dt, k), dt));
%!     fixture (d, names{2}, peerText (synthetic (n, dt, k + 100), dt));
%!     entry = sprintf ('"%s"\t "%s"', names{:});
%!   else
%!     names = {sprintf("single%02d.txt", k)};
%!     fixture (d, names{1}, sprintf ("%.4f %.17g\n", [(0:n-1) * dt; synthetic(n, dt, k)]));
%!     entry = ["  " names{1} "   # a comment"];
%!   endif
%!   text = [text, entry, "\n"];
%!   line++;
%!   good(end+1) = struct ("line", line, "names", {names}, ...
%!                         "files", {cellfun(@(n) fullfile (d, n), names, "UniformOutput", false)});
%!   if (k == 10)
%!     text = [text, "% a comment between records\n"];
%!     line++;
%!   endif
%! endfor
%! fixture (d, "short.AT2", strrep (peerText (synthetic (400, 0.01, 1), 0.01), ...
%!                                  "NPTS=    400", "NPTS=    401"));
%! fixture (d, "step1.AT2", peerText (synthetic (400, 0.01, 2), 0.01));
%! fixture (d, "step2.AT2", peerText (synthetic (400, 0.02, 3), 0.02));
%! fixture (d, "len2.AT2", peerText (synthetic (399, 0.01, 3), 0.01));
%! bad = {"short.AT2",               "NPTS is 401 but the file holds 400 samples"
%!        "missing.AT2",             "cannot open"
%!        "step1.AT2 step2.AT2",     "different steps (0.01 and 0.02)"
%!        "step1.AT2 len2.AT2",      "different lengths (400 and 399 samples)"
%!        "one.AT2 two.AT2 three",   "names 3 files"
%!        '"open.AT2 step1.AT2',     "a quote is not closed"};
%! broken = struct ("line", {}, "message", {});
%! for i = 1:rows (bad)
%!   text = [text, bad{i, 1}, "\r\n"];
%!   line++;
%!   broken(end+1) = struct ("line", line, "message", bad{i, 2});
%! endfor
%! ## The last record has no line feed after it.
%! names = {"pair01_h1.AT2", "pair01_h2.AT2"};
%! text = [text, "\n", strjoin(names, " ")];
%! line += 2;
%! good(end+1) = struct ("line", line, "names", {names}, ...
%!                       "files", {cellfun(@(n) fullfile (d, n), names, "UniformOutput", false)});
%! list = fixture (d, "list.txt", text);
%! [~, order] = sort ([good.line]);
%! good = good(order);

%!test
%! ## One worker, four workers, three merged shards: the same bytes; the rows
%! ## the plug-ins' results; the broken records, and only they, listed.
%! [table, failed] = allWays (list, d, opts);
%! assert (failed, numel (broken));
%! checkRows (table, good, zetas, periods, percentiles);
%! errors = strsplit (bytes ([table ".errors.csv"]), "\n");
%! assert (errors{1}, "record,component1,component2,message,warning");
%! assert (isempty (errors{end}));
%! errors = errors(2:end-1);
%! assert (numel (errors), numel (broken));
%! for i = 1:numel (broken)
%!   f = csv_fields (errors{i});
%!   assert (str2double (f{1}), broken(i).line);
%!   assert (! isempty (strfind (f{4}, broken(i).message)), "line %d: %s", broken(i).line, f{4});
%! endfor

%!test
%! ## The header: the periods named as the NGA-West2 tables name them, with
%! ## the decimals a period needs; the default periods are those tables' 111
%! ## (and the default workers, all cores where the parallel package loads).
%! header = readTable (fullfile (d, "one.csv"));
%! assert (header, {"record", "component1", "component2", "damping", "measure", "PGA", ...
%!                  "T0.050S", "T0.100S", "T0.200S", "T0.3333S", "T1.000S", "T2.500S"});
%! one = fixture (d, "one_record.txt", "pair01_h1.AT2\n");
%! out = fullfile (d, "default.csv");
%! quietly (one, out);
%! [header, fields, values] = readTable (out);
%! assert (numel (header), 6 + 111);
%! assert (header([7:9, 37, 67, 74, 117]), ...
%!         {"T0.010S", "T0.020S", "T0.022S", "T0.133S", "T0.667S", "T1.000S", "T20.000S"});
%! assert (str2double (regexprep (header(7:end), '^T|S$', "")) > 0);
%! assert (numel (fields), 1);
%! assert (fields{1}(4:5), {"0.050000000000000003", "PSA"});

%!test
%! ## A pair's PGA is the percentile of the peak absolute sample over rotation
%! ## angles: for identical components, peak |p|*|cos t + sin t|, whose
%! ## largest is sqrt(2)*peak|p| (at 45 degrees) and smallest 0 (at 135).
%! p = synthetic (500, 0.01, 7);
%! fixture (d, "same1.AT2", peerText (p, 0.01));
%! fixture (d, "same2.AT2", peerText (p, 0.01));
%! one = fixture (d, "same.txt", "same1.AT2 same2.AT2\n");
%! out = fullfile (d, "same.csv");
%! quietly (one, out, "Workers", 1, "Periods", 1, "Percentiles", [0 100]);
%! [~, fields, values] = readTable (out);
%! assert (cellfun (@(f) f{5}, fields, "UniformOutput", false), {"RotD0", "RotD100"});
%! assert (values{1}(3) <= 1e-15 * max (abs (p)));
%! assert (values{2}(3), sqrt (2) * max (abs (p)), 4 * eps * max (abs (p)));

%!test
%! ## The merge refuses, writing nothing, a missing or a repeated shard,
%! ## shards of another count or another run, and a file that is no shard.
%! s = @(k) fullfile (d, sprintf ("shard%d.csv", k));
%! other = fullfile (d, "other.csv");
%! quietly (list, other, "Shard", [1 2], "Workers", 1, opts{:});
%! changed = fullfile (d, "changed.csv");
%! quietly (list, changed, "Shard", [2 3], "Workers", 1, "Periods", 1);
%! out = fullfile (d, "refused.csv");
%! cases = {
%!   {s(1), s(2)},              "shard 3 of 3 is missing"
%!   {s(1), s(2), s(2), s(3)},  "shard 2 of 3 is given twice"
%!   {s(1), s(2), s(3), s(3)},  "shard 3 of 3 is given twice"
%!   {s(1), other, s(3)},       "are of different runs"
%!   {s(1), changed, s(3)},     "are of different runs"
%!   {s(1), s(2), list},        "is not a shard file of recordtable"
%!   {s(1), fullfile(d, "one.csv")}, "is not a shard file of recordtable"
%!   {s(1), s(2), fullfile(d, "nothing.csv")}, "cannot open"
%! };
%! for i = 1:rows (cases)
%!   try
%!     evalc ("recordtable_merge (out, cases{i, 1}{:})");
%!     error ("case %d was not refused", i);
%!   catch err
%!     assert (! isempty (strfind (err.message, cases{i, 2})), "case %d: %s", i, err.message);
%!   end_try_catch
%!   assert (! exist (out, "file") && ! exist ([out ".errors.csv"], "file"));
%! endfor
%! ## A shard without its errors file.
%! copyfile (s(3), fullfile (d, "lone.csv"));
%! try
%!   evalc ("recordtable_merge (out, s(1), s(2), fullfile (d, 'lone.csv'))");
%!   error ("not refused");
%! catch err
%!   assert (! isempty (strfind (err.message, "has no errors file")), err.message);
%! end_try_catch

%!test
%! ## A rerun replaces the previous files whole; the summary line and the
%! ## returned count; an empty list gives the header alone.
%! out = fullfile (d, "rerun.csv");
%! fixture (d, "rerun.csv", "old contents\n");
%! fixture (d, "rerun.csv.errors.csv", "old errors\n");
%! text = evalc ("failed = recordtable (list, out, 'Workers', 1, opts{:});");
%! assert (failed, numel (broken));
%! assert (strcmp (bytes (out), bytes (fullfile (d, "one.csv"))));
%! want = sprintf (['^recordtable: %d records, %d written to .*rerun.csv, %d failed ' ...
%!                  '\\(listed in .*rerun.csv.errors.csv\\), [0-9:]+\\.\n$'], ...
%!                 numel (good) + numel (broken), numel (good), numel (broken));
%! assert (! isempty (regexp (text, want, "once")), text);
%! empty = fixture (d, "empty.txt", "# nothing\n\n");
%! assert (quietly (empty, out, "Workers", 1, opts{:}), 0);
%! assert (quietly (fixture (d, "nothing.txt", ""), [out "2"], "Workers", 1, opts{:}), 0);
%! assert (bytes ([out "2"]), bytes (out));
%! assert (bytes (out), [strjoin(readTable (fullfile (d, "one.csv")), ","), "\n"]);
%! assert (bytes ([out ".errors.csv"]), "record,component1,component2,message,warning\n");
%! ## An output folder that does not exist: an error.
%! try
%!   quietly (list, fullfile (d, "no such folder", "x.csv"), "Workers", 1);
%!   error ("not refused");
%! catch err
%!   assert (! isempty (strfind (err.message, "cannot write")), err.message);
%! end_try_catch

## The real records: the two PEER pairs, scaled copies of them, single
## components and a broken copy, with the default periods.
%!test
%! data = fullfile (getenv ("OSC_DATA_DIR"), "peer");
%! files = sort (glob (fullfile (data, "RSN*.AT2")));
%! if (numel (files) < 4)
%!   printf ("skipped: no PEER records in %s\n", data);
%!   return;
%! endif
%! folder = tempname ();
%! mkdir (folder);
%! removeFolder = onCleanup (@() remove_tree (folder));
%! ## Each station's components: RSN..._360 (h1) and RSN..._090 (h2).
%! pairs = {files{2}, files{1}; files{4}, files{3}};
%! text = "";
%! records = struct ("line", {}, "names", {}, "files", {});
%! for scale = [1 0.5 2 -1.25 3e-3 7]
%!   for i = 1:rows (pairs)
%!     names = pairs(i, :);
%!     if (scale != 1)
%!       for c = 1:2
%!         [p, dt] = readrecord (pairs{i, c});
%!         [~, base] = fileparts (pairs{i, c});
%!         names{c} = fixture (folder, sprintf ("%s_x%g.AT2", base, scale), peerText (scale * p, dt));
%!       endfor
%!     endif
%!     text = [text, sprintf('"%s" "%s"\n', names{:})];
%!     records(end+1) = struct ("line", numel (records) + 1, "names", {names}, "files", {names});
%!   endfor
%! endfor
%! for i = 1:numel (files)
%!   text = [text, files{i}, "\n"];
%!   records(end+1) = struct ("line", numel (records) + 1, "names", {files(i)}, "files", {files(i)});
%! endfor
%! ## The first half of a file, cut at a line end.
%! whole = bytes (files{1});
%! ends = find (whole == "\n");
%! broken = fixture (folder, "broken.AT2", whole(1:ends(round (end / 2))));
%! text = [text, broken, "\n"];
%! list = fixture (folder, "peer_list.txt", text);
%! [table, failed] = allWays (list, folder, {});
%! assert (failed, 1);
%! errors = strsplit (bytes ([table ".errors.csv"]), "\n");
%! assert (numel (errors), 3);
%! assert (! isempty (regexp (errors{2}, ['^' num2str(numel (records) + 1) ',.*broken.AT2,,.*NPTS is 16396'])), ...
%!         errors{2});
%! ## The default periods are those of PEER's published tables.
%! json = gunzip (fullfile (data, "peer_nga_west2.json.gz"), folder);
%! published = jsondecode (fileread (json{1}));
%! T = published(1).period(:).';
%! assert (numel (T), 111);
%! checkRows (table, records, 0.05, T, [50 100]);

%!test
%! ## A file of three channels: its two horizontal ones make the pair, read
%! ## through readrecord's "Channel" option, where the reader has it.
%! formats = fullfile (getenv ("OSC_DATA_DIR"), "formats");
%! files = {fullfile(formats, "geonet", "20180212_211557_WPWS_20.V2A"), ...
%!          fullfile(formats, "cwa_taiwan", "1-EAS.dat")};
%! if (! all (cellfun (@(f) exist (f, "file"), files)))
%!   printf ("skipped: no multi-channel records in %s\n", formats);
%!   return;
%! endif
%! try
%!   readrecord (files{1});
%!   printf ("skipped: readrecord reads no channels of a multi-channel file\n");
%!   return;
%! catch err
%!   if (! strcmp (err.identifier, "readrecord:channel"))
%!     printf ("skipped: readrecord cannot read %s\n", files{1});
%!     return;
%!   endif
%! end_try_catch
%! one = fixture (d, "channels.txt", sprintf ("%s\n", files{:}));
%! out = fullfile (d, "channels.csv");
%! assert (quietly (one, out, "Workers", 1, opts{:}), 0);
%! [~, fields, values] = readTable (out);
%! bits = @(x) typecast (x(:), "uint64");
%! r = 0;
%! for i = 1:numel (files)
%!   [~, ~, info] = readrecord (files{i}, "Channel", 1);
%!   assert (numel (info.horizontal), 2);
%!   [p1, dt] = readrecord (files{i}, "Channel", info.horizontal(1));
%!   p2 = readrecord (files{i}, "Channel", info.horizontal(2));
%!   S = rotdpeaks (dt, zetas, periods, p1, p2, percentiles);
%!   for iz = 1:numel (zetas)
%!     for im = 1:numel (percentiles)
%!       r++;
%!       assert (fields{r}(1:5), {sprintf("%d", i), files{i}, files{i}, ...
%!                                sprintf("%.17g", zetas(iz)), sprintf("RotD%g", percentiles(im))});
%!       assert (bits (values{r}(4:end)), bits (S(:, iz, im)));
%!     endfor
%!   endfor
%! endfor
%! assert (r, numel (fields));


## The lines of a text that ends with a line feed, and back.
%!function lines = linesOf (text)
%!  ends = find (text == "\n");
%!  starts = [1, ends(1:end-1) + 1];
%!  lines = arrayfun (@(a, b) text(a:b-1), starts, ends, "UniformOutput", false);
%!endfunction
%!function text = joined (lines)
%!  text = [strjoin(lines, "\n"), "\n"];
%!endfunction

## A folder of its own for a test, removed when c is cleared.
%!function [f, c] = scratch ()
%!  f = tempname ();
%!  mkdir (f);
%!  c = onCleanup (@() remove_tree (f));
%!endfunction

## A small record set for the merge and output tests: a comment line, then
## seven records, line L+1 being record L: pairs (1, 3, 5), single
## components (2, 4, 6) and a missing file (7); its three shards written.
%!function [list, shards, o] = smallSet (f)
%!  text = "# a small set\n";
%!  for k = 1:6
%!    p = synthetic (300 + 10 * k, 0.01, k);
%!    if (mod (k, 2) == 1)
%!      fixture (f, sprintf ("p%d_1.AT2", k), peerText (p, 0.01));
%!      fixture (f, sprintf ("p%d_2.AT2", k), peerText (synthetic (300 + 10 * k, 0.01, k + 50), 0.01));
%!      text = [text, sprintf("p%d_1.AT2 p%d_2.AT2\n", k, k)];
%!    else
%!      fixture (f, sprintf ("s%d.AT2", k), peerText (p, 0.01));
%!      text = [text, sprintf("s%d.AT2\n", k)];
%!    endif
%!  endfor
%!  text = [text, "missing.AT2\n"];
%!  list = fixture (f, "list.txt", text);
%!  o = {"Periods", [0.1 1], "Damping", [0.02 0.05], "Percentiles", [50 100], "Workers", 1};
%!  shards = cell (1, 3);
%!  for k = 1:3
%!    shards{k} = fullfile (f, sprintf ("shard%d.csv", k));
%!    quietly (list, shards{k}, "Shard", [k 3], o{:});
%!  endfor
%!endfunction

## Copies of the shard files (and their errors files) into a new folder.
%!function copies = copyShards (shards, folder)
%!  mkdir (folder);
%!  copies = cell (size (shards));
%!  for k = 1:numel (shards)
%!    [~, base, ext] = fileparts (shards{k});
%!    copies{k} = fullfile (folder, [base ext]);
%!    copyfile (shards{k}, copies{k});
%!    copyfile ([shards{k} ".errors.csv"], [copies{k} ".errors.csv"]);
%!  endfor
%!endfunction

%!test
%! ## The merge checks each shard whole: a shard cut short, a row deleted,
%! ## moved, duplicated or mangled, a shard copied over another with its
%! ## shard line edited, an errors file cut to its header: each refused,
%! ## naming the file, and nothing written.  (Shard 1 holds records
%! ## 1, 4, 7 at lines 2, 5, 8; shard 2 records 2, 5 at lines 3, 6, its
%! ## file lines 3-4 the single component's rows and 5-8 the pair's;
%! ## shard 3 records 3, 6 at lines 4, 7; line 8 is the missing file.)
%! [f, c] = scratch ();
%! [list, shards] = smallSet (f);
%! cut = @(t, n) t(1:end-n);
%! drop = @(t, i) joined (linesOf (t)(setdiff (1:numel (linesOf (t)), i)));
%! lineAt = @(t, i) linesOf (t){i};
%! order = @(t, p) joined (linesOf (t)(p));
%! setLine = @(t, i, s) joined ([linesOf(t)(1:i-1), {s}, linesOf(t)(i+1:end)]);
%! cases = {
%!   2, "",            @(t) cut (t, 7),                        "shard2.csv does not end with a line feed"
%!   2, "",            @(t) drop (t, 8),                       "shard2.csv, line 5: record 6 has 3 rows"
%!   2, "",            @(t) drop (t, 5:8),                     "shard2.csv holds 1 records (1 with rows, 0 failed); shard 2 of 3 of 7 records has 2"
%!   2, "",            @(t) drop (t, 4),                       "shard2.csv, line 3: record 3 has 1 rows"
%!   2, "",            @(t) order (t, [1 2 4:8 3]),            "shard2.csv, line 8: record 3 after record 6"
%!   2, "",            @(t) order (t, [1 2 5:8 3 4]),          "shard2.csv, line 7: record 3 after record 6"
%!   2, "",            @(t) order (t, [1:5 5:8]),              "shard2.csv, line 5: record 6 has 5 rows"
%!   2, "",            @(t) order (t, [1:4 6 5 7 8]),          "shard2.csv, line 5: record 6 has 4 rows, not one for each"
%!   2, "",            @(t) setLine (t, 5, strrep (lineAt (t, 5), ",0.02,", ",0.02")), "shard2.csv, line 5: not a row of recordtable"
%!   2, "",            @(t) setLine (t, 5, [lineAt(t, 5), ",1"]),                      "shard2.csv, line 5: not a row of recordtable"
%!   2, "",            @(t) setLine (t, 5, regexprep (lineAt (t, 5), '[0-9]+$', "")),  "shard2.csv, line 5: not a row of recordtable"
%!   2, "",            @(t) setLine (t, 5, regexprep (lineAt (t, 5), ',[^,]*$', ",1.25e")), "shard2.csv, line 5: not a row of recordtable"
%!   2, "",            @(t) regexprep (t, '\n3,s2', "\n4,s2"), "both hold record 4"
%!   3, "",            @(t) regexprep (t, '\n7,s6', "\n9,s6"), "holds record 8, the list's record 6, which is shard 3's"
%!   1, ".errors.csv", @(t) joined (linesOf (t)(1)),           "shard1.csv holds 2 records (2 with rows, 0 failed); shard 1 of 3 of 7 records has 3"
%!   1, ".errors.csv", @(t) cut (t, 3),                        "shard1.csv.errors.csv does not end with a line feed"
%!   1, ".errors.csv", @(t) [t, "2,p1_1.AT2,p1_2.AT2,broken,\n"], "shard1.csv.errors.csv, line 3: record 2 after record 8"
%!   1, ".errors.csv", @(t) order (t, [1 2 2]),                "shard1.csv.errors.csv, line 3: record 8 after record 8"
%!   1, ".errors.csv", @(t) strrep (t, "\n8,", "\n2,"),        "shard1.csv.errors.csv, line 2: record 2 failed, yet"
%!   1, ".errors.csv", @(t) strrep (t, "\n8,missing.AT2,,", "\n8,missing.AT2,"), "shard1.csv.errors.csv, line 2: not a row of recordtable"
%! };
%! for i = 1:rows (cases)
%!   folder = fullfile (f, sprintf ("case%d", i));
%!   copies = copyShards (shards, folder);
%!   damaged = [copies{cases{i, 1}} cases{i, 2}];
%!   fixture (folder, "x", cases{i, 3} (bytes (damaged)));
%!   movefile (fullfile (folder, "x"), damaged);
%!   out = fullfile (folder, "merged.csv");
%!   try
%!     evalc ("recordtable_merge (out, copies{:})");
%!     error ("case %d was not refused", i);
%!   catch err
%!     assert (! isempty (strfind (err.message, cases{i, 4})), "case %d: %s", i, err.message);
%!   end_try_catch
%!   assert (! exist (out, "file") && ! exist ([out ".errors.csv"], "file"), "case %d wrote", i);
%! endfor
%! ## Shard 3 copied over shard 2 with its shard line edited.
%! copies = copyShards (shards, fullfile (f, "copied"));
%! for suffix = {"", ".errors.csv"}
%!   fixture (f, "x", regexprep (bytes ([shards{3} suffix{1}]), '^# recordtable shard 3 of', "# recordtable shard 2 of"));
%!   movefile (fullfile (f, "x"), [copies{2} suffix{1}]);
%! endfor
%! try
%!   evalc ("recordtable_merge (fullfile (f, 'copied', 'm.csv'), copies{:})");
%!   error ("a shard copied over another was not refused");
%! catch err
%!   assert (! isempty (regexp (err.message, "shard2.csv and .*shard3.csv both hold record 4")), err.message);
%! end_try_catch
%! ## The undamaged shards merge to one run's bytes.
%! out = fullfile (f, "whole.csv");
%! evalc ("recordtable_merge (out, shards{:})");
%! quietly (list, fullfile (f, "one.csv"), "Periods", [0.1 1], "Damping", [0.02 0.05], "Workers", 1);
%! assert (strcmp (bytes (out), bytes (fullfile (f, "one.csv"))));
%! assert (strcmp (bytes ([out ".errors.csv"]), bytes (fullfile (f, "one.csv.errors.csv"))));

%!test
%! ## Lists that differ only in the order of their lines are different
%! ## runs (an Adler-32 of such lists can agree; the SHA-256 does not).
%! [f, c] = scratch ();
%! for name = {"ab.AT2", "ba.AT2"}
%!   fixture (f, name{1}, peerText (synthetic (300, 0.01, numel (name{1})), 0.01));
%! endfor
%! a = fixture (f, "a.txt", "ab.AT2\nba.AT2\n");
%! b = fixture (f, "b.txt", "ba.AT2\nab.AT2\n");
%! quietly (a, fullfile (f, "s1.csv"), "Shard", [1 2], "Periods", 1, "Workers", 1);
%! quietly (b, fullfile (f, "s2.csv"), "Shard", [2 2], "Periods", 1, "Workers", 1);
%! try
%!   evalc ("recordtable_merge (fullfile (f, 'm.csv'), fullfile (f, 's1.csv'), fullfile (f, 's2.csv'))");
%!   error ("shards of two lists merged");
%! catch err
%!   assert (! isempty (strfind (err.message, "are of different runs")), err.message);
%! end_try_catch
%! ## The run is the SHA-256 of the text docs/records.md gives.
%! line = linesOf (bytes (fullfile (f, "s1.csv"))){1};
%! want = hash ("sha256", ["recordtable run\nlist 14 bytes\nab.AT2\nba.AT2\n\n", ...
%!                         "periods 1\ndamping 0.050000000000000003\npercentiles 50,100\n"]);
%! assert (line, ["# recordtable shard 1 of 2, 2 records, 1 damping ratios, 2 percentiles, run " want]);

%!test
%! ## Outputs refused before any work, the inputs left as they were and
%! ## nothing written: the list itself, a record of it (however spelled, or
%! ## through a symbolic link the list names), '', '.', a folder, a file
%! ## whose errors file would be a folder; for the merge a shard, a shard's
%! ## errors file, '' and a folder.
%! [f, c] = scratch ();
%! [list, shards, o] = smallSet (f);
%! symlink (fullfile (f, "s4.AT2"), fullfile (f, "link.AT2"));
%! linked = fixture (f, "linked.txt", "link.AT2\n");
%! mkdir (fullfile (f, "e.csv.errors.csv"));
%! [~, here] = fileparts (f);
%! rt = @(l, out) recordtable (l, out, o{:});
%! mg = @(out) recordtable_merge (out, shards{:});
%! cases = {
%!   @() rt (list, list),                                 {["writing " list " would replace " list ", the list."]}
%!   @() rt (list, fullfile (f, "p1_2.AT2")),             {"would replace", "p1_2.AT2, a record of the list (line 2)."}
%!   @() rt (list, fullfile (f, ".", "s2.AT2")),          {"would replace", "s2.AT2, a record of the list (line 3)."}
%!   @() rt (list, fullfile (f, "..", here, "s2.AT2")),   {"would replace", "s2.AT2, a record of the list (line 3)."}
%!   @() rt (linked, fullfile (f, "s4.AT2")),             {"would replace", "link.AT2, a record of the list (line 1)."}
%!   @() rt (linked, fullfile (f, "link.AT2")),           {"would replace", "link.AT2, a record of the list (line 1)."}
%!   @() rt (list, ""),                                   {"recordtable: the output file name is empty."}
%!   @() rt (list, "."),                                  {"recordtable: the output . is a folder; give it a file name."}
%!   @() rt (list, f),                                    {"is a folder; give it a file name."}
%!   @() rt (list, [f "/"]),                              {"is a folder; give it a file name."}
%!   @() rt (list, fullfile (f, "e.csv")),                {"e.csv.errors.csv is a folder"}
%!   @() mg (shards{2}),                                  {"recordtable_merge: writing", "would replace", "shard2.csv, a shard."}
%!   @() mg ([shards{3} ".errors.csv"]),                  {"would replace", "the errors file of the shard", "shard3.csv."}
%!   @() mg (""),                                         {"recordtable_merge: the output file name is empty."}
%!   @() mg (f),                                          {"recordtable_merge: the output", "is a folder"}
%! };
%! listing = @() sort ({dir(f).name});
%! before = listing ();
%! contents = cellfun (@(n) bytes (fullfile (f, n)), before(! cellfun (@(n) isfolder (fullfile (f, n)), before)), ...
%!                     "UniformOutput", false);
%! for i = 1:rows (cases)
%!   try
%!     printed = evalc ("cases{i, 1} ()");
%!     error ("case %d was not refused", i);
%!   catch err
%!     for want = cases{i, 2}
%!       assert (! isempty (strfind (err.message, want{1})), "case %d: %s", i, err.message);
%!     endfor
%!   end_try_catch
%!   assert (isequal (listing (), before), "case %d changed the folder", i);
%!   now = cellfun (@(n) bytes (fullfile (f, n)), before(! cellfun (@(n) isfolder (fullfile (f, n)), before)), ...
%!                  "UniformOutput", false);
%!   assert (isequal (now, contents), "case %d changed an input", i);
%! endfor
%! ## A symbolic link that is the output is replaced, not the file it
%! ## points to, which is no input here: allowed.
%! symlink (fullfile (f, "elsewhere.csv"), fullfile (f, "out.csv"));
%! quietly (list, fullfile (f, "out.csv"), o{:});
%! assert (! exist (fullfile (f, "elsewhere.csv"), "file"));

%!test
%! ## The table and its errors file are committed together: a table that
%! ## cannot take its name leaves both previous files; an errors file that
%! ## cannot leaves the new table and no stale errors file.
%! [f, c] = scratch ();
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
%! assert (bytes (errors), "old errors\n");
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
%! assert (bytes (table), "new table\n");
%! remove_tree (errors);
%! ## The pair committed: both new, no temporary file left.
%! fixture (f, "t.csv.errors.csv", "old errors\n");
%! a = atomic_open (table, "test");
%! b = atomic_open (errors, "test");
%! fputs (a.fid, "new table\n");
%! fputs (b.fid, "new errors\n");
%! atomic_commit (a, b);
%! clear a b;
%! assert ({bytes(table), bytes(errors)}, {"new table\n", "new errors\n"});
%! assert (isempty (glob (fullfile (f, ".*.tmp"))));

%!test
%! ## SHA-256: the plain implementation (what MATLAB without its JVM runs)
%! ## gives the FIPS 180-4 example digests and the host's digest for every
%! ## length across the padding's block boundaries, bytes above 127 too.
%! here = pwd ();
%! back = onCleanup (@() cd (here));
%! cd (fullfile (getenv ("OSC_PLUGIN_DIR"), "private"));
%! known = {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"
%!          "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"
%!          "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", ...
%!          "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"};
%! for i = 1:rows (known)
%!   assert (sha256_hex (known{i, 1}, true), known{i, 2});
%!   assert (sha256_hex (known{i, 1}), known{i, 2});
%! endfor
%! for n = [1:5, 54:57, 62:66, 119:121, 200]
%!   text = char (mod ((1:n) * 73 + n, 256));
%!   assert (strcmp (sha256_hex (text, true), hash ("sha256", text)), "length %d", n);
%! endfor

%!test
%! ## The list is bytes: Latin-1 and UTF-8 names and comments are read and
%! ## written to the table and the errors file byte for byte; a NUL byte is
%! ## refused with its line before any work.
%! [f, c] = scratch ();
%! utf8 = ["caf", char([195 169]), ".AT2"];
%! latin1 = ["caf", char(233), ".AT2"];
%! fixture (f, utf8, peerText (synthetic (300, 0.01, 3), 0.01));
%! list = fixture (f, "list.txt", ["# r", char(233), "sum", char(233), "\n\"", utf8, "\"  % ", ...
%!                                 char(255), "\n", latin1, "\n"]);
%! out = fullfile (f, "t.csv");
%! assert (quietly (list, out, "Periods", 1, "Workers", 1), 1);
%! lines = linesOf (bytes (out));
%! assert (strncmp (lines{2}, ["2,", utf8, ",,0.050000000000000003,PSA,"], numel (utf8) + 28));
%! errors = linesOf (bytes ([out ".errors.csv"]));
%! assert (strncmp (errors{2}, ["3,", latin1, ",,readrecord: cannot open "], numel (latin1) + 28), errors{2});
%! nul = fixture (f, "nul.txt", ["a.AT2\r\nb.AT2\rc", char(0), ".AT2\n"]);
%! try
%!   quietly (nul, fullfile (f, "n.csv"), "Periods", 1, "Workers", 1);
%!   error ("not refused");
%! catch err
%!   assert (err.message, ["recordtable: ", nul, ", line 3: a NUL byte; a list is text ", ...
%!                         "(ASCII, UTF-8 or Latin-1), not UTF-16 or binary."]);
%! end_try_catch
%! assert (! exist (fullfile (f, "n.csv"), "file"));

%!test
%! ## Names with a backslash or a glob character, beside files the pattern
%! ## would also match, and a Latin-1 name are read as the files they name.
%! [f, c] = scratch ();
%! names = {"rec*.AT2", "rec[1].AT2", 'back\slash.AT2', ["caf", char(233), ".AT2"]};
%! for i = 1:numel (names)
%!   ## (Octave's fullfile refuses the Latin-1 name.)
%!   fixture (f, "x", peerText (synthetic (300, 0.01, i), 0.01));
%!   rename (fullfile (f, "x"), [f "/" names{i}]);
%! endfor
%! fixture (f, "rec1.AT2", peerText (synthetic (300, 0.01, 9), 0.01));
%! list = fixture (f, "list.txt", sprintf ("%s\n", names{:}));
%! out = fullfile (f, "t.csv");
%! failed = quietly (list, out, "Periods", 1, "Workers", 1);
%! errors = bytes ([out ".errors.csv"]);
%! assert (failed, 0, errors);
%! ## Each row is its own file's: the same numbers as the same records under
%! ## plain names (the rows compared after their names, as bytes).
%! plain = cell (size (names));
%! for i = 1:numel (names)
%!   plain{i} = fixture (f, sprintf ("plain%d.AT2", i), peerText (synthetic (300, 0.01, i), 0.01));
%! endfor
%! plainOut = fullfile (f, "plain.csv");
%! assert (quietly (fixture (f, "plain.txt", sprintf ("%s\n", plain{:})), plainOut, ...
%!                  "Periods", 1, "Workers", 1), 0);
%! tails = @(text) cellfun (@(line) line(find (line == ",", 3)(3):end), ...
%!                          mat2cell (text, 1, diff ([0, find(text == "\n")])), "UniformOutput", false);
%! assert (tails (bytes (out)), tails (bytes (plainOut)));

%!test
%! ## Damping ratios and percentiles of -0 are 0: the same table, byte for
%! ## byte, as with 0 (no -0 in it), and shards of either merge.
%! [f, c] = scratch ();
%! fixture (f, "a.AT2", peerText (synthetic (300, 0.01, 1), 0.01));
%! fixture (f, "b.AT2", peerText (synthetic (300, 0.01, 2), 0.01));
%! list = fixture (f, "list.txt", "a.AT2 b.AT2\na.AT2\n");
%! quietly (list, fullfile (f, "minus.csv"), "Periods", 1, "Damping", [-0 0.05], "Percentiles", [-0 50], "Workers", 1);
%! quietly (list, fullfile (f, "plus.csv"), "Periods", 1, "Damping", [0 0.05], "Percentiles", [0 50], "Workers", 1);
%! minus = bytes (fullfile (f, "minus.csv"));
%! assert (strcmp (minus, bytes (fullfile (f, "plus.csv"))));
%! assert (isempty (strfind (minus, "-0")));
%! assert (! isempty (strfind (minus, ",0,RotD0,")));
%! quietly (list, fullfile (f, "s1.csv"), "Shard", [1 2], "Periods", 1, "Damping", [-0 0.05], "Percentiles", [-0 50], "Workers", 1);
%! quietly (list, fullfile (f, "s2.csv"), "Shard", [2 2], "Periods", 1, "Damping", [0 0.05], "Percentiles", [0 50], "Workers", 1);
%! evalc ("recordtable_merge (fullfile (f, 'm.csv'), fullfile (f, 's1.csv'), fullfile (f, 's2.csv'))");
%! assert (strcmp (bytes (fullfile (f, "m.csv")), minus));

%!test
%! ## The summary names the workers that ran: no more than the records.
%! if (isempty (pkg ("list", "parallel")))
%!   printf ("skipped: the workers' count (no parallel package)\n");
%!   return;
%! endif
%! [f, c] = scratch ();
%! for k = 1:3
%!   fixture (f, sprintf ("r%d.AT2", k), peerText (synthetic (300, 0.01, k), 0.01));
%! endfor
%! list = fixture (f, "list.txt", "r1.AT2\nr2.AT2\nr3.AT2\n");
%! text = evalc ("recordtable (list, fullfile (f, 't.csv'), 'Periods', 1, 'Workers', 200);");
%! assert (! isempty (regexp (text, ", [0-9:]+ on 3 workers\\.\n$", "once")), text);

%!test
%! ## The readers' warnings for a record go to the errors file (its warning
%! ## column; an empty message where the record was computed) and to
%! ## standard error; shards and merge carry them alike.
%! [f, c] = scratch ();
%! ## Each file's Duration Time is its count at 100 Hz, as in K-NET's own
%! ## files (the reader refuses a count the header's rate and duration deny).
%! knet = @(counts, peak) [sprintf("%-18s%s\n", "Origin Time", "2014/12/31 23:49:00", "Lat.", "35.785", ...
%!   "Long.", "139.887", "Depth. (km)", "84", "Mag.", "4.2", "Station Code", "TST001", ...
%!   "Station Lat.", "35.7868", "Station Long.", "139.9031", "Station Height(m)", "14", ...
%!   "Record Time", "2014/12/31 23:50:00", "Sampling Freq(Hz)", "100Hz", "Duration Time(s)", sprintf("%g", numel (counts) / 100), ...
%!   "Dir.", "N-S", "Scale Factor", "7845(gal)/8223790", "Max. Acc. (gal)", peak, ...
%!   "Last Correction", "2014/12/31 23:49:59"), "Memo.\n", ...
%!   regexprep(sprintf ("%8d %8d %8d %8d %8d %8d %8d %8d\n", counts), " +\n", "\n")];
%! counts = round (1e5 * synthetic (300, 0.01, 4));
%! fixture (f, "a.NS", knet (counts, "0.000"));
%! fixture (f, "a.EW", knet (counts(end:-1:1), "0.000"));
%! fixture (f, "b.NS", knet (counts(1:296), "0.000"));
%! list = fixture (f, "list.txt", "a.NS a.EW\nmissing.AT2\na.NS b.NS\n");
%! out = fullfile (f, "t.csv");
%! text = evalc ("failed = recordtable (list, out, 'Periods', 1, 'Workers', 1);");
%! assert (failed, 2);
%! errors = linesOf (bytes ([out ".errors.csv"]));
%! assert (errors{1}, "record,component1,component2,message,warning");
%! assert (numel (errors), 4);
%! fields = cellfun (@csv_fields, errors(2:end), "UniformOutput", false);
%! assert (fields{1}(1:4), {"1", "a.NS", "a.EW", ""});
%! warned = strsplit (fields{1}{5}, "; ");
%! assert (numel (warned), 2);
%! assert (strncmp (warned, "readrecord: ", 12));
%! assert (! isempty (strfind (warned{1}, "a.NS: the peak read")));
%! assert (! isempty (strfind (warned{2}, "a.EW: the peak read")));
%! assert (fields{2}([1 2 5]), {"2", "missing.AT2", ""});
%! assert (fields{3}(1:3), {"3", "a.NS", "b.NS"});
%! assert (! isempty (strfind (fields{3}{4}, "different lengths")));
%! assert (! isempty (strfind (fields{3}{5}, "b.NS: the peak read")));
%! assert (numel (linesOf (bytes (out))), 3);
%! assert (! isempty (strfind (text, ["warning: " warned{2}])), text);
%! assert (! isempty (regexp (text, "3 records, 1 written to .*, 2 failed, 2 warned \\(listed in", "once")), text);
%! if (! isempty (pkg ("list", "parallel")))
%!   quietly (list, fullfile (f, "w.csv"), "Periods", 1, "Workers", 2);
%!   for suffix = {"", ".errors.csv"}
%!     assert (strcmp (bytes (fullfile (f, ["w.csv" suffix{1}])), bytes ([out suffix{1}])));
%!   endfor
%! endif
%! for k = 1:2
%!   quietly (list, fullfile (f, sprintf ("s%d.csv", k)), "Shard", [k 2], "Periods", 1, "Workers", 1);
%! endfor
%! text = evalc ("recordtable_merge (fullfile (f, 'm.csv'), fullfile (f, 's1.csv'), fullfile (f, 's2.csv'));");
%! assert (! isempty (strfind (text, "3 records, 1 written to")), text);
%! assert (! isempty (strfind (text, ", 2 failed, 2 warned (listed in")), text);
%! for suffix = {"", ".errors.csv"}
%!   assert (strcmp (bytes (fullfile (f, ["m.csv" suffix{1}])), bytes ([out suffix{1}])));
%! endfor

%!error <options come in pairs> recordtable ("a", "b", "Damping")
%!error <unknown option "Speed"> recordtable ("a", "b", "Speed", 2)
%!error <Periods must be> recordtable ("a", "b", "Periods", [1 0])
%!error <Periods must be> recordtable ("a", "b", "Periods", [1 NaN])
%!error <Periods repeat> recordtable ("a", "b", "Periods", [1 2 1])
%!error <Damping repeats a damping ratio> recordtable ("a", "b", "Damping", [0.05 0.02 0.05])
%!error <Damping repeats a damping ratio> recordtable ("a", "b", "Damping", [0 -0])
%!error <Percentiles repeat a percentile> recordtable ("a", "b", "Percentiles", [50 100 50])
%!error <Damping must be> recordtable ("a", "b", "Damping", 1)
%!error <Damping must be> recordtable ("a", "b", "Damping", -0.01)
%!error <Percentiles must be> recordtable ("a", "b", "Percentiles", 101)
%!error <Workers must be> recordtable ("a", "b", "Workers", 0)
%!error <Workers must be> recordtable ("a", "b", "Workers", 2.5)
%!error <Shard must be> recordtable ("a", "b", "Shard", [3 2])
%!error <Shard must be> recordtable ("a", "b", "Shard", 1)
%!error <Shard must be> recordtable ("a", "b", "Shard", [0 2])
%!error <cannot open the list> recordtable (tempname (), "b", "Workers", 1)
%!error <must be given as names> recordtable ("a")
%!error <no shard files given> recordtable_merge ("a", {})
