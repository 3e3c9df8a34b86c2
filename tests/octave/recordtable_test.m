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

## The fields of one CSV line, unquoted.
%!function fields = csvFields (line)
%!  tokens = regexp (line, '(?:^|,)("(?:[^"]|"")*"|[^,]*)', "tokens");
%!  fields = cellfun (@(t) t{1}, tokens, "UniformOutput", false);
%!  for i = 1:numel (fields)
%!    if (! isempty (fields{i}) && fields{i}(1) == '"')
%!      fields{i} = strrep (fields{i}(2:end-1), '""', '"');
%!    endif
%!  endfor
%!endfunction

## The header and the rows of a table: each row's fields, and its numbers
## from the damping on (the measure read as NaN).
%!function [header, fields, values] = readTable (file)
%!  lines = strsplit (bytes (file), "\n");
%!  assert (isempty (lines{end}), "%s does not end with a line feed", file);
%!  lines(end) = [];
%!  header = csvFields (lines{1});
%!  fields = cellfun (@csvFields, lines(2:end), "UniformOutput", false);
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
%!   f = csvFields (errors{i});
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


%!error <options come in pairs> recordtable ("a", "b", "Damping")
%!error <unknown option "Speed"> recordtable ("a", "b", "Speed", 2)
%!error <Periods must be> recordtable ("a", "b", "Periods", [1 0])
%!error <Periods must be> recordtable ("a", "b", "Periods", [1 NaN])
%!error <Periods repeat> recordtable ("a", "b", "Periods", [1 2 1])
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
