%SCALERECORDS  Scale a record set to a target spectrum and check the suite.
%
%   result = scalerecords (tablefile, target)
%   result = scalerecords (tablefile, target, Name, Value, ...)
%
%   Reads a table of spectra that RECORDTABLE wrote, finds for each record
%   the factor that brings its spectrum closest to the target over a
%   period range, ranks the records by how close they come, keeps the best,
%   and checks that the mean of the kept records' scaled spectra does not
%   fall below a fraction of the target anywhere in the range, raising them
%   all by one common factor where it does.  Writes the outcome, one row
%   per record of the table, to a CSV file, and returns it as a struct.
%   Prints a one-line summary.
%
%   target is a struct with fields periods and psa (as DESIGNTARGET
%   returns it), or a two-column matrix [T Sa]: periods in seconds and
%   pseudo-accelerations in g.  Its pseudo-accelerations must be positive;
%   points at T = 0 are left out.  Between its points the target is taken
%   linearly in log T and log Sa.
%
%   The table: a CSV file whose header row names its columns, as
%   RECORDTABLE writes it (or a shard of one, whose first line names the
%   shard).  Its columns are found by name, in any order, and those read
%   are
%     record, component1, component2   the record's number and file names
%     damping, measure                 which spectrum each row holds
%     T0.010S, ...                     one column per period (T, the period
%                                      in seconds, then S)
%     units                            the table's acceleration unit, one
%                                      for every row: g, cm/s^2 or m/s^2
%   and every other column (PGA, PGV, stations, channels, start times, dt,
%   npts, ...) is passed over.  A table in cm/s^2 has its spectra divided
%   by 980.665, one in m/s^2 by 9.80665 (g = 9.80665 m/s^2), to be matched
%   to the target in g; a factor is a ratio and the same in any unit (to
%   the last digits, which the division rounds).  A table without a units
%   column (as RECORDTABLE wrote before it had one) is taken as it is, in
%   g: one of records in another unit (cm/s^2 for K-NET) then needs a
%   target in that unit.  An empty field, or one that is no number, is a
%   missing entry.  Lines may end with CR LF, and a byte order mark
%   before the header is skipped.
%
%   Options:
%     'Measure'   the table's rows to scale: 'RotD100' (default, as
%                 maximum-direction scaling asks), 'RotD50', 'PSA' (single
%                 components) or any other measure the table holds
%     'Damping'   the damping ratio of those rows (default 0.05)
%     'Range'     [Tlo Thi], the periods in seconds over which records are
%                 matched and checked, ends included (default: from the
%                 target's shortest to its longest period)
%     'Weights'   one weight per table period in the range (or per table
%                 period, of which those in the range are used), or a
%                 function handle giving them from a row of periods, as
%                 @(T) 1 ./ T does; not negative (default: all equal)
%     'Limits'    [fmin fmax], the bounds of each record's factor
%                 (default [0.25 4]; fmax may be Inf)
%     'Count'     how many records to keep, the best ranked (default: all
%                 that can be scaled)
%     'Floor'     the fraction of the target that the suite's mean may
%                 not fall below in the range (default 0.9)
%     'Output'    the CSV file to write (default: tablefile with
%                 '.scaled.csv' appended)
%     'Plot'      a PNG file to draw the suite in (default: none)
%
%   For each record, over the n table periods T_j in the range, with
%   weights w_j, the record's spectrum Sa_j (in g) and the target t_j:
%     ln f = sum (w_j * (ln t_j - ln Sa_j)) / sum (w_j)
%   the factor minimising the weighted mean square error of
%   ln (f*Sa_j) - ln t_j, then clamped to the limits; its error is that
%   weighted mean square at the clamped factor:
%     mse = sum (w_j * (ln f + ln Sa_j - ln t_j)^2) / sum (w_j)
%   Records are ranked by mse, rank 1 the smallest (ties in table order),
%   and the best Count kept.  If the arithmetic mean m_j of the kept
%   records' scaled spectra f*Sa_j falls below Floor*t_j at any period of
%   the range, the suite factor is max_j (Floor*t_j / m_j), which raises
%   the mean just onto the floor there; otherwise it is 1.  A kept record
%   is applied factor*suite_factor, which may exceed the limits.
%
%   A record is not scaled, and gets a reason, when the table has no row of
%   it with the measure and damping asked for, or when its spectrum has an
%   entry in the range that is missing, not a number or not positive (the
%   reason quotes that entry as the table gives it, in its unit).  An
%   error, with nothing written: a table that is no RECORDTABLE table (a
%   column of the five named above missing, or every period column; a
%   column named twice; a period given twice; a row of another length than
%   the header), a unit other than g, cm/s^2 and m/s^2 or two units in one
%   table, no row of the measure and damping asked for, no table period in
%   the range, a target that does not cover a table period in the range,
%   or no record that can be scaled.  Count above the number of records
%   that can be scaled keeps them all, with a warning (id
%   scalerecords:count).
%
%   The CSV file (comma-separated, a header row first, rows in the
%   table's order of records) has the columns
%     record, component1, component2   as in the table
%     factor         the record's own factor (clamped to the limits)
%     mse            its error at that factor
%     rank           1 for the smallest error
%     kept           1 for the records kept, 0 for the others
%     suite_factor   the common factor, the same on every row
%     reason         why a record was not scaled (empty for the others)
%   factor, mse and rank are empty for a record not scaled.  Numbers are
%   written with 17 significant digits.  The file is written under a
%   temporary name in its folder and renamed once complete.
%
%   result holds the same fields, one element per record as columns
%   (record, factor, mse, rank: doubles, NaN where empty; kept: logical;
%   component1, component2, reason: cell arrays of text), suite_factor as
%   a scalar, and also
%     periods      the table's periods in the range (a row)
%     target       the target at them
%     weights      the weights used, summing to 1
%     suite_mean   the mean of the kept records' spectra scaled by
%                  factor*suite_factor at them
%     output       the CSV file's name
%     units        the table's unit ('g' where it has no units column);
%                  target and suite_mean are in g whatever it is
%
%   The picture ('Plot'): the target, each kept record's spectrum scaled by
%   factor*suite_factor (thin, grey), their mean (bold), the floor over the
%   range and the range shaded, on logarithmic axes, in g (the axis says
%   so where the table was in another unit).  It is drawn with
%   gnuplot in Octave (no display needed) and with the host's own graphics
%   in MATLAB, 900 by 600 pixels.
%
%   Example:
%     recordtable ('records.txt', 'spectra.csv');
%     target = designtarget ('ASCE7', 'SDS', 1.0, 'SD1', 0.6, 'TL', 8);
%     r = scalerecords ('spectra.csv', target, 'Range', [0.2 3], ...
%                       'Count', 11, 'Plot', 'suite.png');
%     applied = r.factor(r.kept) * r.suite_factor;
%
%   See also OSCSTEP, OSCPEAKS, RESPONSEPEAKS, ROTDPEAKS, MOTIONMEASURES,
%   NGAPERIODS, READRECORD, RECORDTABLE, RECORDTABLE_MERGE,
%   DESIGNTARGET.

function result = scalerecords (tablefile, target, varargin)
  if (nargin < 2 || ~ischar (tablefile))
    error ('scalerecords: give the table file (a name), then the target spectrum.');
  end
  [Tt, St] = targetPoints (target);
  opts = options (varargin, Tt, tablefile);
  table = readTable (tablefile);

  inRange = table.periods >= opts.range(1) & table.periods <= opts.range(2);
  if (~any (inRange))
    error ('scalerecords: no period of the table lies in the range %g s to %g s (the table''s run from %g s to %g s).', ...
           opts.range(1), opts.range(2), min (table.periods), max (table.periods));
  end
  periods = table.periods(inRange);
  [goal, outside] = loglog_interp (Tt, St, periods);
  if (any (outside))
    error (['scalerecords: the target does not cover %g s, a period of the table in the range ' ...
            '(the target runs from %g s to %g s): give a wider target or a narrower Range.'], ...
           periods(find (outside, 1)), Tt(1), Tt(end));
  end
  w = weightsOf (opts.weights, table.periods, inRange);
  names = table.names(inRange);

  % The rows of the measure and damping asked for.
  chosen = strcmpi (table.measure, opts.measure) & abs (table.damping - opts.damping) <= 1e-9;
  if (~any (chosen))
    error ('scalerecords: %s holds no %s row at damping %g (it holds %s).', ...
           tablefile, opts.measure, opts.damping, heldRows (table));
  end

  n = numel (table.records);
  factor = NaN (n, 1);
  mse = NaN (n, 1);
  reason = repmat ({''}, n, 1);
  spectra = NaN (n, numel (table.periods));
  for i = 1:n
    row = find (chosen & table.row2record == i, 1);
    if (isempty (row))
      reason{i} = sprintf ('no %s row at damping %g', opts.measure, opts.damping);
      continue;
    end
    % In g; a reason gives the entry as the table has it.
    given = table.values(row, :);
    Sa = given / table.toG;
    spectra(i, :) = Sa;
    inside = Sa(inRange);
    bad = find (~isfinite (inside) | inside <= 0);
    if (~isempty (bad))
      reason{i} = badEntries (given(inRange), bad, names);
      continue;
    end
    x = log (goal) - log (inside);
    f = exp (sum (w .* x));
    f = min (max (f, opts.limits(1)), opts.limits(2));
    r = log (f) - x;
    factor(i) = f;
    mse(i) = sum (w .* r .* r);
  end
  scaled = find (~isnan (factor));
  if (isempty (scaled))
    error ('scalerecords: none of the %d records of %s can be scaled (%s).', n, tablefile, ...
           firstReasons (table.records, reason));
  end

  [~, order] = sort (mse(scaled));
  rank = NaN (n, 1);
  rank(scaled(order)) = 1:numel (scaled);
  count = opts.count;
  if (count > numel (scaled))
    if (isfinite (count))
      warning ('scalerecords:count', 'Count is %d but only %d of the %d records can be scaled: all %d are kept.', ...
               count, numel (scaled), n, numel (scaled));
    end
    count = numel (scaled);
  end
  kept = rank <= count;

  keptScaled = spectra(kept, inRange) .* repmat (factor(kept), 1, numel (periods));
  suiteMean = mean (keptScaled, 1);
  suite = max ([1, opts.floor * goal ./ suiteMean]);

  result.record = [table.records.number].';
  result.component1 = {table.records.component1}.';
  result.component2 = {table.records.component2}.';
  result.factor = factor;
  result.mse = mse;
  result.rank = rank;
  result.kept = kept;
  result.suite_factor = suite;
  result.reason = reason;
  result.periods = periods;
  result.target = goal;
  result.weights = w;
  result.suite_mean = suiteMean * suite;
  result.output = opts.output;
  result.units = table.units;

  writeResult (result);
  if (~isempty (opts.plot))
    picture.png = opts.plot;
    picture.target = [Tt; St];
    picture.description = description (target);
    picture.periods = table.periods;
    picture.spectra = spectra(kept, :) .* repmat (factor(kept) * suite, 1, numel (table.periods));
    picture.range = opts.range;
    picture.floor = opts.floor;
    picture.measure = table.measure{find (chosen, 1)};
    picture.damping = opts.damping;
    picture.suite = suite;
    picture.units = table.units;
    suite_picture (picture);
  end
  fprintf ('scalerecords: %d of %d records scaled, %d kept, suite factor %.4g; written to %s.\n', ...
           numel (scaled), n, count, suite, opts.output);
end

% The target's points with positive periods, in increasing order.
function [T, Sa] = targetPoints (target)
  if (isstruct (target) && isscalar (target) && isfield (target, 'periods') && isfield (target, 'psa'))
    T = target.periods;
    Sa = target.psa;
  elseif (isnumeric (target) && ndims (target) == 2 && size (target, 2) == 2)
    T = target(:, 1);
    Sa = target(:, 2);
  else
    error ('scalerecords: the target must be a spectrum of DESIGNTARGET (fields periods and psa) or a two-column matrix [T Sa].');
  end
  if (~(isnumeric (T) && isnumeric (Sa) && isreal (T) && isreal (Sa) && numel (T) == numel (Sa)))
    error ('scalerecords: the target''s periods and pseudo-accelerations must be real and of one length.');
  end
  T = double (T(:).');
  Sa = double (Sa(:).');
  if (~all (isfinite (T) & T >= 0))
    error ('scalerecords: the target''s periods must be finite and not negative.');
  end
  Sa = Sa(T > 0);
  T = T(T > 0);
  if (isempty (T))
    error ('scalerecords: the target has no point at a positive period.');
  end
  if (~all (isfinite (Sa) & Sa > 0))
    error ('scalerecords: the target''s pseudo-accelerations must be positive and finite (records are matched in log Sa).');
  end
  [T, order] = sort (T);
  Sa = Sa(order);
  if (any (diff (T) == 0))
    error ('scalerecords: the target gives a period twice.');
  end
end

function text = description (target)
  text = 'Target spectrum';
  if (isstruct (target) && isfield (target, 'description') && ischar (target.description))
    text = target.description;
  end
end

% The options, checked, with their defaults.
function opts = options (args, Tt, tablefile)
  opts.measure = 'RotD100';
  opts.damping = 0.05;
  opts.range = [Tt(1) Tt(end)];
  opts.weights = [];
  opts.limits = [0.25 4];
  opts.count = Inf;
  opts.floor = 0.9;
  opts.output = [tablefile '.scaled.csv'];
  opts.plot = '';
  if (mod (numel (args), 2) ~= 0)
    error ('scalerecords: options come in pairs: a name, then its value.');
  end
  for i = 1:2:numel (args)
    name = args{i};
    value = args{i + 1};
    if (~ischar (name))
      error ('scalerecords: option names must be text.');
    end
    isNumber = isnumeric (value) && isreal (value) && ~isempty (value) && ~any (isnan (value(:)));
    switch (lower (name))
      case 'measure'
        if (~(ischar (value) && ~isempty (value)))
          error ('scalerecords: Measure must be the name of a measure, such as ''RotD100''.');
        end
        opts.measure = value;
      case 'damping'
        if (~(isNumber && isscalar (value) && value >= 0 && value < 1))
          error ('scalerecords: Damping must be a damping ratio, at least 0 and below 1.');
        end
        opts.damping = double (value);
      case 'range'
        if (~(isNumber && numel (value) == 2 && all (isfinite (value)) && value(1) > 0 ...
              && value(1) <= value(2)))
          error ('scalerecords: Range must be [Tlo Thi], periods with 0 < Tlo <= Thi.');
        end
        opts.range = double (value(:).');
      case 'weights'
        if (~(isa (value, 'function_handle') ...
              || (isNumber && isvector (value) && all (isfinite (value)) && all (value >= 0))))
          error ('scalerecords: Weights must be a vector of weights, none negative, or a function handle.');
        end
        opts.weights = value;
      case 'limits'
        if (~(isNumber && numel (value) == 2 && isfinite (value(1)) && value(1) >= 0 ...
              && value(1) <= value(2) && value(2) > 0))
          error ('scalerecords: Limits must be [fmin fmax] with 0 <= fmin <= fmax and fmax > 0.');
        end
        opts.limits = double (value(:).');
      case 'count'
        if (~(isNumber && isscalar (value) && value >= 1 && value == fix (value)))
          error ('scalerecords: Count must be a whole number, at least 1.');
        end
        opts.count = double (value);
      case 'floor'
        if (~(isNumber && isscalar (value) && isfinite (value) && value >= 0))
          error ('scalerecords: Floor must be a fraction of the target, at least 0.');
        end
        opts.floor = double (value);
      case 'output'
        if (~(ischar (value) && ~isempty (value)))
          error ('scalerecords: Output must be a file name.');
        end
        opts.output = value;
      case 'plot'
        if (~(ischar (value) && ~isempty (value)))
          error ('scalerecords: Plot must be the name of a PNG file.');
        end
        opts.plot = value;
      otherwise
        error ('scalerecords: unknown option "%s" (Measure, Damping, Range, Weights, Limits, Count, Floor, Output, Plot).', name);
    end
  end
end

% The weights of the periods in the range, normalised to sum to 1.
function w = weightsOf (weights, periods, inRange)
  n = nnz (inRange);
  if (isempty (weights))
    w = ones (1, n);
  elseif (isa (weights, 'function_handle'))
    w = weights (periods(inRange));
    if (~(isnumeric (w) && isreal (w) && numel (w) == n && all (isfinite (w(:))) && all (w(:) >= 0)))
      error ('scalerecords: the Weights function must give %d weights, none negative, for the %d periods of the range.', n, n);
    end
  elseif (numel (weights) == n)
    w = weights;
  elseif (numel (weights) == numel (periods))
    w = weights(inRange);
  else
    error ('scalerecords: Weights holds %d weights; the range holds %d of the table''s %d periods.', ...
           numel (weights), n, numel (periods));
  end
  w = double (w(:).');
  if (sum (w) <= 0)
    error ('scalerecords: the weights of the periods in the range are all 0.');
  end
  w = w / sum (w);
end

% Why a record's spectrum cannot be matched: its first bad entry, and how
% many more there are.
function text = badEntries (values, bad, names)
  v = values(bad(1));
  if (isnan (v))
    text = sprintf ('%s is missing', names{bad(1)});
  elseif (isinf (v))
    text = sprintf ('%s is not finite (%g)', names{bad(1)}, v);
  else
    text = sprintf ('%s is not positive (%g)', names{bad(1)}, v);
  end
  if (numel (bad) == 2)
    text = [text ' and 1 more entry of the range'];
  elseif (numel (bad) > 2)
    text = sprintf ('%s and %d more entries of the range', text, numel (bad) - 1);
  end
end

function text = firstReasons (records, reason)
  parts = cell (1, min (3, numel (reason)));
  for i = 1:numel (parts)
    parts{i} = sprintf ('record %g: %s', records(i).number, reason{i});
  end
  text = strjoin (parts, '; ');
  if (numel (reason) > numel (parts))
    text = [text '; ...'];
  end
end

% What measures and dampings a table holds, for a message.
function text = heldRows (table)
  keys = cell (1, numel (table.measure));
  for k = 1:numel (keys)
    keys{k} = sprintf ('%s at %g', table.measure{k}, table.damping(k));
  end
  keys = unique (keys);
  if (isempty (keys))
    text = 'no rows';
  else
    text = strjoin (keys, ', ');
  end
end

% A table of RECORDTABLE, in its present layout or its earlier one (record,
% component1, component2, damping, measure, PGA and the periods, no unit):
% its periods and their column names, its unit and what divides its
% spectra into g, its records (in order of first appearance, with their
% names) and its rows (measure, damping, spectrum in the table's unit, and
% the record each belongs to).  Columns are found by their names; the
% others are read past.
function table = readTable (file)
  fid = fopen (file, 'r');
  if (fid < 0)
    error ('scalerecords: cannot open the table %s.', file);
  end
  text = fread (fid, Inf, 'uint8=>char').';
  fclose (fid);
  % A spreadsheet's "CSV UTF-8" begins with a byte order mark.
  if (numel (text) >= 3 && isequal (double (text(1:3)), [239 187 191]))
    text(1:3) = [];
  end
  % Names are bytes (RECORDTABLE keeps a list's Latin-1 or UTF-8 names
  % byte for byte). Octave's regexp reads its chars as UTF-8 only: there
  % they are read as Latin-1, every byte a letter of its own, and turned
  % back into their bytes below; MATLAB's chars are those bytes already.
  bytes = exist ('OCTAVE_VERSION', 'builtin') ~= 0 && any (text > 127);
  if (bytes)
    text = native2unicode (uint8 (text), 'ISO-8859-1');
  end
  lines = regexp (text, '\r?\n', 'split');
  if (~isempty (lines) && isempty (lines{end}))
    lines(end) = [];
  end
  first = 1;
  % A shard of RECORDTABLE begins with one line naming it.
  if (~isempty (lines) && strncmp (lines{1}, '# recordtable shard', 19))
    first = 2;
  end
  if (numel (lines) < first)
    header = {};
  else
    header = csvFields (lines{first});
  end
  col = columnsOf (header, file);
  table.names = header(col.periods);
  table.periods = col.values;
  width = numel (header);
  rows = lines(first + 1:end);
  nr = numel (rows);
  if (nr == 0)
    % A header alone: no rows of any measure, which the caller refuses.
    table.damping = zeros (1, 0);
    table.measure = cell (1, 0);
    table.values = zeros (0, numel (col.periods));
    [table.units, table.toG] = unitOf (0, [], file, first);
    table.row2record = zeros (1, 0);
    table.records = struct ('number', {}, 'component1', {}, 'component2', {});
    return;
  end
  % The fields up to the last one read as text (the names quoted where
  % they hold a comma or a quote), those read captured, by one regexp over
  % the cell of rows; then the numbers after them, of all rows at once:
  % one pass over the whole table rather than one per row and field.
  % Each row gets a comma at its end, so that what follows the leading
  % fields is whole fields, each ending with a comma.
  field = '"(?:[^"]|"")*"|[^,"]*';
  pattern = repmat ({['(?:' field '),']}, 1, col.lead);
  pattern(col.text) = {['(' field '),']};
  parts = regexp (strcat (rows, ','), ['^' pattern{:} '(.*)$'], 'tokens', 'once');
  for k = find (cellfun ('isempty', parts))
    error ('scalerecords: %s, line %d: %d fields where the header has %d.', ...
           file, first + k, numel (csvFields (rows{k})), width);
  end
  nt = numel (col.text);
  parts = reshape ([parts{:}], nt + 1, nr);
  rest = parts(end, :);
  % A quote after the leading fields (a text column of another tool, past
  % the periods) is read field by field; the rest count their commas.
  quoted = find (~cellfun ('isempty', strfind (rest, '"')));
  counts = col.lead + cellfun ('length', strfind (rest, ','));
  for k = quoted
    counts(k) = col.lead + numel (csvFields (rest{k}(1:end - 1)));
  end
  k = find (counts ~= width, 1);
  if (~isempty (k))
    error ('scalerecords: %s, line %d: %d fields where the header has %d.', file, first + k, counts(k), width);
  end
  ntail = width - col.lead;
  tail = NaN (nr, ntail);
  plain = setdiff (1:nr, quoted);
  if (ntail > 0 && ~isempty (plain))
    joined = [rest{plain}];
    tail(plain, :) = reshape (numbersOf (joined(1:end - 1), numel (plain) * ntail), ntail, numel (plain)).';
  end
  for k = quoted
    tail(k, :) = str2double (csvFields (rest{k}(1:end - 1)));
  end
  for j = 1:nt
    for k = find (strncmp (parts(j, :), '"', 1))
      parts{j, k} = strrep (parts{j, k}(2:end - 1), '""', '"');
    end
  end
  textOf = @(c) parts(col.text == c, :);
  numbers = str2double (textOf (col.record));
  k = find (isnan (numbers), 1);
  if (~isempty (k))
    error ('scalerecords: %s, line %d: the record number "%s" is no number.', file, first + k, parts{col.text == col.record, k});
  end
  table.damping = str2double (textOf (col.damping));
  table.measure = textOf (col.measure);
  table.values = NaN (nr, numel (col.periods));
  inTail = col.periods > col.lead;
  table.values(:, inTail) = tail(:, col.periods(inTail) - col.lead);
  for j = find (~inTail)
    table.values(:, j) = str2double (textOf (col.periods(j))).';
  end
  [table.units, table.toG] = unitOf (col.units, textOf, file, first);
  % The records in the order they first appear.
  [~, firstRow, which] = unique (numbers, 'first');
  [~, order] = sort (firstRow);
  position(order) = 1:numel (order);
  table.row2record = position(which(:).');
  firsts = firstRow(order);
  names1 = textOf (col.component1);
  names2 = textOf (col.component2);
  table.records = struct ('number', num2cell (numbers(firsts)), 'component1', names1(firsts), ...
                          'component2', names2(firsts));
  if (bytes)
    for i = 1:numel (table.records)
      table.records(i).component1 = char (unicode2native (table.records(i).component1, 'ISO-8859-1'));
      table.records(i).component2 = char (unicode2native (table.records(i).component2, 'ISO-8859-1'));
    end
  end
end

% Where the columns that scalerecords reads are in a table's header, by
% name: col.record, .component1, .component2, .damping, .measure and
% .units (0 if absent), the period columns T...S (col.periods) and their
% periods (col.values), col.lead the last column read as text and
% col.text those of the columns up to it that are read.
function col = columnsOf (header, file)
  required = {'record', 'component1', 'component2', 'damping', 'measure'};
  tokens = regexp (header, '^T([0-9]+(?:[.][0-9]*)?|[.][0-9]+)S$', 'tokens', 'once');
  col.periods = find (~cellfun ('isempty', tokens));
  col.values = cellfun (@(t) str2double (t{1}), tokens(col.periods));
  missing = required(~ismember (required, header));
  lacks = {};
  if (numel (missing) == 1)
    lacks{1} = ['column ' missing{1}];
  elseif (~isempty (missing))
    lacks{1} = sprintf ('columns %s and %s', strjoin (missing(1:end - 1), ', '), missing{end});
  end
  if (isempty (col.periods))
    lacks{end + 1} = 'period column T...S';
  end
  if (~isempty (lacks))
    error (['scalerecords: %s is not a table of RECORDTABLE (its header has no %s; a table needs the ' ...
            'columns record, component1, component2, damping, measure and one T...S per period, ' ...
            'such as T0.010S, and may give units).'], file, strjoin (lacks, ' and no '));
  end
  for name = [required, {'units'}]
    n = sum (strcmp (header, name{1}));
    if (n > 1)
      error ('scalerecords: %s has %d columns named %s.', file, n, name{1});
    end
  end
  [sorted, order] = sort (col.values);
  k = find (diff (sorted) == 0, 1);
  if (~isempty (k))
    error ('scalerecords: %s gives the period %g s twice (columns %s and %s).', file, sorted(k), ...
           header{col.periods(order(k))}, header{col.periods(order(k + 1))});
  end
  for name = required
    col.(name{1}) = find (strcmp (header, name{1}));
  end
  col.units = find (strcmp (header, 'units'));
  if (isempty (col.units))
    col.units = 0;
  end
  named = [col.record, col.component1, col.component2, col.damping, col.measure, col.units];
  col.lead = max (named);
  col.text = unique ([named(named > 0), col.periods(col.periods <= col.lead)]);
end

% The table's acceleration unit and the number its spectra are divided by
% to be in g (g = 9.80665 m/s^2): one unit for the whole table, g where it
% has no units column.
function [units, toG] = unitOf (column, textOf, file, first)
  units = 'g';
  toG = 1;
  if (column == 0)
    return;
  end
  given = textOf (column);
  known = {'g', 'cm/s^2', 'm/s^2'};
  k = find (~ismember (given, known), 1);
  if (~isempty (k))
    error ('scalerecords: %s, line %d: the unit "%s" is none of g, cm/s^2 and m/s^2.', file, first + k, given{k});
  end
  k = find (~strcmp (given, given{1}), 1);
  if (~isempty (k))
    error ('scalerecords: %s, line %d: the unit %s where line %d has %s (a table has one unit).', ...
           file, first + k, given{k}, first + 1, given{1});
  end
  if (~isempty (given))
    units = given{1};
    factors = [1, 980.665, 9.80665];
    toG = factors(strcmp (known, units));
  end
end

% The count numbers of text, fields separated by commas, NaN for a field
% that is empty or no number.  Where every field is a plain decimal
% number, NaN or Inf (as RECORDTABLE writes them), one sscanf reads them
% all; otherwise str2double reads each field.
function values = numbersOf (text, count)
  decimal = '([-+]?([0-9]+[.]?[0-9]*|[.][0-9]+)([eE][-+]?[0-9]+)?|NaN|[-+]?Inf)';
  plain = isempty (regexp (text, ['(^|,)(?!' decimal '(,|$))'], 'once'));
  if (plain)
    values = sscanf (strrep (text, ',', ' '), '%f');
  end
  if (~plain || numel (values) ~= count)
    values = str2double (regexp (text, ',', 'split'));
  end
  values = values(:);
end

% The fields of one CSV line, quotes removed.
function fields = csvFields (line)
  if (~any (line == '"'))
    fields = regexp (line, ',', 'split');
    return;
  end
  tokens = regexp (line, '(?:^|,)("(?:[^"]|"")*"|[^,]*)', 'tokens');
  fields = cell (1, numel (tokens));
  for i = 1:numel (tokens)
    f = tokens{i}{1};
    if (~isempty (f) && f(1) == '"')
      f = strrep (f(2:end - 1), '""', '"');
    end
    fields{i} = f;
  end
end

% A field as CSV writes it: quoted, with its quotes doubled, when it holds
% a comma, a quote or a line break, or starts or ends with a blank.
function text = csvField (text)
  % Looked at as ASCII: a byte above 127 (a name's Latin-1 or UTF-8) never
  % asks for quotes, and Octave's regexp would refuse it as UTF-8.
  plain = text;
  plain(plain > 127) = 'x';
  if (~isempty (regexp (plain, '[,"\r\n]|^\s|\s$', 'once')))
    text = ['"' strrep(text, '"', '""') '"'];
  end
end

function text = numberField (x, format)
  if (isnan (x))
    text = '';
  else
    text = sprintf (format, x);
  end
end

function writeResult (result)
  out = atomic_open (result.output, 'scalerecords');
  fprintf (out.fid, 'record,component1,component2,factor,mse,rank,kept,suite_factor,reason\n');
  suite = sprintf ('%.17g', result.suite_factor);
  for i = 1:numel (result.record)
    fprintf (out.fid, '%s,%s,%s,%s,%s,%s,%d,%s,%s\n', sprintf ('%.17g', result.record(i)), ...
             csvField (result.component1{i}), csvField (result.component2{i}), ...
             numberField (result.factor(i), '%.17g'), numberField (result.mse(i), '%.17g'), ...
             numberField (result.rank(i), '%d'), result.kept(i), suite, csvField (result.reason{i}));
  end
  atomic_commit (out);
end

%!function table = threeRecords (d, layout, units, c)
%!  % Three records over four periods, for a target flat at 1 g: record 1
%!  % is 0.5 g everywhere (factor 2, no error), record 2 alternates about
%!  % 1 g by exp(+-0.2) (factor 1, error 0.04), record 3 has a 0 at 1 s.
%!  % Layout 'new' as RECORDTABLE writes it, its spectra in units, each
%!  % the product of its value in g and c (g in units) rounded once,
%!  % written as the shortest text that reads back; 'old' as it wrote
%!  % before it had a units column, in g.
%!  Sa = [0.5 0.5 0.5 0.5; exp(0.2 * [1 -1 1 -1]); 1 1 0 1];
%!  names = {'a1.AT2', 'a2.AT2'; '"b, 1.AT2"', 'b2.AT2'; 'c1.AT2', 'c2.AT2'};
%!  periods = 'T0.100S,T0.500S,T1.000S,T2.000S';
%!  table = fullfile (d, [layout '.csv']);
%!  fid = fopen (table, 'w');
%!  if (strcmp (layout, 'old'))
%!    fprintf (fid, 'record,component1,component2,damping,measure,PGA,%s\n', periods);
%!    for i = 1:3
%!      fprintf (fid, '%d,%s,%s,0.05,RotD100,0.3%s\n', i, names{i, :}, sprintf (',%.17g', Sa(i, :)));
%!    end
%!  else
%!    fprintf (fid, ['record,component1,component2,station1,channel1,start1,station2,channel2,start2,' ...
%!                   'dt,npts,damping,measure,units,PGA,PGV,PGD,CAV,AI,D5_75,D5_95,%s\n'], periods);
%!    for i = 1:3
%!      numbers = arrayfun (@shortest, [0.3 * c, 21.5, 4.25, 1.5, 0.75, 5.5, 12, Sa(i, :) * c], 'UniformOutput', false);
%!      fprintf (fid, '%d,%s,%s,"CI, CHN",360,2008-07-29T18:42:15Z,"CI, CHN",090,2008-07-29T18:42:15Z,0.01,4000,0.05,RotD100,%s,%s\n', ...
%!               i, names{i, :}, units, strjoin (numbers, ','));
%!    end
%!  end
%!  fclose (fid);
%!endfunction
%!function text = shortest (x)
%!  for digits = 1:17
%!    text = sprintf ('%.*g', digits, x);
%!    if (str2double (text) == x)
%!      return;
%!    end
%!  end
%!endfunction
%!function removeFolder (d)
%!  confirm_recursive_rmdir (false, 'local');
%!  rmdir (d, 's');
%!endfunction
%!test
%! d = tempname ();
%! mkdir (d);
%! cleanup = onCleanup (@() removeFolder (d));
%! table = threeRecords (d, 'new', 'g', 1);
%! r = [];
%! evalc ('r = scalerecords (table, [0.1 1; 2 1]);');
%! assert (r.factor, [2; 1; NaN], 1e-15);
%! assert (r.mse, [0; 0.04; NaN], 1e-15);
%! assert (r.rank, [1; 2; NaN]);
%! assert (r.kept, [true; true; false]);
%! % The mean, 1 and (1 + exp(-0.2))/2 = 0.909 by turns, is above 0.9.
%! assert (r.suite_factor, 1);
%! assert (r.reason{3}, 'T1.000S is not positive (0)');
%! assert (r.units, 'g');
%! lines = strsplit (fileread ([table '.scaled.csv']), "\n");
%! assert (lines{1}, 'record,component1,component2,factor,mse,rank,kept,suite_factor,reason');
%! assert (lines{3}(1:17), '2,"b, 1.AT2",b2.A');
%! assert (lines{4}, '3,c1.AT2,c2.AT2,,,,0,1,T1.000S is not positive (0)');
%!test
%! % Record 2 alone, with the floor at 0.9: its lows of exp(-0.2) need
%! % 0.9*exp(0.2); factors clamped at 1.5 give record 1 the error ln(4/3)^2.
%! d = tempname ();
%! mkdir (d);
%! cleanup = onCleanup (@() removeFolder (d));
%! table = threeRecords (d, 'new', 'g', 1);
%! r = [];
%! evalc ('r = scalerecords (table, [0.1 1; 2 1], ''Limits'', [0.25 1.5], ''Count'', 1, ''Output'', fullfile (d, ''one.csv''));');
%! assert (r.factor(1:2), [1.5; 1], 1e-15);
%! assert (r.mse(1), log (4 / 3) ^ 2, 1e-15);
%! assert (r.kept, [false; true; false]);
%! assert (r.suite_factor, 0.9 * exp (0.2), 1e-15);
%! assert (exist (fullfile (d, 'one.csv'), 'file'), 2);
%!test
%! % The table as RECORDTABLE wrote it before (no units, %.17g) gives the
%! % same bits as the present layout in g (the shortest text reads back to
%! % the same doubles).  In cm/s^2 and m/s^2 each entry, divided back into
%! % g, is within a unit in the last place of the g table's, which moves
%! % ln f and each residual by a few eps here (|ln Sa| <= 0.7): 1e-15.
%! d = tempname ();
%! mkdir (d);
%! cleanup = onCleanup (@() removeFolder (d));
%! r = [];
%! evalc ('r = scalerecords (threeRecords (d, ''new'', ''g'', 1), [0.1 1; 2 1]);');
%! old = [];
%! evalc ('old = scalerecords (threeRecords (d, ''old'', '''', 1), [0.1 1; 2 1]);');
%! assert (old.units, 'g');
%! assert (rmfield (old, 'output'), rmfield (r, 'output'));
%! for u = {'cm/s^2', 980.665; 'm/s^2', 9.80665}.'
%!   s = [];
%!   evalc ('s = scalerecords (threeRecords (d, ''new'', u{1}, u{2}), [0.1 1; 2 1]);');
%!   assert (s.units, u{1});
%!   assert (s.factor, r.factor, 1e-15);
%!   assert (s.mse, r.mse, 1e-15);
%!   assert (s.suite_mean, r.suite_mean, 1e-15);
%!   assert (s.reason, r.reason);
%! end
%!error <the target must be> scalerecords ('x.csv', 3)
%!error <pseudo-accelerations must be positive> scalerecords ('x.csv', [0.1 1; 1 0])
%!error <cannot open the table> scalerecords (fullfile (tempdir (), 'no such table.csv'), [0.1 1; 1 1])
%!error <Count must be> scalerecords ('x.csv', [0.1 1; 1 1], 'Count', 0)
