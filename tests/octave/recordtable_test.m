## Tests of recordtable: lists of records that the tests write (synthetic
## records, so that they run everywhere) and the real PEER and K-NET
## records, where the shared data folder is present. One worker, four, all
## of them and merged shards must give the same bytes, and so must the
## command-line program; each row must be the plug-ins' own result on that
## record, read in the table's unit, bit for bit. recordtable_merge's own
## rules are tested in recordtable_merge_test.m.

## The bytes of a file.
%!function text = bytes (file)
%!  fid = fopen (file, "r");
%!  text = fread (fid, Inf, "*char").';
%!  fclose (fid);
%!endfunction

## The header and the rows of a table: each row's fields, and its fields
## read as numbers (text fields as NaN); col(name) is a column's index.
%!function [header, fields, values, col] = readTable (file)
%!  lines = strsplit (bytes (file), "\n");
%!  assert (isempty (lines{end}), "%s does not end with a line feed", file);
%!  lines(end) = [];
%!  header = csv_fields (lines{1});
%!  fields = cellfun (@csv_fields, lines(2:end), "UniformOutput", false);
%!  values = cellfun (@(f) str2double (f), fields, "UniformOutput", false);
%!  col = @(name) find (strcmp (header, name));
%!endfunction

## Runs recordtable, printing nothing; returns the failure count.
%!function failed = quietly (varargin)
%!  evalc ("failed = recordtable (varargin{:});");
%!endfunction

## recordtable over the list with 1, 4 and all workers (the default) and as
## 3 merged shards; asserts the same bytes for the table and its errors
## file, and returns the one-worker table's name and failure count.
%!function [table, failed] = allWays (list, folder, opts)
%!  table = fullfile (folder, "one.csv");
%!  failed = quietly (list, table, "Workers", 1, opts{:});
%!  outputs = {fullfile(folder, "four.csv"), fullfile(folder, "all.csv")};
%!  assert (quietly (list, outputs{1}, "Workers", 4, opts{:}), failed);
%!  assert (quietly (list, outputs{2}, opts{:}), failed);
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

## Checks every row of the table against the plug-ins on its record read
## in the table's unit u: the rows of each listed record that did not fail,
## in list order, each equal to rotdpeaks (pairs) or oscpeaks (single
## components) bit for bit, with its PGA; and, where motionmeasures is on
## the path, PGV, PGD, CAV, AI and the durations equal to its measures,
## converted as the table converts them.
%!function checkRows (table, records, zetas, periods, percentiles, u = "g")
%!  [header, fields, values, col] = readTable (table);
%!  bits = @(x) typecast (x(:), "uint64");
%!  first = col (sprintf ("T%.3fS", periods(1)));
%!  assert (first, numel (header) - numel (periods) + 1);
%!  measured = exist ("motionmeasures") != 0;
%!  switch (u)
%!    case "g"
%!      cm = @(x) x * 980.665;
%!      metres = @(x) x * 9.80665;
%!    case "cm/s^2"
%!      cm = @(x) x;
%!      metres = @(x) x / 100;
%!    case "m/s^2"
%!      cm = @(x) x * 100;
%!      metres = @(x) x;
%!  endswitch
%!  r = 0;
%!  for i = 1:numel (records)
%!    rec = records(i);
%!    ## (A file that states no unit is the test's in g, its RecordUnits.)
%!    read = @(file) readrecord (file, "Units", u);
%!    [~, ~, info] = readrecord (rec.files{1});
%!    if (isempty (info.units))
%!      assert (u, "g");
%!      read = @(file) readrecord (file);
%!    endif
%!    [p1, dt] = read (rec.files{1});
%!    if (numel (rec.files) == 2)
%!      p2 = read (rec.files{2});
%!      S = rotdpeaks (dt, zetas, periods, p1, p2, percentiles);
%!      measures = arrayfun (@(x) sprintf ("RotD%g", x), percentiles, "UniformOutput", false);
%!      if (measured)
%!        m = motionmeasures (dt, p1, p2, percentiles, "Units", u);
%!      endif
%!    else
%!      S = oscpeaks (dt, zetas, periods, p1);
%!      measures = {"PSA"};
%!      if (measured)
%!        m = motionmeasures (dt, p1, "Units", u);
%!      endif
%!    endif
%!    for iz = 1:numel (zetas)
%!      for im = 1:numel (measures)
%!        r++;
%!        f = fields{r};
%!        v = values{r};
%!        components = [rec.names, {""}](1:2);
%!        assert (f([col("record"), col("component1"), col("component2"), col("damping"), col("measure"), col("units")]), ...
%!                {sprintf("%d", rec.line), components{:}, shortest_number(zetas(iz)), measures{im}, u});
%!        assert (v([col("dt"), col("npts")]), [dt, numel(p1)]);
%!        got = v(first:end);
%!        want = S(:, iz, im).';
%!        j = find (bits (got) != bits (want), 1);
%!        if (! isempty (j))
%!          error ("line %d, row %d, period %d: got %.17g, want %.17g", rec.line, r, j, got(j), want(j));
%!        endif
%!        if (numel (rec.files) == 1)
%!          assert (bits (v(col ("PGA"))), bits (max (abs (p1))));
%!        endif
%!        if (measured)
%!          q = min (im, numel (m.PGA));
%!          want = [m.PGA(q), cm(m.PGV(q)), cm(m.PGD(q)), m.CAV(q), metres(m.AI), m.D5_75, m.D5_95];
%!          names = {"PGA", "PGV", "PGD", "CAV", "AI", "D5_75", "D5_95"};
%!          got = v(cellfun (col, names));
%!          j = find (bits (got) != bits (want), 1);
%!          if (! isempty (j))
%!            error ("line %d, row %d, %s: got %.17g, motionmeasures %.17g", rec.line, r, names{j}, got(j), want(j));
%!          endif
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
%! ## The single components are time and sample columns, which state no unit.
%! opts = {"Periods", periods, "Damping", zetas, "Percentiles", percentiles, "RecordUnits", "g"};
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
%!     fixture (d, names{1}, peer_text (synthetic_motion (n, dt, k), dt));
%!     fixture (d, names{2}, peer_text (synthetic_motion (n, dt, k + 100), dt));
%!     entry = sprintf ('"%s"\t "%s"', names{:});
%!   else
%!     names = {sprintf("single%02d.txt", k)};
%!     fixture (d, names{1}, sprintf ("%.4f %.17g\n", [(0:n-1) * dt; synthetic_motion(n, dt, k)]));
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
%! fixture (d, "short.AT2", strrep (peer_text (synthetic_motion (400, 0.01, 1), 0.01), ...
%!                                  "NPTS=    400", "NPTS=    401"));
%! fixture (d, "step1.AT2", peer_text (synthetic_motion (400, 0.01, 2), 0.01));
%! fixture (d, "step2.AT2", peer_text (synthetic_motion (400, 0.02, 3), 0.02));
%! fixture (d, "len2.AT2", peer_text (synthetic_motion (399, 0.01, 3), 0.01));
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
%! ## One, four and all workers, three merged shards: the same bytes; the rows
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
%! ## the decimals a period needs, after the record's fields and measures;
%! ## the default periods are those tables' 111, the default unit g, numbers
%! ## in their shortest form.
%! header = readTable (fullfile (d, "one.csv"));
%! assert (header, {"record", "component1", "component2", "station1", "channel1", "start1", ...
%!                  "station2", "channel2", "start2", "dt", "npts", "damping", "measure", "units", ...
%!                  "PGA", "PGV", "PGD", "CAV", "AI", "D5_75", "D5_95", ...
%!                  "T0.050S", "T0.100S", "T0.200S", "T0.3333S", "T1.000S", "T2.500S"});
%! one = fixture (d, "one_record.txt", "pair01_h1.AT2\n");
%! out = fullfile (d, "default.csv");
%! quietly (one, out);
%! [header, fields, values, col] = readTable (out);
%! assert (numel (header), 21 + 111);
%! assert (header(21 + [1:3, 31, 61, 68, 111]), ...
%!         {"T0.010S", "T0.020S", "T0.022S", "T0.133S", "T0.667S", "T1.000S", "T20.000S"});
%! assert (str2double (regexprep (header(22:end), '^T|S$', "")) > 0);
%! assert (numel (fields), 1);
%! assert (fields{1}(cellfun (col, {"dt", "npts", "damping", "measure", "units"})), ...
%!         {"0.02", "337", "0.05", "PSA", "g"});

%!test
%! ## A pair's PGA is the percentile of the peak absolute sample over rotation
%! ## angles: for identical components, peak |p|*|cos t + sin t|, whose
%! ## largest is sqrt(2)*peak|p| (at 45 degrees) and smallest 0 (at 135).
%! p = synthetic_motion (500, 0.01, 7);
%! fixture (d, "same1.AT2", peer_text (p, 0.01));
%! fixture (d, "same2.AT2", peer_text (p, 0.01));
%! one = fixture (d, "same.txt", "same1.AT2 same2.AT2\n");
%! out = fullfile (d, "same.csv");
%! quietly (one, out, "Workers", 1, "Periods", 1, "Percentiles", [0 100]);
%! [~, fields, values, col] = readTable (out);
%! assert (cellfun (@(f) f{col("measure")}, fields, "UniformOutput", false), {"RotD0", "RotD100"});
%! assert (values{1}(col ("PGA")) <= 1e-15 * max (abs (p)));
%! assert (values{2}(col ("PGA")), sqrt (2) * max (abs (p)), 4 * eps * max (abs (p)));
%! ## The other measures: each the plug-ins' (motionmeasures, where it is
%! ## on the path), the same pair's.
%! checkRows (out, struct ("line", 1, "names", {{"same1.AT2", "same2.AT2"}}, ...
%!                         "files", {{fullfile(d, "same1.AT2"), fullfile(d, "same2.AT2")}}), ...
%!            0.05, 1, [0 100]);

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
%!         names{c} = fixture (folder, sprintf ("%s_x%g.AT2", base, scale), peer_text (scale * p, dt));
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
%! [header, fields, values, col] = readTable (out);
%! first = col ("T0.050S");
%! bits = @(x) typecast (x(:), "uint64");
%! r = 0;
%! for i = 1:numel (files)
%!   [~, ~, info] = readrecord (files{i}, "Channel", 1);
%!   assert (numel (info.horizontal), 2);
%!   [p1, dt, info1] = readrecord (files{i}, "Channel", info.horizontal(1), "Units", "g");
%!   [p2, ~, info2] = readrecord (files{i}, "Channel", info.horizontal(2), "Units", "g");
%!   S = rotdpeaks (dt, zetas, periods, p1, p2, percentiles);
%!   for iz = 1:numel (zetas)
%!     for im = 1:numel (percentiles)
%!       r++;
%!       names = {"record", "component1", "component2", "channel1", "channel2", "damping", "measure"};
%!       assert (fields{r}(cellfun (col, names)), {sprintf("%d", i), files{i}, files{i}, ...
%!                                                  info.channels{info.horizontal(1)}, ...
%!                                                  info.channels{info.horizontal(2)}, shortest_number(zetas(iz)), ...
%!                                                  sprintf("RotD%g", percentiles(im))});
%!       assert (bits (values{r}(first:end)), bits (S(:, iz, im)));
%!     endfor
%!   endfor
%! endfor
%! assert (r, numel (fields));



%!test
%! ## Outputs refused before any work, the inputs left as they were and
%! ## nothing written: the list itself, a record of it (however spelled, or
%! ## through a symbolic link the list names), '', '.', a folder, a file
%! ## whose errors file would be a folder; for the merge a shard, a shard's
%! ## errors file, '' and a folder.
%! [f, c] = scratch_folder ();
%! [list, shards, o] = small_record_set (f);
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
%! ## Under Wine a symbolic link is a file of its own, as Windows shows it:
%! ## no link to see through to s4.AT2 there.
%! if (strcmp (plugin_host (), "windows"))
%!   through = @(c) ! isempty (regexp (func2str (c), 'linked.*s4\.AT2', "once"));
%!   cases(cellfun (through, cases(:, 1)), :) = [];
%! endif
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
%! if (strcmp (plugin_host (), "windows"))
%!   return;
%! endif
%! symlink (fullfile (f, "elsewhere.csv"), fullfile (f, "out.csv"));
%! quietly (list, fullfile (f, "out.csv"), o{:});
%! assert (! exist (fullfile (f, "elsewhere.csv"), "file"));

%!test
%! ## The list is bytes: Latin-1 and UTF-8 names and comments are read and
%! ## written to the table and the errors file byte for byte; a NUL byte is
%! ## refused with its line before any work.
%! [f, c] = scratch_folder ();
%! utf8 = ["caf", char([195 169]), ".AT2"];
%! latin1 = ["caf", char(233), ".AT2"];
%! fixture (f, utf8, peer_text (synthetic_motion (300, 0.01, 3), 0.01));
%! list = fixture (f, "list.txt", ["# r", char(233), "sum", char(233), "\n\"", utf8, "\"  % ", ...
%!                                 char(255), "\n", latin1, "\n"]);
%! out = fullfile (f, "t.csv");
%! assert (quietly (list, out, "Periods", 1, "Workers", 1), 1);
%! lines = text_lines (bytes (out));
%! errors = text_lines (bytes ([out ".errors.csv"]));
%! if (strcmp (plugin_host (), "windows"))
%!   ## On Windows a name's bytes are in the ANSI code page: there the
%!   ## Latin-1 name is the file whose name is UTF-8 here, and the UTF-8
%!   ## bytes name none. Each is still written as the list gives it.
%!   assert (strncmp (lines{2}, ["3,", latin1, ",,"], numel (latin1) + 4), lines{2});
%!   assert (strncmp (errors{2}, ["2,", utf8, ",,readrecord: cannot open "], numel (utf8) + 28), errors{2});
%! else
%!   assert (strncmp (lines{2}, ["2,", utf8, ",,"], numel (utf8) + 4), lines{2});
%!   assert (strncmp (errors{2}, ["3,", latin1, ",,readrecord: cannot open "], numel (latin1) + 28), errors{2});
%! endif
%! assert (! isempty (strfind (lines{2}, ",0.01,300,0.05,PSA,g,")), lines{2});
%! ## (Not nul.txt: Windows reads that name as its NUL device.)
%! nul = fixture (f, "zero.txt", ["a.AT2\r\nb.AT2\rc", char(0), ".AT2\n"]);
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
%! ## (Windows has no such names: * is no file name's, \ a separator.)
%! if (strcmp (plugin_host (), "windows"))
%!   printf ("skipped: names with * and \\ (none on Windows)\n");
%!   return;
%! endif
%! [f, c] = scratch_folder ();
%! names = {"rec*.AT2", "rec[1].AT2", 'back\slash.AT2', ["caf", char(233), ".AT2"]};
%! for i = 1:numel (names)
%!   ## (Octave's fullfile refuses the Latin-1 name.)
%!   fixture (f, "x", peer_text (synthetic_motion (300, 0.01, i), 0.01));
%!   rename (fullfile (f, "x"), [f "/" names{i}]);
%! endfor
%! fixture (f, "rec1.AT2", peer_text (synthetic_motion (300, 0.01, 9), 0.01));
%! list = fixture (f, "list.txt", sprintf ("%s\n", names{:}));
%! out = fullfile (f, "t.csv");
%! failed = quietly (list, out, "Periods", 1, "Workers", 1);
%! errors = bytes ([out ".errors.csv"]);
%! assert (failed, 0, errors);
%! ## Each row is its own file's: the same numbers as the same records under
%! ## plain names (the rows compared after their names, as bytes).
%! plain = cell (size (names));
%! for i = 1:numel (names)
%!   plain{i} = fixture (f, sprintf ("plain%d.AT2", i), peer_text (synthetic_motion (300, 0.01, i), 0.01));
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
%! [f, c] = scratch_folder ();
%! fixture (f, "a.AT2", peer_text (synthetic_motion (300, 0.01, 1), 0.01));
%! fixture (f, "b.AT2", peer_text (synthetic_motion (300, 0.01, 2), 0.01));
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
%! ## The summary names the workers that ran: no more than the records (one
%! ## on 32-bit Windows, which computes on one thread, and names none).
%! [f, c] = scratch_folder ();
%! for k = 1:3
%!   fixture (f, sprintf ("r%d.AT2", k), peer_text (synthetic_motion (300, 0.01, k), 0.01));
%! endfor
%! list = fixture (f, "list.txt", "r1.AT2\nr2.AT2\nr3.AT2\n");
%! text = evalc ("recordtable (list, fullfile (f, 't.csv'), 'Periods', 1, 'Workers', 200);");
%! if (strcmp (plugin_host (), "windows"))
%!   assert (! isempty (regexp (text, ", [0-9:]+\\.\n$", "once")), text);
%! else
%!   assert (! isempty (regexp (text, ", [0-9:]+ on 3 workers\\.\n$", "once")), text);
%! endif

%!test
%! ## The readers' warnings for a record go to the errors file (its warning
%! ## column; an empty message where the record was computed) and to
%! ## standard error; shards and merge carry them alike.
%! [f, c] = scratch_folder ();
%! ## Each file's Duration Time is its count at 100 Hz, as in K-NET's own
%! ## files (the reader refuses a count the header's rate and duration deny).
%! knet = @(counts, peak) [sprintf("%-18s%s\n", "Origin Time", "2014/12/31 23:49:00", "Lat.", "35.785", ...
%!   "Long.", "139.887", "Depth. (km)", "84", "Mag.", "4.2", "Station Code", "TST001", ...
%!   "Station Lat.", "35.7868", "Station Long.", "139.9031", "Station Height(m)", "14", ...
%!   "Record Time", "2014/12/31 23:50:00", "Sampling Freq(Hz)", "100Hz", "Duration Time(s)", sprintf("%g", numel (counts) / 100), ...
%!   "Dir.", "N-S", "Scale Factor", "7845(gal)/8223790", "Max. Acc. (gal)", peak, ...
%!   "Last Correction", "2014/12/31 23:49:59"), "Memo.\n", ...
%!   regexprep(sprintf ("%8d %8d %8d %8d %8d %8d %8d %8d\n", counts), " +\n", "\n")];
%! counts = round (1e5 * synthetic_motion (300, 0.01, 4));
%! fixture (f, "a.NS", knet (counts, "0.000"));
%! fixture (f, "a.EW", knet (counts(end:-1:1), "0.000"));
%! fixture (f, "b.NS", knet (counts(1:296), "0.000"));
%! list = fixture (f, "list.txt", "a.NS a.EW\nmissing.AT2\na.NS b.NS\n");
%! out = fullfile (f, "t.csv");
%! text = evalc ("failed = recordtable (list, out, 'Periods', 1, 'Workers', 1);");
%! assert (failed, 2);
%! errors = text_lines (bytes ([out ".errors.csv"]));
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
%! assert (numel (text_lines (bytes (out))), 3);
%! assert (! isempty (regexp (text, "3 records, 1 written to .*, 2 failed, 2 warned \\(listed in", "once")), text);
%! quietly (list, fullfile (f, "w.csv"), "Periods", 1, "Workers", 2);
%! for suffix = {"", ".errors.csv"}
%!   assert (strcmp (bytes (fullfile (f, ["w.csv" suffix{1}])), bytes ([out suffix{1}])));
%! endfor
%! for k = 1:2
%!   quietly (list, fullfile (f, sprintf ("s%d.csv", k)), "Shard", [k 2], "Periods", 1, "Workers", 1);
%! endfor
%! text = evalc ("recordtable_merge (fullfile (f, 'm.csv'), fullfile (f, 's1.csv'), fullfile (f, 's2.csv'));");
%! assert (! isempty (strfind (text, "3 records, 1 written to")), text);
%! assert (! isempty (strfind (text, ", 2 failed, 2 warned (listed in")), text);
%! for suffix = {"", ".errors.csv"}
%!   assert (strcmp (bytes (fullfile (f, ["m.csv" suffix{1}])), bytes ([out suffix{1}])));
%! endfor
%! ## warning ('off', id) reaches through the plug-in: the record that only
%! ## warned has no errors row, the failed one its message alone. (The
%! ## stand-in host has no warning states: it answers every warning on.)
%! if (! strcmp (plugin_host (), "octave"))
%!   printf ("skipped: warning ('off', id) (the stand-in host has no warning states)\n");
%!   return;
%! endif
%! state = warning ("query", "readrecord:peak");
%! restore = onCleanup (@() warning (state.state, "readrecord:peak"));
%! warning ("off", "readrecord:peak");
%! text = evalc ("failed = recordtable (list, out, 'Periods', 1, 'Workers', 1);");
%! assert (failed, 2);
%! assert (! isempty (regexp (text, "3 records, 1 written to .*, 2 failed \\(listed in", "once")), text);
%! errors = text_lines (bytes ([out ".errors.csv"]));
%! assert (numel (errors), 3);
%! fields = cellfun (@csv_fields, errors(2:end), "UniformOutput", false);
%! assert (fields{1}([1 2 5]), {"2", "missing.AT2", ""});
%! assert (fields{2}([1 2 3 5]), {"3", "a.NS", "b.NS", ""});
%! assert (! isempty (strfind (fields{2}{4}, "different lengths")));


%!test
%! ## Units: a list mixing K-NET records (gal) and PEER records (g), as a
%! ## table in g, in cm/s^2 and in m/s^2: every row the plug-ins' on the
%! ## records read in that unit, the units column the table's; the same
%! ## motion's PGA in each unit within a rounding of the conversion.
%! data = getenv ("OSC_DATA_DIR");
%! knet = fullfile (data, "formats", "knet", {"CHB0021412312349.NS", "CHB0021412312349.EW"});
%! peer = sort (glob (fullfile (data, "peer", "RSN*.AT2"))).';
%! if (! all (cellfun (@(f) exist (f, "file"), knet)) || numel (peer) < 2)
%!   printf ("skipped: no K-NET and PEER records in %s\n", data);
%!   return;
%! endif
%! [f, c] = scratch_folder ();
%! text = sprintf ('"%s" "%s"\n"%s"\n"%s" "%s"\n"%s"\n', knet{:}, knet{1}, peer{2}, peer{1}, peer{1});
%! list = fixture (f, "mixed.txt", text);
%! records = struct ("line", {1, 2, 3, 4}, "names", {knet, knet(1), peer([2 1]), peer(1)}, ...
%!                   "files", {knet, knet(1), peer([2 1]), peer(1)});
%! periods = [0.1 0.5 2];
%! pga = [];
%! for u = {"g", "cm/s^2", "m/s^2"}
%!   out = fullfile (f, "t.csv");
%!   assert (quietly (list, out, "Units", u{1}, "Periods", periods), 0);
%!   checkRows (out, records, 0.05, periods, [50 100], u{1});
%!   [~, fields, values, col] = readTable (out);
%!   assert (unique (cellfun (@(x) x{col("units")}, fields, "UniformOutput", false)), u(1));
%!   pga(end+1, :) = cellfun (@(v) v(col ("PGA")), values);
%! endfor
%! assert (pga(2, :), pga(1, :) * 980.665, 4 * eps * pga(2, :));
%! assert (pga(3, :), pga(1, :) * 9.80665, 4 * eps * pga(3, :));
%! ## "gal" is cm/s^2: the same table.
%! quietly (list, fullfile (f, "gal.csv"), "Units", "gal", "Periods", periods);
%! quietly (list, fullfile (f, "cm.csv"), "Units", "cm/s^2", "Periods", periods);
%! assert (strcmp (bytes (fullfile (f, "gal.csv")), bytes (fullfile (f, "cm.csv"))));

%!test
%! ## A file that states no unit: without RecordUnits it fails into the
%! ## errors file, with it the table holds it read in that unit.
%! [f, c] = scratch_folder ();
%! p = synthetic_motion (400, 0.01, 8);
%! fixture (f, "cols.txt", sprintf ("%.2f %.17g\n", [(0:399) * 0.01; p]));
%! fixture (f, "a.AT2", peer_text (p, 0.01));
%! list = fixture (f, "list.txt", "cols.txt\na.AT2\n");
%! out = fullfile (f, "t.csv");
%! assert (quietly (list, out, "Periods", 1), 1);
%! errors = text_lines (bytes ([out ".errors.csv"]));
%! assert (! isempty (strfind (errors{2}, "does not say its unit: give RecordUnits")), errors{2});
%! assert (quietly (list, out, "Periods", 1, "RecordUnits", "cm/s^2", "Units", "g"), 0);
%! [~, fields, values, col] = readTable (out);
%! assert (values{1}(col ("PGA")), max (abs (p)) / 980.665);
%! assert (values{2}(col ("PGA")), max (abs (p)));

%!test
%! ## The command-line program writes the same bytes as recordtable, in one
%! ## run and as shards of its merge (and recordtable_merge of its shards). (It is built
%! ## beside the Octave plug-ins only: not for the stand-in or Windows.)
%! tool = getenv ("OSC_TABLE_TOOL");
%! if (isempty (tool) || ! strcmp (plugin_host (), "octave"))
%!   printf ("skipped: no oscspectra-table beside these plug-ins\n");
%!   return;
%! endif
%! ## (The program carries its own sanitizer runtime in the sanitizer
%! ## build: not the one preloaded into Octave there.)
%! tool = ["env -u LD_PRELOAD '" tool "'"];
%! [f, c] = scratch_folder ();
%! [list, ~, o] = small_record_set (f);
%! out = fullfile (f, "cli.csv");
%! args = "--periods 0.1,1 --damping 0.02,0.05 --percentiles 50,100 --workers 3";
%! [status, text] = system (sprintf ("%s %s -- '%s' '%s' 2>&1", tool, args, list, out));
%! assert (status == 1, "status %d: %s", status, text);
%! want = fullfile (f, "rt.csv");
%! quietly (list, want, o{:});
%! for suffix = {"", ".errors.csv"}
%!   assert (strcmp (bytes ([out suffix{1}]), bytes ([want suffix{1}])), "%s differs", suffix{1});
%! endfor
%! for k = 1:2
%!   [status, text] = system (sprintf ("%s %s --shard %d/2 -- '%s' '%s' 2>&1", tool, args, k, list, ...
%!                                     fullfile (f, sprintf ("s%d.csv", k))));
%!   ## (Shard 1 holds record 7, the missing file: status 1; shard 2 none.)
%!   assert (status == (k == 1), "status %d: %s", status, text);
%! endfor
%! [status, text] = system (sprintf ("%s merge '%s' '%s' '%s' 2>&1", tool, fullfile (f, "m.csv"), ...
%!                                   fullfile (f, "s1.csv"), fullfile (f, "s2.csv")));
%! assert (status == 1, "status %d: %s", status, text);
%! evalc ("recordtable_merge (fullfile (f, 'rm.csv'), fullfile (f, 's1.csv'), fullfile (f, 's2.csv'));");
%! for suffix = {"", ".errors.csv"}
%!   assert (strcmp (bytes (fullfile (f, ["m.csv" suffix{1}])), bytes ([want suffix{1}])));
%!   assert (strcmp (bytes (fullfile (f, ["rm.csv" suffix{1}])), bytes ([want suffix{1}])));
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
%!error <Units must be 'g', 'cm/s\^2' \(or 'gal'\) or 'm/s\^2'> recordtable ("a", "b", "Units", "mm/s^2")
%!error <Units must be> recordtable ("a", "b", "Units", "counts")
%!error <Units must be> recordtable ("a", "b", "Units", 1)
%!error <RecordUnits must be> recordtable ("a", "b", "RecordUnits", "counts")
%!error <RecordUnits must be> recordtable ("a", "b", "RecordUnits", "")
%!error <Workers must be> recordtable ("a", "b", "Workers", 0)
%!error <Workers must be> recordtable ("a", "b", "Workers", 2.5)
%!error <Shard must be> recordtable ("a", "b", "Shard", [3 2])
%!error <Shard must be> recordtable ("a", "b", "Shard", 1)
%!error <Shard must be> recordtable ("a", "b", "Shard", [0 2])
%!error <cannot open the list> recordtable (tempname (), "b", "Workers", 1)
%!error <must be given as names> recordtable ("a")
