## Tests of recordtable_merge on its own terms: shards of one run join to
## that run's bytes, and every damaged, foreign, missing or repeated shard
## is refused, naming the file, with nothing written. The shards are
## written by recordtable over small_record_set.m's records.

## The bytes of a file.
%!function text = bytes (file)
%!  fid = fopen (file, "r");
%!  text = fread (fid, Inf, "*char").';
%!  fclose (fid);
%!endfunction

## Runs recordtable, printing nothing; returns the failure count.
%!function failed = quietly (varargin)
%!  evalc ("failed = recordtable (varargin{:});");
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
%! ## The merge refuses, writing nothing, a missing or a repeated shard,
%! ## shards of another count or another run, and a file that is no shard.
%! [f, c] = scratch_folder ();
%! [list, shards, o] = small_record_set (f);
%! s = @(k) shards{k};
%! one = fullfile (f, "one.csv");
%! quietly (list, one, o{:});
%! other = fullfile (f, "other.csv");
%! quietly (list, other, "Shard", [1 2], o{:});
%! changed = fullfile (f, "changed.csv");
%! quietly (list, changed, "Shard", [2 3], "Workers", 1, "Periods", 1);
%! gal = fullfile (f, "gal.csv");
%! quietly (list, gal, "Shard", [2 3], o{:}, "Units", "cm/s^2");
%! out = fullfile (f, "refused.csv");
%! cases = {
%!   {s(1), s(2)},              "shard 3 of 3 is missing"
%!   {s(1), s(2), s(2), s(3)},  "shard 2 of 3 is given twice"
%!   {s(1), s(2), s(3), s(3)},  "shard 3 of 3 is given twice"
%!   {s(1), other, s(3)},       "are of different runs"
%!   {s(1), changed, s(3)},     "are of different runs"
%!   {s(1), gal, s(3)},         "are of different runs"
%!   {s(1), s(2), list},        "is not a shard file of recordtable"
%!   {s(1), one},               "is not a shard file of recordtable"
%!   {s(1), s(2), fullfile(f, "nothing.csv")}, "cannot open"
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
%! copyfile (s(3), fullfile (f, "lone.csv"));
%! try
%!   evalc ("recordtable_merge (out, s(1), s(2), fullfile (f, 'lone.csv'))");
%!   error ("not refused");
%! catch err
%!   assert (! isempty (strfind (err.message, "has no errors file")), err.message);
%! end_try_catch
%! ## The shards, in any order, as names or a cell: the run's bytes, the
%! ## failed count and the summary.
%! for given = {{s(3), s(1), s(2)}, {{s(2), s(3), s(1)}}}
%!   text = evalc ("failed = recordtable_merge (out, given{1}{:});");
%!   assert (failed, 1);
%!   assert (! isempty (regexp (text, "^recordtable_merge: 3 shards, 7 records, 6 written to .*refused.csv, 1 failed \\(listed in .*refused.csv.errors.csv\\)\\.\n$", "once")), text);
%!   assert (strcmp (bytes (out), bytes (one)));
%!   assert (strcmp (bytes ([out ".errors.csv"]), bytes ([one ".errors.csv"])));
%!   delete (out);
%!   delete ([out ".errors.csv"]);
%! endfor
%! assert (isempty (glob (fullfile (f, ".*.tmp"))));

%!test
%! ## The merge checks each shard whole: a shard cut short, a row deleted,
%! ## moved, duplicated or mangled, a shard copied over another with its
%! ## shard line edited, an errors file cut to its header: each refused,
%! ## naming the file, and nothing written.  (Shard 1 holds records
%! ## 1, 4, 7 at lines 2, 5, 8; shard 2 records 2, 5 at lines 3, 6, its
%! ## file lines 3-4 the single component's rows and 5-8 the pair's;
%! ## shard 3 records 3, 6 at lines 4, 7; line 8 is the missing file.)
%! [f, c] = scratch_folder ();
%! [list, shards] = small_record_set (f);
%! cut = @(t, n) t(1:end-n);
%! drop = @(t, i) text_lines (text_lines (t)(setdiff (1:numel (text_lines (t)), i)));
%! lineAt = @(t, i) text_lines (t){i};
%! order = @(t, p) text_lines (text_lines (t)(p));
%! setLine = @(t, i, s) text_lines ([text_lines(t)(1:i-1), {s}, text_lines(t)(i+1:end)]);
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
%!   1, ".errors.csv", @(t) text_lines (text_lines (t)(1)),           "shard1.csv holds 2 records (2 with rows, 0 failed); shard 1 of 3 of 7 records has 3"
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
%! [f, c] = scratch_folder ();
%! for name = {"ab.AT2", "ba.AT2"}
%!   fixture (f, name{1}, peer_text (synthetic_motion (300, 0.01, numel (name{1})), 0.01));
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
%! line = text_lines (bytes (fullfile (f, "s1.csv"))){1};
%! want = hash ("sha256", ["recordtable run\nlist 14 bytes\nab.AT2\nba.AT2\n\n", ...
%!                         "periods 1\ndamping 0.05\npercentiles 50,100\nunits g\nrecord units \n"]);
%! assert (line, ["# recordtable shard 1 of 2, 2 records, 1 damping ratios, 2 percentiles, run " want]);

%!error <no shard files given> recordtable_merge ("a", {})
%!error <give the output file, then the shard files> recordtable_merge ("a")
%!error <give the output file, then the shard files> recordtable_merge (1, "b")
%!error <the shard files must be given as names> recordtable_merge ("a", 1)
%!error <the shard files must be given as names> recordtable_merge ("a", {"b", 2})
