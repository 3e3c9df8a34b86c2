%RECORDTABLE  Response spectra of a whole record set, as one CSV table.
%
%   failed = recordtable (listfile, outfile)
%   failed = recordtable (listfile, outfile, Name, Value, ...)
%
%   Reads the records that listfile names, computes each one's spectra and
%   writes them to outfile, one row per record, damping ratio and measure,
%   in the order of the list.  Returns the number of records that failed;
%   those are listed in outfile with '.errors.csv' appended, and the run goes
%   on without them.  Prints a one-line summary when done.
%
%   The list: one record a line, either two file names (the two horizontal
%   components of a record, in that order) or one (a single component).
%   Names are separated by blanks or tabs; a name with blanks in it is
%   written in double or single quotes.  Blank lines and lines whose first
%   character (after blanks) is # or % are skipped, and an unquoted word
%   that starts with # or % ends the line (a comment after the names).  A
%   name that is not absolute is taken relative to the list's folder.  The
%   list is read as bytes: names are passed on and written to the table
%   byte for byte, in UTF-8, Latin-1 or any other encoding that keeps
%   ASCII as ASCII; a NUL byte (a binary or UTF-16 file) is refused with
%   its line before any work.  Each file is read with READRECORD, in its own unit.  A single name for
%   a file of several channels, two of them horizontal accelerations (as
%   READRECORD reports them in info.horizontal), makes a pair of those two;
%   both component columns then give that name.
%
%   Options:
%     'Periods'      natural periods in seconds (default: NGAPERIODS, the
%                    111 periods of the NGA-West2 tables, 0.01 s to 20 s)
%     'Damping'      damping ratios (default 0.05); each gives its own rows
%     'Percentiles'  the RotD percentiles of a pair, values in [0, 100]
%                    (default [50 100]); a single component gets its own
%                    spectrum instead, as measure PSA
%     'Workers'      processes computing records at once (default: all cores
%                    where Octave's parallel package is installed and loads,
%                    else 1); above 1 needs that package.  The summary names
%                    the most that ran at once (never more than the records)
%     'Shard'        [k n]: only the records k, k+n, k+2n, ... of the list
%                    (counting records, not lines), for one task of n;
%                    RECORDTABLE_MERGE joins the n shard files
%
%   The table (comma-separated, a header row first):
%     record       the record's line number in the list
%     component1   the file names as the list gives them; component2 is
%     component2     empty for a single component
%     damping      the damping ratio
%     measure      RotD50, RotD100, ... (RotDnn for percentile nn) for a
%                  pair, PSA for a single component
%     PGA          the peak absolute sample: for a pair, the same
%                  percentile over rotation angles of the peak absolute
%                  sample of the rotated motion
%     T0.010S ...  one column per period, named as the NGA-West2 flat
%                  files name them (three decimals, more where a period
%                  needs them to be read back exactly)
%   A pair's entries are ROTDPEAKS (dt, zetas, periods, p1, p2,
%   percentiles), a single component's OSCPEAKS (dt, zetas, periods, p),
%   in the record's unit (g for PEER files).  Numbers are written with
%   17 significant digits (%.17g), so that reading them back gives the
%   same bits.  Lines end with a line feed.  Names holding a comma or a
%   quote are quoted as CSV quotes them.
%
%   Periods, damping ratios and percentiles must not repeat; -0 is taken
%   as 0 (no value of the table is written as -0).
%
%   The errors file has the columns record, component1, component2,
%   message, warning: one row for each record that failed (message: a
%   file that is missing or malformed, components of different steps or
%   lengths, a line naming more than two files) or whose reading warned
%   (warning: READRECORD's warnings for it, such as a peak or step that
%   disagrees with the header, joined by '; '; those not turned off with
%   warning ('off', id)).  A record that warned but
%   was computed has its rows in the table and an empty message; failed
%   counts the rows with a message.  The warnings also go to standard
%   error.  The file is written on every run, with the header alone when
%   nothing failed or warned.
%
%   The table is the same, byte for byte, whatever the number of workers,
%   and whether written in one run or by shards and RECORDTABLE_MERGE:
%   each record is computed on its own and the rows are written in list
%   order.  A shard's file begins with one line more, which the merge
%   checks and leaves out:
%     # recordtable shard K of N, R records, D damping ratios, P percentiles, run H
%   R counts the list's records, H is the SHA-256 of the list's bytes and
%   the options (docs/records.md gives its exact input); RECORDTABLE_MERGE
%   checks each shard whole against it.
%
%   Before any work, the output is refused if it is '', '.', a folder, or
%   if writing it or its errors file would replace the list or a file the
%   list names.  Each file is written under a temporary name in the
%   destination folder, and the two are renamed together once complete
%   (the table first; never one beside the other's previous version), so
%   that a run that is stopped leaves the previous files or none (and, if
%   killed, a hidden .tmp file).  On runs longer than a few seconds, a
%   progress line goes to standard error every five seconds or so: records
%   done, total, time elapsed and an estimate of the time left.
%
%   Example:
%     % records.txt:   RSN8883_14383980_13849360.AT2  RSN8883_14383980_13849090.AT2
%     %                "my records/station 12 EW.AT2"
%     failed = recordtable ('records.txt', 'spectra.csv', 'Damping', [0.02 0.05]);
%
%   See also OSCSTEP, OSCPEAKS, OSCSPECTRA, ROTDPEAKS, MOTIONMEASURES,
%   NGAPERIODS, READRECORD, RECORDTABLE_MERGE, DESIGNSPECTRUM,
%   SCALERECORDS.

function failed = recordtable (listfile, outfile, varargin)
  if (nargin < 2 || ~ischar (listfile) || ~ischar (outfile))
    error ('recordtable: the list file and the output file must be given as names.');
  end
  opts = options (varargin);
  folder = fileparts (listfile);
  [records, listBytes] = readList (listfile, folder);
  total = numel (records);
  chosen = opts.shard(1):opts.shard(2):total;
  header = headerRow (opts.periods);
  errorsName = [outfile '.errors.csv'];
  refuseOutputs (outfile, errorsName, listfile, records);

  table = atomic_open (outfile, 'recordtable');
  errors = atomic_open (errorsName, 'recordtable');
  if (opts.sharded)
    fprintf (table.fid, '# recordtable shard %d of %d, %d records, %d damping ratios, %d percentiles, run %s\n', ...
             opts.shard(1), opts.shard(2), total, numel (opts.zetas), numel (opts.percentiles), ...
             sha256_hex (runIdentity (listBytes, opts)));
  end
  fprintf (table.fid, '%s\n', header);
  fprintf (errors.fid, 'record,component1,component2,message,warning\n');

  failed = 0;
  warned = 0;
  used = 1;
  done = 0;
  todo = numel (chosen);
  started = tic;
  lastReport = 0;
  perRecord = [];
  while (done < todo)
    % Batches of records for the workers, sized to last a few seconds, so
    % that progress is reported between them (one record at a time with one
    % worker).  Only the batching depends on the worker count: each record
    % is computed alone.
    if (isempty (perRecord) || opts.workers == 1)
      n = opts.workers;
    else
      n = max (opts.workers, round (4 / max (perRecord, 1e-6)));
    end
    batch = records(chosen(done+1:min (done + n, todo)));
    if (opts.workers > 1)
      % parcellfun starts no more processes than it has records.
      used = max (used, min (opts.workers, numel (batch)));
      % A plain handle: the workers cannot reach a subfunction through an
      % anonymous function.
      m = numel (batch);
      results = parcellfun (opts.workers, @computeRecord, num2cell (batch), ...
                            repmat ({folder}, 1, m), repmat ({opts}, 1, m), ...
                            'UniformOutput', false, 'VerboseLevel', 0);
    else
      results = cell (1, numel (batch));
      for i = 1:numel (batch)
        results{i} = computeRecord (batch(i), folder, opts);
      end
    end
    for i = 1:numel (results)
      r = results{i};
      if (isempty (r.message))
        fprintf (table.fid, '%s', r.rows);
      else
        failed = failed + 1;
      end
      if (~isempty (r.warning))
        warned = warned + 1;
        for w = 1:numel (r.warnings)
          fprintf (2, 'warning: %s\n', r.warnings{w});
        end
      end
      if (~isempty (r.message) || ~isempty (r.warning))
        fprintf (errors.fid, '%s,%s,%s\n', r.prefix, csvField (r.message), csvField (r.warning));
      end
    end
    done = done + numel (batch);
    elapsed = toc (started);
    perRecord = elapsed / done;
    if (elapsed - lastReport >= 5 && done < todo)
      fprintf (2, 'recordtable: %d of %d records, %s elapsed, about %s left\n', ...
               done, todo, duration (elapsed), duration (perRecord * (todo - done)));
      lastReport = elapsed;
    end
  end

  atomic_commit (table, errors);
  if (opts.sharded)
    what = sprintf ('shard %d of %d, %d of %d records', opts.shard(1), opts.shard(2), todo, total);
  else
    what = sprintf ('%d records', todo);
  end
  if (used > 1)
    how = sprintf (' on %d workers', used);
  else
    how = '';
  end
  if (warned > 0)
    failures = sprintf ('%d failed, %d warned', failed, warned);
  else
    failures = sprintf ('%d failed', failed);
  end
  fprintf ('recordtable: %s, %d written to %s, %s (listed in %s), %s%s.\n', ...
           what, todo - failed, outfile, failures, errors.name, duration (toc (started)), how);
end

% Refuses, before any work, an output that is no file name or whose writing
% (or its errors file's) would replace the list or a file the list names.
function refuseOutputs (outfile, errorsName, listfile, records)
  files = [records.files];
  lines = zeros (1, numel (files));
  at = cumsum ([1, cellfun('numel', {records.files})]);
  for i = 1:numel (records)
    lines(at(i):at(i + 1) - 1) = records(i).line;
  end
  role = @(j) roleOf (j, lines);
  check_outputs ('recordtable', {outfile, errorsName}, [{listfile}, files], role);
end

function text = roleOf (j, lines)
  if (j == 1)
    text = 'the list';
  else
    text = sprintf ('a record of the list (line %d)', lines(j - 1));
  end
end

% What identifies a run to the merge of its shards: the list's bytes and
% the options as they are written, each part labelled and the list's
% length given, so that no two runs share the text.
function text = runIdentity (listBytes, opts)
  numbers = @(x) strjoin (arrayfun (@(v) sprintf ('%.17g', v), x, 'UniformOutput', false), ',');
  text = [sprintf('recordtable run\nlist %d bytes\n', numel (listBytes)), listBytes, ...
          sprintf('\nperiods %s\ndamping %s\npercentiles %s\n', numbers (opts.periods), ...
                  numbers (opts.zetas), numbers (opts.percentiles))];
end

% The options, checked, with their defaults.
function opts = options (args)
  opts.periods = ngaperiods ();
  opts.zetas = 0.05;
  opts.percentiles = [50 100];
  opts.workers = [];
  opts.shard = [1 1];
  opts.sharded = false;
  if (mod (numel (args), 2) ~= 0)
    error ('recordtable: options come in pairs: a name, then its value.');
  end
  for i = 1:2:numel (args)
    name = args{i};
    value = args{i + 1};
    if (~ischar (name))
      error ('recordtable: option names must be text.');
    end
    isVector = isnumeric (value) && isreal (value) && ~isempty (value) ...
               && isvector (value) && all (isfinite (value(:)));
    switch (lower (name))
      case 'periods'
        if (~(isVector && all (value > 0)))
          error ('recordtable: Periods must be a vector of positive, finite periods.');
        end
        opts.periods = double (value(:).');
      case 'damping'
        if (~(isVector && all (value >= 0 & value < 1)))
          error ('recordtable: Damping must be a vector of damping ratios, each at least 0 and below 1.');
        end
        opts.zetas = double (value(:).') + 0;
      case 'percentiles'
        if (~(isVector && all (value >= 0 & value <= 100)))
          error ('recordtable: Percentiles must be a vector of values from 0 to 100.');
        end
        opts.percentiles = double (value(:).') + 0;
      case 'workers'
        if (~(isVector && isscalar (value) && value >= 1 && value == fix (value)))
          error ('recordtable: Workers must be a whole number, at least 1.');
        end
        opts.workers = double (value);
      case 'shard'
        if (~(isVector && numel (value) == 2 && all (value == fix (value)) ...
              && value(1) >= 1 && value(1) <= value(2)))
          error ('recordtable: Shard must be [k n], whole numbers with 1 <= k <= n.');
        end
        opts.shard = double (value(:).');
        opts.sharded = true;
      otherwise
        error ('recordtable: unknown option "%s" (Periods, Damping, Percentiles, Workers, Shard).', name);
    end
  end
  names = periodNames (opts.periods);
  if (numel (unique (names)) < numel (names))
    error ('recordtable: Periods repeat a period.');
  end
  % (-0 is 0 here: x + 0 turns -0 into 0 and leaves every other value.)
  if (numel (unique (opts.zetas)) < numel (opts.zetas))
    error ('recordtable: Damping repeats a damping ratio.');
  end
  if (numel (unique (opts.percentiles)) < numel (opts.percentiles))
    error ('recordtable: Percentiles repeat a percentile.');
  end
  if (isempty (opts.workers))
    if (parallelLoads ())
      opts.workers = nproc ();
    else
      opts.workers = 1;
    end
  elseif (opts.workers > 1 && ~parallelLoads ())
    error (['recordtable: Workers above 1 need Octave''s parallel package ' ...
            '(pkg install -forge parallel, or Debian''s octave-parallel).']);
  end
end

% Whether Octave's parallel package is there and loads (never in MATLAB).
function ok = parallelLoads ()
  ok = false;
  if (exist ('OCTAVE_VERSION', 'builtin') == 0)
    return;
  end
  try
    pkg ('load', 'parallel');
    ok = exist ('parcellfun') == 2;
  catch
    ok = false;
  end
end

% Column names of the periods: T0.010S as in the NGA-West2 flat files, with
% more decimals where three do not give the period back.
function names = periodNames (periods)
  names = cell (1, numel (periods));
  for j = 1:numel (periods)
    names{j} = ['T' decimals(periods(j), 3) 'S'];
  end
end

function text = headerRow (periods)
  text = ['record,component1,component2,damping,measure,PGA,' ...
          strjoin(periodNames (periods), ',')];
end

% The records of the list: for each, its line number, the names as given,
% the files they name (resolved from the list's folder) and what is wrong
% with the line, if anything; and the list's bytes, which identify it to
% the merge of shards.  The list is bytes: the patterns run on a copy whose
% bytes above 127 are a letter (never a blank, quote or comment mark), and
% the names are cut from the bytes themselves.  All lines are split at
% once: the words of the whole text, each given its line.
function [records, bytes] = readList (listfile, folder)
  fid = fopen (listfile, 'r');
  if (fid < 0)
    error ('recordtable: cannot open the list %s.', listfile);
  end
  bytes = reshape (fread (fid, Inf, 'uint8=>char'), 1, []);
  fclose (fid);
  text = bytes;
  % A byte-order mark, as editors on Windows write one, is not a name.
  if (numel (text) >= 3 && all (double (text(1:3)) == [239 187 191]))
    text = text(4:end);
  end
  plain = asciiCopy (text);
  n = numel (text);
  [breaks, breakEnds] = regexp (plain, '\r?\n|\r', 'start', 'end');
  starts = [1, breakEnds + 1];
  stops = [breaks - 1, n];
  nul = find (double (text) == 0, 1);
  if (~isempty (nul))
    error ('recordtable: %s, line %d: a NUL byte; a list is text (ASCII, UTF-8 or Latin-1), not UTF-16 or binary.', ...
           listfile, find (starts <= nul, 1, 'last'));
  end
  mark = zeros (1, n + 1);
  mark(starts) = 1;
  lineAt = cumsum (mark);                 % the line of each byte
  % A word is a quoted name (within its line) or a run of characters that
  % are neither blanks nor quotes; between words there must be blanks.
  [ws, we] = regexp (plain, '"[^"\r\n]*"|''[^''\r\n]*''|[^\s"'']+', 'start', 'end');
  lineOf = lineAt(ws);
  % An unquoted word that starts with # or % ends its line.
  ignored = false (1, n + 1);             % bytes after a comment mark
  kept = true (size (ws));
  for c = find (plain(ws) == '#' | plain(ws) == '%')
    if (kept(c))
      kept(lineOf == lineOf(c) & ws >= ws(c)) = false;
      ignored(ws(c):stops(lineOf(c))) = true;
    end
  end
  ws = ws(kept);
  we = we(kept);
  lineOf = lineOf(kept);
  % What is neither a word nor a blank (a lone quote) or words that touch
  % make their line's problem.
  cover = zeros (1, n + 1);
  cover(ws) = 1;
  cover(we + 1) = cover(we + 1) - 1;
  stray = ~isspace (plain) & ~cumsum (cover(1:n)) & ~ignored(1:n);
  bad = false (1, numel (starts));
  bad(lineAt(stray)) = true;
  touch = find (lineOf(2:end) == lineOf(1:end-1) & ws(2:end) == we(1:end-1) + 1);
  bad(lineOf(touch)) = true;
  % The words' bytes, quotes taken off.
  quoted = plain(ws) == '"' | plain(ws) == '''';
  edges = [ws + quoted; we + 1 - quoted];
  pieces = mat2cell (text, 1, diff ([1, edges(:).', n + 1]));
  words = pieces(2:2:end);
  % A name that is not absolute is taken relative to the list's folder.
  files = words;
  if (~isempty (folder) && ~isempty (ws))
    s0 = ws + quoted;
    first = plain(s0);
    second = plain(min (s0 + 1, n));
    third = plain(min (s0 + 2, n));
    letter = (first >= 'A' & first <= 'Z') | (first >= 'a' & first <= 'z');
    absolute = first == '/' | first == '\' | first == '~' ...
               | (letter & second == ':' & (third == '/' | third == '\') & s0 + 2 <= we - quoted);
    relative = find (~absolute);
    if (any (folder(end) == ['/' filesep]))
      prefix = {folder};
    else
      prefix = {[folder filesep]};
    end
    files(relative) = cellfun (@horzcat, repmat (prefix, size (relative)), words(relative), ...
                               'UniformOutput', false);
  end
  % The records: lines with a word or a problem, in order.
  count = accumarray (lineOf(:), 1, [numel(starts), 1]).';
  lines = find (count > 0 | bad);
  firstWord = cumsum ([1, count(1:end-1)]);
  records = struct ('line', num2cell (lines), 'names', {{}}, 'files', {{}}, 'problem', '');
  for r = 1:numel (lines)
    k = lines(r);
    at = firstWord(k):firstWord(k) + count(k) - 1;
    records(r).names = words(at);
    records(r).files = files(at);
    if (bad(k))
      problem = 'a quote is not closed, or a name runs into a quoted one';
    elseif (count(k) > 2)
      problem = sprintf (['the line names %d files; a record is one file (a single ' ...
                          'component) or two (the horizontal components)'], count(k));
    elseif (any (we(at) - ws(at) == 1 & quoted(at)))
      problem = 'a quoted name is empty';
    else
      problem = '';
    end
    records(r).problem = problem;
  end
end

% The text with every byte above 127 made 'x', for the patterns: those
% bytes are never blanks, quotes, commas or line ends, and the patterns
% then see no invalid UTF-8.
function plain = asciiCopy (text)
  plain = text;
  plain(double (text) > 127) = 'x';
end

% One record's rows of the table, or the message of what went wrong.
function r = computeRecord (record, folder, opts)
  names = record.names;
  second = '';
  if (numel (names) >= 2)
    second = names{2};
  end
  first = '';
  if (~isempty (names))
    first = names{1};
  end
  r.prefix = sprintf ('%d,%s,%s', record.line, csvField (first), csvField (second));
  r.rows = '';
  r.message = '';
  r.warnings = {};
  r.warning = '';
  try
    if (~isempty (record.problem))
      error ('recordtable:list', '%s', record.problem);
    end
    [p1, p2, dt, r.warnings, failure] = readWarned (record.files);
    r.warning = strjoin (r.warnings, '; ');
    if (~isempty (failure))
      rethrow (failure);
    end
    if (~isempty (p2) && numel (names) == 1)
      r.prefix = sprintf ('%d,%s,%s', record.line, csvField (first), csvField (first));
    end
    if (isempty (p2))
      S = oscpeaks (dt, opts.zetas, opts.periods, p1);
      pga = max (abs (p1));
      rows = cell (1, numel (opts.zetas));
      for i = 1:numel (opts.zetas)
        rows{i} = row (r.prefix, opts.zetas(i), 'PSA', pga, S(:, i));
      end
    else
      S = rotdpeaks (dt, opts.zetas, opts.periods, p1, p2, opts.percentiles);
      pga = rotatedPeak (p1, p2, opts.percentiles);
      np = numel (opts.percentiles);
      rows = cell (1, numel (opts.zetas) * np);
      for i = 1:numel (opts.zetas)
        for j = 1:np
          measure = ['RotD' decimals(opts.percentiles(j), 0)];
          rows{(i - 1) * np + j} = row (r.prefix, opts.zetas(i), measure, pga(j), S(:, i, j));
        end
      end
    end
    r.rows = [rows{:}];
  catch err
    r.message = oneLine (err.message);
    if (isempty (r.message))
      r.message = 'failed without a message';
    end
  end
end

% READCOMPONENTS with the warnings it raises captured: those of the readers
% (their text begins "readrecord:") are returned, one line each, for the
% errors file and standard error; any other goes to standard error as it
% came.  The backtrace is off meanwhile, so that each warning is its text.
% An error is returned too (failure, empty if none), after the warnings
% raised before it.
function [p1, p2, dt, warnings, failure] = readWarned (files)
  p1 = [];
  p2 = [];
  dt = [];
  failure = [];
  backtrace = warning ('query', 'backtrace');
  warning ('off', 'backtrace');
  restore = onCleanup (@() warning (backtrace.state, 'backtrace'));
  text = evalc ('try, [p1, p2, dt] = readComponents (files); catch failure, end');
  clear restore;
  warnings = {};
  other = '';
  ends = find (text == sprintf ('\n'));
  starts = [1, ends + 1];
  stops = [ends - 1, numel(text)];
  for i = 1:numel (starts)
    line = text(starts(i):stops(i));
    if (isempty (line) && i == numel (starts))
      break;
    end
    head = regexp (asciiCopy (line), '^warning: ', 'end', 'once', 'ignorecase');
    if (~isempty (head) && strncmp (line(head + 1:end), 'readrecord:', 11))
      warnings{end + 1} = oneLine (line(head + 1:end));
    elseif (isempty (head) && ~isempty (warnings) && ~isempty (regexp (asciiCopy (line), '^\s', 'once')))
      warnings{end} = oneLine ([warnings{end} ' ' line]);
    else
      other = [other, line, sprintf('\n')];
    end
  end
  if (~isempty (other))
    fprintf (2, '%s', other);
  end
end

% A message on one line: each line break, with the blanks around it, one
% blank.
function text = oneLine (text)
  [first, last] = regexp (asciiCopy (text), '\s*[\r\n]+\s*', 'start', 'end');
  for i = numel (first):-1:1
    text = [text(1:first(i) - 1), ' ', text(last(i) + 1:end)];
  end
  text = strtrim (text);
end

% (x + 0 is x, except that -0 becomes 0: no value is written as -0.)
function text = row (prefix, zeta, measure, pga, spectrum)
  text = [prefix, sprintf(',%.17g,', zeta + 0), measure, ...
          sprintf(',%.17g', [pga; spectrum(:)] + 0), sprintf('\n')];
end

% The components of a record: two files, or one file with two horizontal
% channels (a pair), or one file with one component (p2 empty).
function [p1, p2, dt] = readComponents (files)
  p2 = [];
  if (numel (files) == 2)
    [p1, dt] = readrecord (files{1});
    [p2, dt2] = readrecord (files{2});
    sameCheck (dt, dt2, numel (p1), numel (p2));
    return;
  end
  file = files{1};
  try
    [p1, dt] = readrecord (file);
  catch err
    % A file of several channels (COSMOS, CSMIP, GeoNet, CWA): READRECORD
    % asks for one by its 'Channel' option, and names the horizontal ones
    % in info.horizontal; those two make the pair.
    if (~strcmp (err.identifier, 'readrecord:channel'))
      rethrow (err);
    end
    [~, ~, info] = readrecord (file, 'Channel', 1);
    if (numel (info.horizontal) ~= 2)
      error ('recordtable:channels', ['%s holds %d acceleration channels (%s), %d of them ' ...
             'horizontal: a record is one component or two horizontal ones'], ...
             file, numel (info.channels), strjoin (info.channels, ', '), numel (info.horizontal));
    end
    [p1, dt] = readrecord (file, 'Channel', info.horizontal(1));
    [p2, dt2] = readrecord (file, 'Channel', info.horizontal(2));
    sameCheck (dt, dt2, numel (p1), numel (p2));
  end
end

% Components of one record share their step (to a billionth, as steps taken
% from time columns may differ in the last bits; the first's is used) and
% their length.
function sameCheck (dt1, dt2, n1, n2)
  if (abs (dt1 - dt2) > 1e-9 * dt1)
    error ('recordtable:pair', 'the components have different steps (%.10g and %.10g)', dt1, dt2);
  end
  if (n1 ~= n2)
    error ('recordtable:pair', 'the components have different lengths (%d and %d samples)', n1, n2);
  end
end


% The RotD percentiles of the peak absolute sample: for each angle
% theta_k = (k*pi)/180, k = 0..179, the peak of |p1*cos(theta_k) +
% p2*sin(theta_k)| over the samples; the 180 peaks sorted; percentile nn
% interpolated linearly at position nn/100*180 + 0.5 (positions outside
% 1..180 take the end values), as ROTDPEAKS does for the oscillators.
function values = rotatedPeak (p1, p2, percentiles)
  peaks = zeros (1, 180);
  for k = 0:179
    theta = (k * pi) / 180;
    peaks(k + 1) = max (abs (p1 * cos (theta) + p2 * sin (theta)));
  end
  peaks = sort (peaks);
  values = zeros (size (percentiles));
  for j = 1:numel (percentiles)
    pos = percentiles(j) / 100 * 180 + 0.5;
    if (pos <= 1)
      values(j) = peaks(1);
    elseif (pos >= 180)
      values(j) = peaks(180);
    else
      lo = floor (pos);
      f = pos - lo;
      if (f == 0)
        values(j) = peaks(lo);
      else
        values(j) = (1 - f) * peaks(lo) + f * peaks(lo + 1);
      end
    end
  end
end

% x with the fewest decimals, at least least, that read back as x (with
% 17 significant digits where no count of decimals does).
function text = decimals (x, least)
  text = sprintf ('%.17g', x);
  for d = least:17
    s = sprintf (sprintf ('%%.%df', d), x);
    if (str2double (s) == x)
      text = s;
      return;
    end
  end
end

% A field as CSV writes it: quoted, with its quotes doubled, when it holds
% a comma, a quote or a line break, or starts or ends with a blank.
function text = csvField (text)
  if (~isempty (regexp (asciiCopy (text), '[,"\r\n]|^\s|\s$', 'once')))
    text = ['"' strrep(text, '"', '""') '"'];
  end
end

function text = duration (seconds)
  s = round (seconds);
  text = sprintf ('%d:%02d:%02d', floor (s / 3600), mod (floor (s / 60), 60), mod (s, 60));
end

%!test
%! ## Three single components and a missing file, in one run and in two
%! ## merged shards: the same bytes, each row oscpeaks on its record.
%! d = tempname ();
%! mkdir (d);
%! t = (0:299) * 0.01;
%! for k = 1:3
%!   fid = fopen (fullfile (d, sprintf ("r%d.txt", k)), "w");
%!   fprintf (fid, "%.2f %.17g\n", [t; sin(2 * pi * k * t) .* exp(-t)]);
%!   fclose (fid);
%! endfor
%! fid = fopen (fullfile (d, "list.txt"), "w");
%! fprintf (fid, "r1.txt\n# a comment\nr2.txt\nmissing.txt\nr3.txt\n");
%! fclose (fid);
%! list = fullfile (d, "list.txt");
%! out = fullfile (d, "t.csv");
%! o = {"Periods", [0.1 1], "Damping", [0.02 0.05], "Workers", 1};
%! evalc ("failed = recordtable (list, out, o{:});");
%! assert (failed, 1);
%! for k = 1:2
%!   evalc ("recordtable (list, fullfile (d, sprintf ('s%d.csv', k)), 'Shard', [k 2], o{:});");
%! endfor
%! evalc ("recordtable_merge (fullfile (d, 'm.csv'), fullfile (d, 's2.csv'), fullfile (d, 's1.csv'));");
%! for suffix = {"", ".errors.csv"}
%!   assert (fileread ([out suffix{1}]), fileread (fullfile (d, ["m.csv" suffix{1}])));
%! endfor
%! lines = strsplit (fileread (out), "\n");
%! assert (lines{1}, "record,component1,component2,damping,measure,PGA,T0.100S,T1.000S");
%! assert (! isempty (regexp (fileread ([out ".errors.csv"]), "\n4,missing.txt,,[^\n]*cannot open")));
%! [p, dt] = readrecord (fullfile (d, "r3.txt"));
%! S = oscpeaks (dt, [0.02 0.05], [0.1 1], p);
%! assert (str2double (strsplit (lines{7}, ",", "collapsedelimiters", false)(6:end)), [max(abs (p)), S(:, 2).']);
%! assert (strncmp (lines{7}, "5,r3.txt,,0.050000000000000003,PSA,", 35));
%! confirm_recursive_rmdir (false, "local");
%! rmdir (d, "s");
