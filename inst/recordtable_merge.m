%RECORDTABLE_MERGE  Join the shard files of a record set into one table.
%
%   failed = recordtable_merge (outfile, shardfile1, shardfile2, ...)
%   failed = recordtable_merge (outfile, {shardfile1, shardfile2, ...})
%
%   Joins the files that RECORDTABLE wrote with 'Shard', [k n] for
%   k = 1..n into outfile, and their errors files (each shard file's name
%   with '.errors.csv' appended) into outfile's, rows in the order of the
%   list.  The result is the same, byte for byte, as one RECORDTABLE run
%   over the whole list with the same options.  Returns the number of
%   records that failed, and prints a one-line summary.
%
%   Refuses, writing nothing, unless the files are every shard of one run
%   exactly once, each whole.  The rules, checked in this order (the second
%   to the fifth for each shard file in turn, with its errors file):
%     - the output is a file name ('', '.' and folders are refused) and
%       writing it or its errors file replaces no shard or errors file
%       given (see RECORDTABLE);
%     - each shard file begins with its shard line (K of N, R records, D
%       damping ratios, P percentiles, the run's SHA-256) and the table's
%       header, its errors file with the errors header; both end with a
%       line feed (a file cut short does not);
%     - every row has the header's fields: a record number, two names,
%       a damping ratio, a measure (PSA or RotDnn) and numbers as %.17g
%       writes them; an errors row has five fields, a message or a warning;
%       rows are in list order, each record's together, the errors rows one
%       per record;
%     - a record that failed has no rows, one that only warned has rows;
%       the records with rows and those that failed are, together, as many
%       as shard K of R records has, floor ((R - K) / N) + 1;
%     - all files are of one run (the same N, R, D, P, run and headers),
%       each K from 1 to N once, with its errors file;
%     - each record has D rows (a single component) or D*P (a pair), one
%       per damping ratio and measure, the same for every record;
%     - all records together, in list order, are shard 1's, 2's, ..., N's,
%       1's, ... in turn: no record in two shards, none in the wrong one.
%   (docs/records.md in the sources gives each rule in full.)  Messages:
%     the output file name is empty. / the output NAME is a folder ...
%     writing NAME would replace NAME, a shard (or: the errors file of ...).
%     NAME is not a shard file of recordtable.
%     NAME does not end with a line feed: it is cut short.
%     NAME, line L: ... (a row that is not one, rows out of order, a record
%       of the wrong rows, a failed record with rows, ...)
%     NAME holds C records; shard K of N of R records has M.
%     NAME and NAME are of different runs (...).
%     shard K of N is missing.
%     shard K of N is given twice: NAME and NAME.
%     NAME and NAME both hold record L.
%     NAME holds record L, the list's record I, which is shard J's.
%   Both files are written under temporary names in the destination folder
%   and renamed together once complete (as RECORDTABLE's are).
%
%   Example: three tasks, then the merge.
%     for k = 1:3
%       recordtable ('records.txt', sprintf ('part%d.csv', k), 'Shard', [k 3]);
%     end
%     recordtable_merge ('spectra.csv', 'part1.csv', 'part2.csv', 'part3.csv');
%
%   See also OSCSTEP, OSCPEAKS, OSCSPECTRA, ROTDPEAKS, MOTIONMEASURES,
%   NGAPERIODS, READRECORD, RECORDTABLE, DESIGNSPECTRUM, SCALERECORDS.

function failed = recordtable_merge (outfile, varargin)
  if (nargin < 2 || ~ischar (outfile))
    error ('recordtable_merge: give the output file, then the shard files.');
  end
  files = {};
  for i = 1:numel (varargin)
    if (ischar (varargin{i}))
      files{end + 1} = varargin{i};
    elseif (iscellstr (varargin{i}))
      files = [files, varargin{i}(:).'];
    else
      error ('recordtable_merge: the shard files must be given as names.');
    end
  end
  if (isempty (files))
    error ('recordtable_merge: no shard files given.');
  end
  errorsName = [outfile '.errors.csv'];
  inputs = [files, cellfun(@(f) [f '.errors.csv'], files, 'UniformOutput', false)];
  roles = [repmat({'a shard'}, 1, numel (files)), ...
           cellfun(@(f) ['the errors file of the shard ' f], files, 'UniformOutput', false)];
  check_outputs ('recordtable_merge', {outfile, errorsName}, inputs, roles);

  shards = cell (1, numel (files));
  for i = 1:numel (files)
    shards{i} = readShard (files{i});
  end
  first = shards{1};
  for i = 2:numel (shards)
    s = shards{i};
    if (~strcmp (s.run, first.run) || s.n ~= first.n || s.total ~= first.total ...
        || s.nd ~= first.nd || s.np ~= first.np || ~strcmp (s.header, first.header))
      error ('recordtable_merge: %s and %s are of different runs (shard %d of %d of %d records, run %s; shard %d of %d of %d records, run %s).', ...
             first.file, s.file, first.k, first.n, first.total, first.run, s.k, s.n, s.total, s.run);
    end
  end
  n = first.n;
  ks = cellfun (@(s) s.k, shards);
  for k = 1:n
    at = find (ks == k);
    if (isempty (at))
      error ('recordtable_merge: shard %d of %d is missing.', k, n);
    elseif (numel (at) > 1)
      error ('recordtable_merge: shard %d of %d is given twice: %s and %s.', ...
             k, n, shards{at(1)}.file, shards{at(2)}.file);
    end
  end

  % Every record's rows alike: the damping ratios and measures of the first
  % pair and the first single component are those of all.
  reference = struct ('zetas', {{}}, 'measures', {{}});
  for i = 1:numel (shards)
    reference = sameRows (shards{i}, reference);
  end

  % The records of all shards, in list order, are the shards' in turn.
  lines = [];
  owner = [];
  for i = 1:numel (shards)
    lines = [lines, shards{i}.all];
    owner = [owner, repmat(i, 1, numel (shards{i}.all))];
  end
  [lines, order] = sort (lines);
  owner = owner(order);
  twice = find (diff (lines) == 0, 1);
  if (~isempty (twice))
    error ('recordtable_merge: %s and %s both hold record %d.', ...
           shards{owner(twice)}.file, shards{owner(twice + 1)}.file, lines(twice));
  end
  for i = 1:numel (lines)
    k = mod (i - 1, n) + 1;
    if (shards{owner(i)}.k ~= k)
      error ('recordtable_merge: %s holds record %d, the list''s record %d, which is shard %d''s.', ...
             shards{owner(i)}.file, lines(i), i, k);
    end
  end

  % Each shard's rows are in list order; the rows of all, ordered by record
  % (a stable sort keeps each record's own rows in their order).
  rows = struct ('text', {{}}, 'record', []);
  errors = rows;
  failed = 0;
  warned = 0;
  for i = 1:numel (shards)
    rows.text = [rows.text, shards{i}.rows.text];
    rows.record = [rows.record, shards{i}.rows.record];
    errors.text = [errors.text, shards{i}.errors.text];
    errors.record = [errors.record, shards{i}.errors.record];
    failed = failed + numel (shards{i}.failed);
    warned = warned + shards{i}.warned;
  end
  table = atomic_open (outfile, 'recordtable_merge');
  errorsFile = atomic_open (errorsName, 'recordtable_merge');
  writeSorted (table, first.header, rows);
  writeSorted (errorsFile, first.errorsHeader, errors);
  atomic_commit (table, errorsFile);
  if (warned > 0)
    failures = sprintf ('%d failed, %d warned', failed, warned);
  else
    failures = sprintf ('%d failed', failed);
  end
  fprintf ('recordtable_merge: %d shards, %d records, %d written to %s, %s (listed in %s).\n', ...
           n, first.total, first.total - failed, outfile, failures, errorsName);
end

% A shard file and its errors file, each checked whole: which shard of which
% run, the header rows, the data rows with the record number that each
% begins with, each record's damping ratios and measures, the records that
% failed, and all of its records.
function s = readShard (file)
  [text, lines] = fileLines (file);
  s.file = file;
  got = [];
  if (~isempty (lines))
    got = regexp (lines{1}, ['^# recordtable shard (\d+) of (\d+), (\d+) records, ' ...
                             '(\d+) damping ratios, (\d+) percentiles, run ([0-9a-f]{64})$'], ...
                  'tokens', 'once');
  end
  if (isempty (got) || numel (lines) < 2 ...
      || ~strncmp (lines{2}, 'record,component1,component2,damping,measure,PGA', 48))
    error ('recordtable_merge: %s is not a shard file of recordtable.', file);
  end
  wholeFile (file, text);
  s.k = str2double (got{1});
  s.n = str2double (got{2});
  s.total = str2double (got{3});
  s.nd = str2double (got{4});
  s.np = str2double (got{5});
  s.run = got{6};
  if (~(s.k >= 1 && s.k <= s.n && s.nd >= 1))
    error ('recordtable_merge: %s is not a shard file of recordtable.', file);
  end
  s.header = lines{2};
  columns = numel (strfind (s.header, ',')) + 1;
  % A row: its record number, two names, a damping ratio, a measure and
  % the PGA and periods' numbers, as recordtable writes them.
  number = '(?:-?(?:\d+(?:\.\d+)?(?:e[-+]\d+)?|Inf)|-?NaN)';
  pattern = sprintf ('^([1-9]\\d*),%s,%s,(%s),(PSA|RotD\\d+(?:\\.\\d+)?)(?:,%s){%d}$', ...
                     csvPattern (), csvPattern (), number, number, columns - 5);
  [s.rows, tokens] = rowsOf (file, lines(3:end), 2, pattern);
  % Each record's rows together, the records in list order.
  s.rowsAt = find (diff ([0, s.rows.record]) ~= 0);
  inOrder (file, s.rows.record(s.rowsAt), s.rowsAt + 2, 'rows out of the list''s order, or a record''s rows apart');
  s.records = s.rows.record(s.rowsAt);
  s.zetas = cell (1, numel (tokens));
  s.measures = cell (1, numel (tokens));
  for i = 1:numel (tokens)
    s.zetas{i} = tokens{i}{1};
    s.measures{i} = tokens{i}{2};
  end

  errorsFile = [file '.errors.csv'];
  if (exist (errorsFile, 'file') ~= 2)
    error ('recordtable_merge: %s has no errors file %s.', file, errorsFile);
  end
  [text, errorLines] = fileLines (errorsFile);
  if (isempty (errorLines))
    error ('recordtable_merge: %s is empty.', errorsFile);
  end
  s.errorsHeader = errorLines{1};
  if (~strcmp (s.errorsHeader, 'record,component1,component2,message,warning'))
    error ('recordtable_merge: %s is not the errors file of a shard of recordtable.', errorsFile);
  end
  wholeFile (errorsFile, text);
  field = csvPattern ();
  pattern = sprintf ('^([1-9]\\d*),%s,%s,(%s),(%s)$', field, field, field, field);
  [s.errors, tokens] = rowsOf (errorsFile, errorLines(2:end), 1, pattern);
  inOrder (errorsFile, s.errors.record, (1:numel (s.errors.record)) + 1, ...
           'rows out of the list''s order, or a record in two rows');
  failed = false (1, numel (tokens));
  for i = 1:numel (tokens)
    failed(i) = ~isempty (tokens{i}{1});
    if (~failed(i) && isempty (tokens{i}{2}))
      error ('recordtable_merge: %s, line %d: a row with neither a message nor a warning.', ...
             errorsFile, i + 1);
    end
  end
  s.failed = s.errors.record(failed);
  s.warned = sum (cellfun (@(t) ~isempty (t{2}), tokens));
  both = intersect (s.failed, s.records);
  if (~isempty (both))
    error ('recordtable_merge: %s, line %d: record %d failed, yet %s has its rows.', ...
           errorsFile, 1 + find (s.errors.record == both(1), 1), both(1), file);
  end
  lone = setdiff (s.errors.record(~failed), s.records);
  if (~isempty (lone))
    error ('recordtable_merge: %s, line %d: record %d warned but did not fail, yet %s has no rows of it.', ...
           errorsFile, 1 + find (s.errors.record == lone(1), 1), lone(1), file);
  end
  expected = numel (s.k:s.n:s.total);
  count = numel (s.records) + numel (s.failed);
  if (count ~= expected)
    error ('recordtable_merge: %s holds %d records (%d with rows, %d failed); shard %d of %d of %d records has %d.', ...
           file, count, numel (s.records), numel (s.failed), s.k, s.n, s.total, expected);
  end
  s.all = sort ([s.records, s.failed]);
end

% Whether each record's rows are those of every other: for a single
% component (PSA) one per damping ratio, for a pair one per damping ratio
% and percentile, in that order; the same ratios and measures throughout
% (those of the first record of each kind), all rows compared at once.
function reference = sameRows (s, reference)
  nr = numel (s.rows.record);
  if (nr == 0)
    return;
  end
  first = s.rowsAt;
  counts = diff ([first, nr + 1]);
  mark = zeros (1, nr);
  mark(first) = 1;
  recordOf = cumsum (mark);                 % each row's record
  within = (1:nr) - first(recordOf) + 1;    % its place among that record's rows
  single = strcmp (s.measures(first), 'PSA');
  wrong = counts ~= s.nd * (single + ~single * s.np);
  % The reference ratios and measures, from the first records of right
  % counts, each list without repeats.
  if (isempty (reference.zetas))
    r = find (~wrong, 1);
    if (~isempty (r))
      at = first(r):first(r) + counts(r) - 1;
      if (single(r))
        z = s.zetas(at);
      else
        z = s.zetas(at(1:s.np:end));
      end
      if (numel (unique (z)) == s.nd)
        reference.zetas = z;
      end
    end
  end
  if (isempty (reference.measures))
    r = find (~wrong & ~single, 1);
    if (~isempty (r))
      m = s.measures(first(r):first(r) + s.np - 1);
      if (numel (unique (m)) == s.np)
        reference.measures = m;
      end
    end
  end
  % Each row against what its place calls for.
  ok = ~wrong(recordOf) & ~isempty (reference.zetas);
  if (any (~single) && isempty (reference.measures))
    ok(~single(recordOf)) = false;
  end
  rows = find (ok);
  pair = ~single(recordOf(rows));
  place = within(rows);
  z = place;
  z(pair) = ceil (place(pair) / s.np);
  if (~isempty (reference.zetas))
    ok(rows) = strcmp (s.zetas(rows), reference.zetas(z));
  end
  m = repmat ({'PSA'}, 1, numel (rows));
  if (~isempty (reference.measures))
    m(pair) = reference.measures(mod (place(pair) - 1, s.np) + 1);
  end
  ok(rows) = ok(rows) & strcmp (s.measures(rows), m);
  bad = find (~ok, 1);
  if (~isempty (bad))
    r = recordOf(bad);
    error (['recordtable_merge: %s, line %d: record %d has %d rows, not one for each of the run''s ' ...
            '%d damping ratios (and %d percentiles for a pair), alike for every record.'], ...
           s.file, 2 + first(r), s.rows.record(first(r)), counts(r), s.nd, s.np);
  end
end

% A field as recordtable writes it: quoted (quotes doubled) or without
% commas and quotes.
function p = csvPattern ()
  p = '(?:"(?:[^"\n]|"")*"|[^,"\n]*)';
end

% The rows of a file (after its first skip lines), each matched by the
% pattern (its first token the record number), with the tokens after it
% (taken from a copy with bytes above 127 made 'x': only the damping
% ratios, measures and whether a field is empty are used).
function [rows, tokens] = rowsOf (file, lines, skip, pattern)
  rows.text = lines;
  rows.record = zeros (1, numel (lines));
  tokens = cell (1, numel (lines));
  if (isempty (lines))
    return;
  end
  % All rows at once: the pattern is anchored at each line's ends, and no
  % field it matches holds a line feed, so each match is one whole line.
  body = [lines; repmat({sprintf('\n')}, 1, numel (lines))];
  body = asciiCopy ([body{:}]);
  starts = cumsum ([1, cellfun('length', lines(1:end-1)) + 1]);
  [got, at] = regexp (body, pattern, 'tokens', 'start', 'lineanchors');
  whole = ismember (starts, at);
  if (numel (got) ~= numel (lines) || ~all (whole))
    error (['recordtable_merge: %s, line %d: not a row of recordtable (its fields are not those of ' ...
            'the header, or not a record number, names, a damping ratio, a measure and numbers).'], ...
           file, skip + find (~whole, 1));
  end
  first = cellfun (@(t) t{1}, got, 'UniformOutput', false);
  rows.record = str2double (first);
  tokens = cellfun (@(t) t(2:end), got, 'UniformOutput', false);
end

% Record numbers that must rise, one per line of lines: rows out of order.
function inOrder (file, records, lines, what)
  back = find (diff (records) <= 0, 1);
  if (~isempty (back))
    error ('recordtable_merge: %s, line %d: record %d after record %d: %s.', ...
           file, lines(back + 1), records(back + 1), records(back), what);
  end
end

% A file that is not cut short: it ends with a line feed.
function wholeFile (file, text)
  if (isempty (text) || text(end) ~= sprintf ('\n'))
    error ('recordtable_merge: %s does not end with a line feed: it is cut short.', file);
  end
end

% The bytes of a file and its lines, without their line feeds.
function [text, lines] = fileLines (file)
  fid = fopen (file, 'r');
  if (fid < 0)
    error ('recordtable_merge: cannot open %s.', file);
  end
  text = fread (fid, Inf, 'uint8=>char').';
  fclose (fid);
  ends = find (text == sprintf ('\n'));
  starts = [1, ends + 1];
  stops = [ends - 1, numel(text)];
  if (~isempty (text) && text(end) == sprintf ('\n'))
    starts(end) = [];
    stops(end) = [];
  end
  if (isempty (text))
    starts = [];
    stops = [];
  end
  lines = cell (1, numel (starts));
  for i = 1:numel (starts)
    lines{i} = text(starts(i):stops(i));
  end
end

% The text with every byte above 127 made 'x', for the patterns (such a
% byte is never a comma, quote or digit).
function plain = asciiCopy (text)
  plain = text;
  plain(double (text) > 127) = 'x';
end

% Writes the header and the rows, ordered by record, to a file opened by
% ATOMIC_OPEN.
function writeSorted (f, header, rows)
  [~, order] = sort (rows.record);
  fprintf (f.fid, '%s\n', header, rows.text{order});
end

%!function removeFolder (d)
%!  confirm_recursive_rmdir (false, "local");
%!  rmdir (d, "s");
%!endfunction

%!test
%! ## Two shards of three records merge to one run's bytes; a shard cut
%! ## short and a shard of another run (other periods) are refused, writing
%! ## nothing.
%! d = tempname ();
%! mkdir (d);
%! cleanup = onCleanup (@() removeFolder (d));
%! t = (0:299) * 0.01;
%! for k = 1:3
%!   fid = fopen ([d "/r" num2str(k) ".txt"], "w");
%!   fprintf (fid, "%.2f %.17g\n", [t; sin(2 * pi * k * t) .* exp(-t)]);
%!   fclose (fid);
%! endfor
%! list = [d "/list.txt"];
%! fid = fopen (list, "w");
%! fprintf (fid, "r1.txt r2.txt\nr3.txt\nr2.txt\n");
%! fclose (fid);
%! o = {"Periods", [0.1 1], "Workers", 1};
%! s = @(name) [d "/" name];
%! evalc ("recordtable (list, s ('one.csv'), o{:});");
%! for k = 1:2
%!   evalc ("recordtable (list, s (sprintf ('s%d.csv', k)), 'Shard', [k 2], o{:});");
%! endfor
%! evalc ("recordtable (list, s ('other.csv'), 'Shard', [2 2], 'Periods', [0.1 2], 'Workers', 1);");
%! evalc ("recordtable_merge (s ('m.csv'), s ('s1.csv'), s ('s2.csv'));");
%! assert (fileread (s ("m.csv")), fileread (s ("one.csv")));
%! assert (fileread (s ("m.csv.errors.csv")), fileread (s ("one.csv.errors.csv")));
%! text = fileread (s ("s1.csv"));
%! fid = fopen (s ("cut.csv"), "w");
%! fputs (fid, text(1:end-20));
%! fclose (fid);
%! copyfile (s ("s1.csv.errors.csv"), s ("cut.csv.errors.csv"));
%! cases = {{s("cut.csv"), s("s2.csv")},   "cut.csv does not end with a line feed"
%!          {s("s1.csv"), s("other.csv")}, "are of different runs"};
%! for i = 1:rows (cases)
%!   try
%!     evalc ("recordtable_merge (s ('x.csv'), cases{i, 1}{:})");
%!     error ("case %d was not refused", i);
%!   catch err
%!     assert (! isempty (strfind (err.message, cases{i, 2})), err.message);
%!   end_try_catch
%!   assert (! exist (s ("x.csv"), "file") && ! exist (s ("x.csv.errors.csv"), "file"));
%! endfor
