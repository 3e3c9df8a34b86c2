%READRECORD  Read a ground-motion record file: its samples, its step and what it is.
%
%   [p, dt] = readrecord (file)
%   [p, dt] = readrecord (file, dt)
%   [p, dt, info] = readrecord (file, ..., 'Channel', k)
%   [p, dt, info] = readrecord (file, ..., 'Units', u)
%
%   Returns the acceleration samples as a 1-by-N row vector p, ready for
%   OSCSTEP and OSCPEAKS, the sampling step dt in seconds, and a struct
%   info saying what was read.  The format is recognised from the file's
%   content (a .AT2 extension only makes a file with no NPTS line an
%   error rather than text).  Recognised:
%
%   'knet'    NIED K-NET and KiK-net ASCII (.NS .EW .UD, .NS1 ... .UD2): the
%             counts times the Scale Factor, less the record's mean, in gal.
%   'cosmos'  COSMOS V0/V1/V2 (.V0c .V1C .V2c): several channels; the
%             unit its data line states (V0 counts are left as counts).
%   'smc'     USGS SMC: the unit is cm/s^2; time-value pairs are read as
%             such, and refused when they are not evenly sampled.
%   'csmip'   CSMIP/CGS V1 (g) and V2 (cm/s^2): several channels.
%   'dyna'    ESM and ITACA 'KEY: value' ASCII (DYNA 1.0 and 1.2 headers).
%   'itaca'   legacy ITACA 1.1 .DAT.
%   'geonet'  GeoNet V1A and V2A: three components, in mm/s^2.
%   'cwa'     CWA Taiwan .dat: columns U, N, E, in gal.
%   'at2'     PEER .AT2: the NPTS/DT line on the fourth line or later, in
%             either case, DT with or without SEC, or the numbers first
%             ('4000  0.0100  NPTS, DT'); exactly NPTS samples.
%   'text'    two-column text (a time and a sample on each line, separated
%             by blanks, tabs or a comma; the step from the time column,
%             which must be uniform), or one-column text with the step
%             given as the second argument.  Lines that start with # or %
%             are comments.
%
%   Fixed-width formats are read by field width, so touching numbers such
%   as -9.788156-10.073930 are two samples; each data block ends at the
%   count its header gives (numbers left after the last block raise a
%   warning).  Velocity and displacement blocks are skipped.
%
%   Options (name, value):
%   'Channel'  in a file with several acceleration channels (COSMOS, CSMIP,
%              GeoNet, CWA), which one: its 1-based position among them,
%              or its component label as the file writes it ('360', 'Up',
%              'N').  Without it such a file raises an error (identifier
%              readrecord:channel) that lists its channels; to read both
%              horizontal channels, read channel 1 and then the two that
%              info.horizontal names.
%   'Units'    'g', 'cm/s^2' (or 'gal'), 'mm/s^2' or 'm/s^2': the samples
%              (and info.peak) converted from the file's unit with
%              standard gravity 9.80665 m/s^2.  Records in counts, or of
%              unknown unit, are refused.
%
%   info holds:
%     format      the short name above
%     units       'g', 'cm/s^2', 'mm/s^2', 'm/s^2', 'counts', or '' where
%                 the file does not say (plain text)
%     npts, dt    the count and the step of p
%     channel     the position of the channel read among channels
%     component   its label, as in channels
%     station     the station's code or name, '' where not given
%     start       the first sample's time in UTC, 'yyyy-mm-ddTHH:MM:SS.FFFZ',
%                 where the file gives it and its time zone, '' otherwise
%     channels    1-by-C cell of the file's acceleration channel labels
%     horizontal  the positions in channels of the horizontal ones (all
%                 but those labelled up/down/vertical or a code ending Z):
%                 for a three-component file, the two to combine
%     peak        the header's stated peak acceleration (the signed
%                 value as printed, in info.units), NaN where none
%     header      the header's text lines (a PEER file's lines up to its
%                 NPTS line, a text file's comment lines)
%
%   Checks: the peak of what was read must equal the header's stated peak
%   to its printed digits, and the step must agree with the header's
%   record length and count; a mismatch is a warning naming both values
%   (for the step, an error unless the header's time of the peak settles
%   which value is right).  A malformed file raises an error naming the
%   file and the line: a count the data do not fill, a field that is not a
%   finite number, a binary or UTF-16 file, an empty file, a folder or
%   device, a time column that is not evenly sampled.  A record is never
%   silently shortened or shifted.  The errors' identifier is
%   readrecord:malformed; the warnings' readrecord:peak, readrecord:step
%   and readrecord:trailing.
%
%   Example:
%     [p, dt, info] = readrecord ('CE89146.V1', 'Channel', '360', 'Units', 'g');
%     S = oscpeaks (dt, 0.05, logspace (-2, 1, 100), p);
%     % both horizontal components of a three-component file:
%     [~, ~, info] = readrecord ('20180212_211557_WPWS_20.V2A', 'Channel', 1);
%     h1 = readrecord ('20180212_211557_WPWS_20.V2A', 'Channel', info.horizontal(1));
%
%   See also OSCSTEP, OSCPEAKS, OSCSPECTRA, ROTDPEAKS, NGAPERIODS,
%   RECORDTABLE, RECORDTABLE_MERGE, DESIGNSPECTRUM, SCALERECORDS.

function [p, dt, info] = readrecord (file, varargin)
  if (nargin < 1 || ~ischar (file) || isempty (file) || size (file, 1) ~= 1)
    error ('readrecord: the first argument must be a file name.');
  end
  [step, which, units] = options (varargin);
  rec = loadText (file);
  kind = recognise (rec);
  if (~isempty (step) && ~strcmp (kind, 'text'))
    fail (rec, 0, sprintf ('%s gives its own step; call readrecord (file)', describe (kind)));
  end
  readers = struct ('knet', @readKnet, 'cosmos', @readCosmos, 'smc', @readSmc, ...
                    'csmip', @readCsmip, 'dyna', @readKeyed, 'geonet', @readGeonet, ...
                    'cwa', @readCwa, 'at2', @readPeer);
  if (strcmp (kind, 'text'))
    r = readColumns (rec, step);
  else
    r = readers.(kind)(rec);
  end
  labels = {r.chans.label};
  k = chooseChannel (rec, labels, which);
  c = r.chans(k);
  dt = settleStep (rec, c);
  checkPeak (rec, c);
  p = c.p;
  peak = c.peak;
  unit = r.units;
  if (~isempty (units))
    [p, peak] = convert (rec, p, peak, unit, units);
    unit = units;
  end
  info = struct ('format', r.format, 'units', unit, 'npts', numel (p), 'dt', dt, ...
                 'channel', k, 'component', c.label, 'station', r.station, ...
                 'start', c.start, 'channels', {labels}, ...
                 'horizontal', reshape (find (~isVertical (labels)), 1, []), 'peak', peak, ...
                 'header', {c.header});
end

% ---------------------------------------------------------------------------
% Arguments.

function [step, which, units] = options (args)
  step = [];
  which = [];
  units = '';
  if (~isempty (args) && ~ischar (args{1}))
    step = args{1};
    if (~(isnumeric (step) && isreal (step) && isscalar (step) && isfinite (step) && step > 0))
      error ('readrecord: the step must be a positive number.');
    end
    step = double (step);
    args = args(2:end);
  end
  if (mod (numel (args), 2) ~= 0)
    error ('readrecord: options come in pairs: ''Channel'', k or ''Units'', u.');
  end
  for i = 1:2:numel (args)
    name = args{i};
    value = args{i + 1};
    if (~ischar (name))
      error ('readrecord: an option name must be ''Channel'' or ''Units''.');
    end
    switch (lower (name))
      case 'channel'
        if (ischar (value) && size (value, 1) == 1 && ~isempty (value))
          which = strtrim (value);
        elseif (isnumeric (value) && isreal (value) && isscalar (value) && value >= 1 ...
                && value == fix (value))
          which = double (value);
        else
          error ('readrecord: the channel must be a position (1, 2, ...) or a label such as ''360''.');
        end
      case 'units'
        names = {'g', 'cm/s^2', 'mm/s^2', 'm/s^2'};
        if (ischar (value) && strcmpi (strtrim (value), 'gal'))
          value = 'cm/s^2';
        end
        if (~ischar (value) || ~any (strcmp (strtrim (value), names)))
          error ('readrecord: the units must be one of ''g'', ''cm/s^2'', ''mm/s^2'', ''m/s^2''.');
        end
        units = strtrim (value);
      otherwise
        error ('readrecord: unknown option ''%s''; the options are ''Channel'' and ''Units''.', ...
               excerpt (name));
    end
  end
end

% ---------------------------------------------------------------------------
% Reading the file: bounded, as bytes, with its line ends made one "\n".

function rec = loadText (file)
  rec = struct ('file', file, 'text', '', 'orig', '', 'starts', [], 'ends', [], 'n', 0);
  if (isfolder (file))
    fail (rec, 0, 'a folder, not a record file');
  end
  % Octave's stat tells a device, pipe or socket before opening it (a pipe
  % would block); on either host a file that reads on past its stated size
  % is refused below.
  if (exist ('OCTAVE_VERSION', 'builtin') ~= 0)
    [st, err] = stat (file);
    if (err == 0 && ~S_ISREG (st.mode))
      fail (rec, 0, 'not a regular file (a device, pipe or socket)');
    end
  end
  fid = fopen (file, 'r');
  if (fid < 0)
    error ('readrecord: cannot open %s.', file);
  end
  closer = onCleanup (@() fclose (fid));
  d = dir (file);
  bytes = 0;
  if (numel (d) == 1)
    bytes = d.bytes;
  end
  limit = 512 * 2^20;
  if (bytes > limit)
    fail (rec, 0, sprintf ('%.0f MB, larger than the %d MB readrecord reads', bytes / 2^20, limit / 2^20));
  end
  raw = fread (fid, [1, bytes + 1], 'uint8=>char');
  if (numel (raw) > bytes)
    fail (rec, 0, 'not a regular file: it reads on past its size');
  end
  if (isempty (raw))
    fail (rec, 0, 'the file is empty');
  end
  if (numel (raw) >= 2 && (all (raw(1:2) == char ([255, 254])) || all (raw(1:2) == char ([254, 255]))))
    fail (rec, 1, sprintf (['UTF-16 text (it starts with the byte-order mark %02X %02X); ' ...
                            'save it as ASCII or UTF-8'], double (raw(1)), double (raw(2))));
  end
  if (numel (raw) >= 3 && all (raw(1:3) == char ([239, 187, 191])))
    raw = raw(4:end);            % a UTF-8 byte-order mark: text follows
  end
  if (raw(end) == char (26))                   % Ctrl-Z padding at the end
    raw = raw(1:find (raw ~= char (26), 1, 'last'));
  end
  if (isempty (raw))
    fail (rec, 0, 'the file holds nothing but padding');
  end
  % (As bytes: Octave compares chars above 127 as negative numbers.)
  u = uint8 (raw);
  ctrl = find (u < 32);
  code = u(ctrl);
  bad = ctrl(find (code ~= 9 & code ~= 10 & code ~= 13 & code ~= 12, 1));
  clear u ctrl code;
  if (~isempty (bad))
    line = sum (raw(1:bad) == char (10)) + 1;
    col = bad - find ([char(10), raw(1:bad)] == char (10), 1, 'last') + 1;
    head = double (raw(1:min (end, 64)));
    if (raw(bad) == char (0) && numel (head) >= 4 ...
        && (all (head(2:2:end) == 0) || all (head(1:2:end) == 0)))
      fail (rec, line, 'UTF-16 text (every other byte is zero); save it as ASCII or UTF-8');
    end
    fail (rec, line, sprintf ('a binary file, not text: byte 0x%02X at column %d', double (raw(bad)), col));
  end
  % CR LF, CR CR LF and a lone CR each end one line.
  cr = raw == char (13);
  while (any (cr))
    drop = cr & [(raw(2:end) == char(10)), false];
    if (~any (drop))
      break;
    end
    raw(drop) = [];
    cr = raw == char (13);
  end
  raw(cr) = char (10);
  if (raw(end) ~= char (10))
    raw(end + 1) = char (10);
  end
  % The regular expressions see text in which every byte above 127 (a
  % Latin-1 letter in a station name) is a '?'; messages quote the bytes.
  high = uint8 (raw) > 127;
  if (any (high))
    rec.orig = raw;
    raw(high) = '?';
  end
  rec.text = raw;
  nl = find (raw == char (10));
  rec.starts = [1, nl(1:end-1) + 1];
  rec.ends = nl - 1;
  rec.n = numel (nl);
end

function s = lineOf (rec, i)
  if (i > rec.n)
    s = '';
  else
    s = rec.text(rec.starts(i):rec.ends(i));
  end
end

% The number of the line holding character position pos.
function i = lineAt (rec, pos)
  i = sum (rec.starts <= pos);
end

function lines = headLines (rec, first, last)
  last = min (last, rec.n);
  lines = cell (max (last - first + 1, 0), 1);
  for i = first:last
    lines{i - first + 1} = lineOf (rec, i);
  end
end

% ---------------------------------------------------------------------------
% Recognition from the content.

function kind = recognise (rec)
  head = headLines (rec, 1, 80);
  first = head{1};
  has = @(i, re) numel (head) >= i && ~isempty (regexp (head{i}, re, 'once'));
  hasi = @(i, re) numel (head) >= i && ~isempty (regexpi (head{i}, re, 'once'));
  anyLine = @(re) any (~cellfun ('isempty', regexp (head, re, 'once')));
  anyLinei = @(re) any (~cellfun ('isempty', regexpi (head, re, 'once')));
  [~, ~, ext] = fileparts (rec.file);
  if (has (1, '^Origin Time') && anyLine ('^Scale Factor') && anyLine ('^Sampling Freq'))
    kind = 'knet';
  elseif (hasi (1, 'with\s+\d+\s+text lines') || anyLine ('Integer-header values follow'))
    kind = 'cosmos';
  elseif (has (1, '^EVENT_NAME:'))
    kind = 'dyna';
  elseif (anyLine ('^#SampleRate\(Hz\):') && anyLine ('^#DataSequence:'))
    kind = 'cwa';
  elseif (has (10, '^Number of points') && has (13, '^Component'))
    kind = 'geonet';
  elseif (has (1, '^\s*[0-9]\s+[A-Z][A-Z ]*\S\s*$') && has (12, '^(\s*-?\d+){8}\s*$') ...
          && has (18, '^\s*-?\d*\.\d+E[+-]\d\d'))
    kind = 'smc';
  elseif (anyLinei ('^\s*\d+\s+(Accelerogram points at|points of accel\w*\s+data)'))
    kind = 'csmip';
  elseif (peerLine (head) > 0 || strcmpi (ext, '.AT2'))
    kind = 'at2';
  else
    kind = 'text';
  end
end

% The line of a PEER header that gives NPTS and DT: the fourth or later,
% after at least three text lines, not a comment, and before any row of
% numbers (a text file whose comment or data line holds NPTS is text).
function i = peerLine (head)
  i = 0;
  for k = 1:min (numel (head), 12)
    line = head{k};
    if (~isempty (regexp (line, '^\s*[#%]', 'once')) || isNumberRow (line))
      return;
    end
    if (~isempty (regexpi (line, '(^|[^A-Za-z])NPTS([^A-Za-z]|$)', 'once')))
      if (k >= 4)
        i = k;
      end
      return;
    end
  end
end

function yes = isNumberRow (line)
  yes = ~isempty (regexp (line, ['^[\s,]*' numberPattern() '([\s,]+' numberPattern() ')*[\s,]*$'], 'once'));
end

function s = describe (kind)
  names = struct ('knet', 'a K-NET/KiK-net record', 'cosmos', 'a COSMOS record', ...
                  'smc', 'an SMC record', 'csmip', 'a CSMIP record', 'dyna', 'an ESM/ITACA record', ...
                  'geonet', 'a GeoNet record', 'cwa', 'a CWA record', 'at2', 'a PEER record');
  s = names.(kind);
end

% ---------------------------------------------------------------------------
% Numbers: a strict decimal syntax, read in bulk.

function re = numberPattern ()
  re = '[+-]?(?:\d+\.?\d*|\.\d+)(?:[eE][+-]?\d+)?';
end

% Every number in lines first..last, free format (blanks, tabs, commas
% between).  pos are the character positions where they start.
function [v, pos] = freeValues (rec, first, last)
  if (first > last)
    v = zeros (1, 0);
    pos = zeros (1, 0);
    return;
  end
  R = rec.text(rec.starts(first):rec.ends(last) + 1);
  if (any (R == ','))
    R(R == ',') = ' ';
  end
  [v, pos] = scanNumbers (rec, R, rec.starts(first) - 1);
end

% Where each field starts: a character that is not blank after one that is
% (every control character but the blanks was refused on reading, so the
% blanks are the characters up to ' ').
function pos = tokenStarts (R)
  tok = R > ' ';
  pos = find (tok & [true, ~tok(1:end-1)]);
end

% The numbers of text R (blanks between, R ending in a blank), which starts
% after character offset of the file; pos, where each starts.  Every field
% must be a finite decimal number in the strict syntax
% [+-]digits[.digits][e[+-]digits] (not Inf, NaN, hexadecimal or complex,
% nor '--2.5' or '1-0'): sscanf stops at a field that does not start with
% such a number and reads two numbers from a field that holds more than
% one, so a scan that neither stops nor counts more numbers than fields
% read one number from each.  Only where that fails is the field found
% and named.
function [v, pos] = scanNumbers (rec, R, offset, pos)
  if (nargin < 4)
    pos = tokenStarts (R);
  end
  % sscanf itself takes '--2.5', '+-3', '- 3' and '5-': a sign must follow a
  % blank and precede a digit or a point, or follow an exponent letter and
  % precede a digit.
  k = find (R == '-' | R == '+');
  before = [' ', R(k(k > 1) - 1)];
  before = before(end - numel (k) + 1:end);
  after = R(k + 1);
  isDigit = @(c) c >= '0' & c <= '9';
  signsOk = all ((before <= ' ' & (isDigit (after) | after == '.')) ...
                 | ((before == 'e' | before == 'E') & isDigit (after)));
  clear k before after;
  v = zeros (1, 0);
  count = -1;
  msg = '';
  if (signsOk)
    [v, count, msg] = sscanf (R, '%f');
    v = reshape (v, 1, []);
  end
  if (~(signsOk && isempty (msg) && count == numel (pos)))
    bad = regexp (R, ['(?<!\S)(?!' numberPattern() '(?!\S))\S'], 'once');
    if (isempty (bad))
      bad = pos(min (numel (v) + 1, numel (pos)));
    end
    at = offset + bad;
    t = regexp (R(bad:min (end, bad + 200)), '^\S+', 'match', 'once');
    fail (rec, lineAt (rec, at), sprintf ('%s is not a finite number', quoted (rec, at, numel (t))));
  end
  bad = find (~isfinite (v), 1);
  if (~isempty (bad))
    at = offset + pos(bad);
    t = regexp (R(pos(bad):min (end, pos(bad) + 200)), '^\S+', 'match', 'once');
    fail (rec, lineAt (rec, at), sprintf ('%s is not a finite number', quoted (rec, at, numel (t))));
  end
  pos = pos + offset;
end

% n numbers in fixed-width fields, perLine to a line of width columns each,
% from line first.  kind 'int' admits whole numbers only.  Blanks beyond the
% fields and after the n-th field are allowed; anything else there is an
% error, as is a field that is blank or not a number, or a file that ends
% before the n-th field.  fields (optional) holds the fields' text.
function [v, fields] = fixedValues (rec, first, n, perLine, width, kind, what)
  if (nargin < 7)
    what = 'values';
  end
  nLines = ceil (n / perLine);
  if (n == 0)
    v = zeros (1, 0);
    fields = char (zeros (width, 0));
    return;
  end
  last = first + nLines - 1;
  if (last > rec.n)
    fail (rec, rec.n, sprintf ('the file ends within the %d %s that start on line %d (%d lines of the %d they need)', ...
                               n, what, first, max (rec.n - first + 1, 0), nLines));
  end
  S = rec.starts(first:last).';
  L = rec.ends(first:last).' - S + 1;
  W = perLine * width;
  cols = max (max (L), W);
  idx = bsxfun (@plus, S, 0:cols - 1);
  inside = bsxfun (@lt, 0:cols - 1, L);
  idx(~inside) = 1;
  M = rec.text(idx);
  M(~inside) = ' ';
  if (size (M, 1) == 1 && nLines == 1)
    M = reshape (M, 1, []);
  end
  extra = any (M(:, W + 1:end) ~= ' ', 2);
  if (any (extra))
    k = find (extra, 1);
    c = W + find (M(k, W + 1:end) ~= ' ', 1);
    at = S(k) + c - 1;
    fail (rec, first + k - 1, sprintf ('%s beyond the %d fields of %d columns the header gives', ...
                                       quoted (rec, at, cols - c + 1), perLine, width));
  end
  F = reshape (M(:, 1:W).', width, []);
  rest = F(:, n + 1:end);
  F = F(:, 1:n);
  if (strcmp (kind, 'int'))
    re = '[+-]?\d+';
  else
    re = numberPattern ();
  end
  s = [F; repmat(char (10), 1, n)];
  s = s(1:end - 1);
  bad = regexp (s, ['^(?! *' re ' *$).'], 'lineanchors', 'once');
  if (~isempty (bad))
    j = floor ((bad - 1) / (width + 1)) + 1;
    k = ceil (j / perLine);
    c = (j - (k - 1) * perLine - 1) * width + 1;
    field = F(:, j).';
    line = lineOf (rec, first + k - 1);
    if (~isempty (regexp (line, '[A-Za-z]{3}', 'once')) && ~isNumberRow (line))
      fail (rec, first + k - 1, sprintf ('the %d %s that start on line %d end before their count, at %s', ...
                                         n, what, first, quoted (rec, S(k), numel (line))));
    end
    if (all (field == ' '))
      fail (rec, first + k - 1, sprintf ('field %d of the line (columns %d-%d) is blank, where %s %d of %d should be', ...
                                         j - (k - 1) * perLine, c, c + width - 1, singular (what), j, n));
    end
    fail (rec, first + k - 1, sprintf ('%s (columns %d-%d) is not a %s', quoted (rec, S(k) + c - 1, width), ...
                                       c, c + width - 1, ifelse (strcmp (kind, 'int'), 'whole number', 'number')));
  end
  if (any (rest(:) ~= ' '))
    j = n + find (any (rest ~= ' ', 1), 1);
    k = ceil (j / perLine);
    c = (j - (k - 1) * perLine - 1) * width + 1;
    fail (rec, first + k - 1, sprintf ('%s after the last of the %d %s that start on line %d', ...
                                       quoted (rec, S(k) + c - 1, width), n, what, first));
  end
  v = sscanf (s, '%f').';
  if (numel (v) ~= n)
    fail (rec, first, sprintf ('the %d %s that start here do not read as %d numbers', n, what, n));
  end
  bad = find (~isfinite (v), 1);
  if (~isempty (bad))
    k = ceil (bad / perLine);
    c = (bad - (k - 1) * perLine - 1) * width + 1;
    fail (rec, first + k - 1, sprintf ('%s is not a finite number', quoted (rec, S(k) + c - 1, width)));
  end
  if (nargout > 1)
    fields = F;
  end
end

% The line after a block of n values, perLine to a line, from line first,
% which is skipped unread (velocity and displacement): the file must hold
% its lines.
function next = skipBlock (rec, first, n, perLine, what)
  next = first + ceil (n / perLine);
  if (next - 1 > rec.n)
    fail (rec, rec.n, sprintf ('the file ends within the %d %s that start on line %d', n, what, first));
  end
end

% The number of fixed-width fields from line first to the last line that
% is not blank: full lines of perLine, then those of the last line.
function n = fixedCount (rec, first, perLine, width)
  last = rec.n;
  while (last >= first && isempty (strtrim (lineOf (rec, last))))
    last = last - 1;
  end
  if (last < first)
    n = 0;
    return;
  end
  n = (last - first) * perLine + min (perLine, ceil (numel (deblank (lineOf (rec, last))) / width));
end

% A warning when numbers follow the last block the header counts.
function trailing (rec, from, what)
  for i = from:rec.n
    if (~isempty (strtrim (lineOf (rec, i))))
      warning ('readrecord:trailing', ...
               'readrecord: %s, line %d: ignored: %d lines after the %s the header counts.', ...
               rec.file, i, rec.n - i + 1, what);
      return;
    end
  end
end

% ---------------------------------------------------------------------------
% Channels: one struct per acceleration channel.

function c = channel (label, p, dt, line)
  c = struct ('label', label, 'p', p, 'dt', dt, 'line', line, 'len', NaN, 'lenText', '', ...
              'peak', NaN, 'peakText', '', 'peakTime', NaN, 'peakTimeText', '', ...
              'start', '', 'header', {{}});
end

function r = result (format, units, station, chans)
  r = struct ('format', format, 'units', units, 'station', station, 'chans', chans);
end

% A number from a header line, with its printed text ('' and NaN if absent).
function [x, s] = headerNumber (line, re)
  s = '';
  x = NaN;
  if (strncmp (re, '(?i)', 4))
    t = regexpi (line, re(5:end), 'tokens', 'once');
  else
    t = regexp (line, re, 'tokens', 'once');
  end
  if (~isempty (t) && ~isempty (regexp (t{1}, ['^' numberPattern() '$'], 'once')))
    s = t{1};
    x = str2double (s);
  end
end

function c = withPeak (c, peakText, timeText)
  if (~isempty (peakText))
    c.peak = str2double (peakText);
    c.peakText = peakText;
  end
  if (nargin > 2 && ~isempty (timeText))
    c.peakTime = str2double (timeText);
    c.peakTimeText = timeText;
  end
end

function k = chooseChannel (rec, labels, which)
  nch = numel (labels);
  list = cell (1, nch);
  for i = 1:nch
    list{i} = sprintf ('%d ''%s''', i, labels{i});
  end
  list = strjoin (list, ', ');
  if (isempty (which))
    if (nch > 1)
      error ('readrecord:channel', ['readrecord: %s holds %d acceleration channels (%s); ' ...
             'choose one with readrecord (file, ''Channel'', k) or by its label.'], rec.file, nch, list);
    end
    k = 1;
  elseif (isnumeric (which))
    k = which;
    if (k > nch)
      error ('readrecord:channel', 'readrecord: %s holds %d acceleration channel%s (%s), no channel %d.', ...
             rec.file, nch, ifelse (nch == 1, '', 's'), list, k);
    end
  else
    k = find (strcmpi (labels, which), 1);
    if (isempty (k))
      error ('readrecord:channel', 'readrecord: %s holds no channel ''%s''; its acceleration channels: %s.', ...
             rec.file, excerpt (which), list);
    end
  end
end

function v = isVertical (labels)
  v = ~cellfun ('isempty', regexpi (labels, ...
        '^(up|down|u|d|ud|u-d|z|v|vert|vertical|ud[12])$|^[A-Z][A-Z0-9]Z$', 'once'));
end

% ---------------------------------------------------------------------------
% Cross-checks.

% The step, checked against the header's record length for the count read:
% n steps or n - 1 steps, to within a step.  Where it disagrees, the
% header's time of the peak may settle which is right.
function dt = settleStep (rec, c)
  dt = c.dt;
  n = numel (c.p);
  if (isnan (c.len) || n < 2)
    return;
  end
  tol = halfUnit (c.lenText);
  fits = @(s) min (abs (c.len - n * s), abs (c.len - (n - 1) * s)) <= s + tol;
  if (fits (dt))
    return;
  end
  alt = str2double (sprintf ('%.6g', c.len / n));
  if (~isnan (c.peakTime))
    [~, k] = max (abs (c.p));
    tolT = halfUnit (c.peakTimeText);
    atPeak = @(s) abs ((k - 1) * s - c.peakTime) <= s + tolT;
    if (atPeak (alt) && ~atPeak (dt))
      warning ('readrecord:step', ['readrecord: %s: the header''s step %.10g s disagrees with its ' ...
               'record length %s s for %d samples; the peak at %s s settles it: read at %.10g s.'], ...
               rec.file, dt, c.lenText, n, c.peakTimeText, alt);
      dt = alt;
      return;
    elseif (atPeak (dt) && ~atPeak (alt))
      warning ('readrecord:step', ['readrecord: %s: the header''s record length %s s disagrees with ' ...
               '%d samples at its step %.10g s; the peak at %s s settles the step.'], ...
               rec.file, c.lenText, n, dt, c.peakTimeText);
      return;
    end
  end
  fail (rec, c.line, sprintf (['the header''s step %.10g s and record length %s s call for ' ...
                               'about %d samples, but the data hold %d'], dt, c.lenText, ...
                              round (c.len / dt), n));
end

% The peak read against the header's stated peak, to its printed digits.
function checkPeak (rec, c)
  if (isnan (c.peak) || isempty (c.p))
    return;
  end
  [m, k] = max (abs (c.p));
  tol = halfUnit (c.peakText);
  if (abs (m - abs (c.peak)) > tol * (1 + 1e-9))
    warning ('readrecord:peak', ['readrecord: %s: the peak read, %.10g at sample %d, differs ' ...
             'from the header''s stated peak %s.'], rec.file, c.p(k), k, c.peakText);
  end
end

% Half a unit in the last printed digit of a number's text.
function h = halfUnit (s)
  t = regexp (s, '^[+-]?\d*(?:\.(?<frac>\d*))?(?:[eE](?<exp>[+-]?\d+))?$', 'names', 'once');
  if (isempty (t) || isempty (fieldnames (t)) || isempty (s))
    h = 0;
    return;
  end
  e = 0;
  if (~isempty (t.exp))
    e = str2double (t.exp);
  end
  h = 0.5 * 10^(e - numel (t.frac));
end

% ---------------------------------------------------------------------------
% Units.

function [p, peak] = convert (rec, p, peak, from, to)
  if (strcmp (from, 'counts'))
    fail (rec, 0, 'the record is in counts (raw, unconverted data): it has no physical unit to convert');
  end
  if (isempty (from))
    fail (rec, 0, 'the file does not say its unit, so it cannot be converted');
  end
  % Each unit's value in the smaller ones, as written: a conversion is one
  % multiplication or one division by one of these.
  names = {'g', 'm/s^2', 'cm/s^2', 'mm/s^2'};
  big = [1, 9.80665, 980.665, 9806.65
         0, 1, 100, 1000
         0, 0, 1, 10
         0, 0, 0, 1];
  a = find (strcmp (names, from));
  b = find (strcmp (names, to));
  if (a < b)
    p = p * big(a, b);
    peak = peak * big(a, b);
  elseif (a > b)
    p = p / big(b, a);
    peak = peak / big(b, a);
  end
end

function u = unitName (s)
  s = lower (strtrim (s));
  s = regexprep (s, '[\s.]+$', '');
  if (any (strcmp (s, {'g', 'in g', 'of g'})))
    u = 'g';
  elseif (~isempty (regexp (s, '^(gal|cm/s\^?2|cm/sec\^?2|cm/s/s|cm/sec/sec|cm/s\*\*2|cm/sec\*\*2)$', 'once')))
    u = 'cm/s^2';
  elseif (~isempty (regexp (s, '^(mm/s\^?2|mm/sec\^?2|mm/s/s|mm/sec/sec)$', 'once')))
    u = 'mm/s^2';
  elseif (~isempty (regexp (s, '^(m/s\^?2|m/sec\^?2|m/s/s|m/sec/sec)$', 'once')))
    u = 'm/s^2';
  elseif (~isempty (regexp (s, '^counts?$', 'once')))
    u = 'counts';
  else
    u = '';
  end
end

% ---------------------------------------------------------------------------
% Times.

% yyyy-mm-ddTHH:MM:SS.FFFZ from a local time offset hours east of UTC.
function s = isoTime (y, mo, d, h, mi, sec, offsetHours)
  if (any (isnan ([y, mo, d, h, mi, sec])))
    s = '';
    return;
  end
  if (y < 100)
    y = y + 1900 + 100 * (y < 50);
  end
  day = datenum (y, mo, d);
  secs = round ((((h - offsetHours) * 60 + mi) * 60 + sec) * 1000) / 1000;
  shift = floor (secs / 86400);
  day = day + shift;
  secs = secs - shift * 86400;
  v = datevec (day);
  hh = floor (secs / 3600);
  mm = floor ((secs - hh * 3600) / 60);
  ss = secs - hh * 3600 - mm * 60;
  s = sprintf ('%04d-%02d-%02dT%02d:%02d:%06.3fZ', v(1), v(2), v(3), hh, mm, ss);
end

% ---------------------------------------------------------------------------
% NIED K-NET and KiK-net.

function r = readKnet (rec)
  if (rec.n < 18)
    fail (rec, rec.n, 'a K-NET header has 17 lines, then the counts');
  end
  head = headLines (rec, 1, 17);
  field = @(label) knetField (rec, head, label);
  [rate, line] = field ('Sampling Freq');
  rate = headerNumber (rate, '^(\S+?)\s*Hz');
  if (~(rate > 0))
    fail (rec, line, 'the sampling rate is not a positive number of Hz');
  end
  [dur, durLine] = field ('Duration Time');
  [len, lenText] = headerNumber (dur, '^(\S+)');
  [sf, line] = field ('Scale Factor');
  t = regexp (sf, ['^(' numberPattern() ')\s*\(gal\)\s*/\s*(' numberPattern() ')$'], 'tokens', 'once');
  if (isempty (t) || str2double (t{2}) == 0)
    fail (rec, line, sprintf ('the scale factor %s is not of the form 7845(gal)/8223790', excerpt (sf)));
  end
  factor = str2double (t{1}) / str2double (t{2});
  % K-NET names the direction (N-S); KiK-net numbers its six channels,
  % 1-3 in the borehole and 4-6 at the surface: labelled as its file names.
  direction = field ('Dir.');
  if (~isempty (regexp (direction, '^[1-6]$', 'once')))
    names = {'NS1', 'EW1', 'UD1', 'NS2', 'EW2', 'UD2'};
    direction = names{str2double (direction)};
  end
  n = fixedCount (rec, 18, 8, 9);
  counts = fixedValues (rec, 18, n, 8, 9, 'int', 'counts');
  % The physical value is the count times the scale factor, less the mean
  % of the whole record.
  p = counts * factor;
  p = p - mean (p);
  c = channel (direction, p, 1 / rate, durLine);
  c.len = len;
  c.lenText = lenText;
  c = withPeak (c, regexp (field ('Max. Acc.'), ['^' numberPattern()], 'match', 'once'));
  tm = sscanf (field ('Record Time'), '%d/%d/%d %d:%d:%f').';
  if (numel (tm) == 6)
    % Japan time; the record starts 15 s before its stated Record Time.
    c.start = isoTime (tm(1), tm(2), tm(3), tm(4), tm(5), tm(6) - 15, 9);
  end
  c.header = head;
  r = result ('knet', 'cm/s^2', field ('Station Code'), c);
end

function [value, line] = knetField (rec, head, label)
  for line = 1:numel (head)
    if (strncmp (head{line}, label, numel (label)))
      value = strtrim (head{line}(min (19, end + 1):end));
      return;
    end
  end
  fail (rec, 0, sprintf ('the K-NET header has no ''%s'' line', label));
end

% ---------------------------------------------------------------------------
% COSMOS: channels one after another, each a text header, an integer and a
% real header in the formats their lines state, comments, data blocks.

function r = readCosmos (rec)
  chans = channel ('', [], 0, 0);
  chans(1) = [];
  station = '';
  units = '';
  i = 1;
  while (true)
    i = nextNonBlank (rec, i);
    if (i > rec.n)
      break;
    end
    first = i;
    nText = headerNumber (lineOf (rec, i), '(?i)with\s+(\d+)\s+text lines');
    if (isnan (nText))
      nText = 13;
    end
    text = headLines (rec, i, i + nText - 1);
    i = i + nText;
    [ints, i] = cosmosHeader (rec, i, 'Integer', 'int');
    [reals, i, realText] = cosmosHeader (rec, i, 'Real', 'real');
    nc = headerNumber (lineOf (rec, i), '^\s*(\d+)\s+Comment line');
    if (isnan (nc))
      fail (rec, i, 'expected the line giving the count of comment lines');
    end
    comments = headLines (rec, i + 1, i + nc);
    i = i + 1 + nc;
    label = cosmosLabel (text, comments);
    % Named tokens: Octave leaves an unmatched group out of 'tokens'.
    re = ['^\s*(?<n>\d+)\s+(?<what>.*?)\s+pts,.*?units\s*=\s*(?<words>[^,(]*?)\s*(?:\((?<code>\d+)\))?' ...
          '\s*,?\s*Format\s*=\s*\(\s*(?<per>\d*)\s*(?<kind>[EFIG])(?<width>\d+)'];
    nBlocks = 0;
    while (true)
      t = regexpi (lineOf (rec, i), re, 'names', 'once');
      if (isempty (t) || isempty (fieldnames (t)))
        if (nBlocks == 0)
          fail (rec, i, sprintf ('expected the data line (''13400 acceleration pts, ... Format=(8f9.6)''), found %s', ...
                                 quoted (rec, rec.starts(min (i, rec.n)), 60)));
        end
        break;
      end
      nBlocks = nBlocks + 1;
      n = str2double (t.n);
      per = 1;
      if (~isempty (t.per))
        per = max (1, str2double (t.per));
      end
      kind = ifelse (upper (t.kind) == 'I', 'int', 'real');
      what = sprintf ('%s values', lower (t.what));
      if (isempty (regexpi (t.what, 'acc', 'once')))
        skipBlock (rec, i + 1, n, per, what);
      else
        v = fixedValues (rec, i + 1, n, per, str2double (t.width), kind, what);
        u = cosmosUnits (t.code, t.words);
        if (isempty (units))
          units = u;
        elseif (~strcmp (units, u))
          fail (rec, i, sprintf ('the channels'' units differ (%s, then %s)', units, u));
        end
        c = channel (label, v, cosmosReal (reals, 34), i);
        c.len = cosmosReal (reals, 35);
        c.lenText = strtrim (realText(:, 35).');
        if (~isnan (cosmosReal (reals, 64)))
          c = withPeak (c, strtrim (realText(:, 64).'), strtrim (realText(:, 65).'));
          if (isnan (cosmosReal (reals, 65)))
            c.peakTime = NaN;
          end
        end
        tm = [ints(40), ints(42:45)];
        if (all (tm ~= -999) && ~isnan (cosmosReal (reals, 30)))
          c.start = isoTime (tm(1), tm(2), tm(3), tm(4), tm(5), reals(30), 0);
        end
        c.header = [text; comments];
        if (isnan (c.dt) || c.dt <= 0)
          fail (rec, first, 'the real header gives no sampling interval (real value 34)');
        end
        chans(end + 1) = c;
      end
      i = i + 1 + ceil (n / per);
    end
    if (~isempty (regexpi (lineOf (rec, i), '^\s*(/&|end.of.data)', 'once')))
      i = i + 1;
    end
    if (isempty (station))
      station = regexp (strjoin (text.', ' '), 'Code:\s*(\S+)', 'tokens', 'once');
      station = [station{:}];
    end
  end
  if (isempty (chans))
    fail (rec, 0, 'a COSMOS file with no acceleration channel');
  end
  r = result ('cosmos', units, station, chans);
end

function [v, i, text] = cosmosHeader (rec, i, what, kind)
  line = lineOf (rec, i);
  t = regexpi (line, ['^\s*(\d+)\s+' what '-header values follow on\s+(\d+)\s+lines,\s*' ...
                     'Format\s*=\s*\(\s*(\d+)\s*[IFEG](\d+)'], 'tokens', 'once');
  if (isempty (t))
    fail (rec, i, sprintf ('expected the line ''100 %s-header values follow on ... lines, Format= (...)''', what));
  end
  n = str2double (t{1});
  per = str2double (t{3});
  if (ceil (n / per) ~= str2double (t{2}))
    fail (rec, i, sprintf ('%d values at %d a line do not take %s lines', n, per, t{2}));
  end
  [v, text] = fixedValues (rec, i + 1, n, per, str2double (t{4}), kind, [lower(what) '-header values']);
  if (numel (v) < 100)
    v(end + 1:100) = -999;
    text(:, end + 1:100) = ' ';
  end
  i = i + 1 + ceil (n / per);
end

function x = cosmosReal (reals, k)
  x = reals(k);
  if (x == -999)
    x = NaN;
  end
end

function label = cosmosLabel (text, comments)
  t = regexp (strjoin (text.', char (10)), '^Sta Chan\s*\S*:\s*([^\s(]+)', 'tokens', 'once', 'lineanchors');
  label = '';
  if (~isempty (t))
    label = t{1};
  end
  if (isempty (label) || any (strcmpi (label, {'Other', '?'})))
    t = regexp (strjoin (comments.', char (10)), '<SCNL>\s*[^.\s]+\.([^.\s]+)', 'tokens', 'once');
    if (~isempty (t))
      label = t{1};
    end
  end
end

function u = cosmosUnits (code, words)
  switch (code)
    case '02'
      u = 'g';
    case '04'
      u = 'cm/s^2';
    case '50'
      u = 'counts';
    otherwise
      u = unitName (words);
  end
end

% ---------------------------------------------------------------------------
% USGS SMC.

function r = readSmc (rec)
  if (rec.n < 28)
    fail (rec, rec.n, 'an SMC file has 27 header lines, then comments and data');
  end
  line1 = lineOf (rec, 1);
  type = sscanf (line1, '%d', 1);
  if (~any (type == [0, 1, 2]))
    fail (rec, 1, sprintf ('an SMC file of type %s holds no acceleration record', excerpt (strtrim (line1))));
  end
  ints = fixedValues (rec, 12, 48, 8, 10, 'int', 'integer-header values');
  reals = fixedValues (rec, 18, 50, 5, 15, 'real', 'real-header values');
  nc = ints(16);
  n = ints(17);
  if (nc < 0 || n < 0)
    fail (rec, 13, 'the integer header gives no count of comment lines or of values');
  end
  for i = 28:27 + nc
    if (isempty (regexp (lineOf (rec, i), '^\|', 'once')))
      fail (rec, i, sprintf ('the header counts %d comment lines, but this one does not start with ''|''', nc));
    end
  end
  first = 28 + nc;
  v = fixedValues (rec, first, n, 8, 10, 'real', 'samples');
  trailing (rec, first + ceil (n / 8), sprintf ('%d values', n));
  rate = reals(2);
  if (rate > 0 && rate < 1e30)
    p = v;
    dt = 1 / rate;
  else
    % No sampling rate: the values are time-value pairs.
    if (mod (n, 2) ~= 0)
      fail (rec, first, 'no sampling rate, and an odd count of values for time-value pairs');
    end
    [p, dt] = evenly (rec, v(1:2:end), v(2:2:end), first + floor ((0:2:n-1) / 8));
  end
  head = headLines (rec, 1, 11);
  c = channel (strtrim (token (head{6}, 'component\s*=\s*(\S+)')), p, dt, first);
  c = withPeak (c, token (head{7}, ['pk[a-z ]*=\s*(' numberPattern() ')']));
  c.header = [head; headLines(rec, 28, 27 + nc)];
  r = result ('smc', 'cm/s^2', strtrim (token (head{6}, 'station\s*=\s*(.*?)\s+component')), c);
end

function s = token (line, re)
  t = regexp (line, re, 'tokens', 'once', 'lineanchors');
  s = '';
  if (~isempty (t))
    s = t{1};
  end
end

% Samples at times t: their step, or an error where they are not evenly
% sampled (each time within a thousandth of a step of the uniform grid from
% the first time to the last).
function [p, dt] = evenly (rec, t, p, lines)
  n = numel (t);
  if (n < 2)
    fail (rec, 0, 'a single time gives no step: at least two lines are needed');
  end
  dt = (t(n) - t(1)) / (n - 1);
  if (~(isfinite (dt) && dt > 0))
    fail (rec, 0, 'the time column does not increase');
  end
  off = abs (t - (t(1) + (0:n-1) * dt)) / dt;
  [worst, k] = max (off);
  if (worst > 1e-3)
    steps = diff (t);
    fail (rec, lines(k), sprintf (['the time column is not uniform (the record is not evenly sampled, ' ...
                                   'steps from %.4g to %.4g): time %.10g is %.3g steps off the grid of step %.10g'], ...
                                  min (steps), max (steps), t(k), worst, dt));
  end
end

% ---------------------------------------------------------------------------
% CSMIP / CGS V1 and V2: per channel a text header, integer and real
% headers, then blocks each opened by a line giving its count, step and
% format; '/&' ends the channel.

function r = readCsmip (rec)
  v1 = ['^\s*(\d+)\s+Accelerogram points at\s+(\S+)\s*pts/sec\s+in units of\s+(.*?)\s*\.?\s*' ...
        'Format:\s*\(\s*(\d+)\s*f(\d+)'];
  v2 = ['^\s*(\d+)\s+points of\s+(accel|veloc|displ)\w*\s+data equally spaced at\s+(\S+?)\s*sec' ...
        '[.,]?\s*(?:in\s+)?(?:\(units:\s*)?([^.()]*?)\s*\)?\.?\s*(?:\(\s*(\d+)\s*f(\d+)[^)]*\))?\s*$'];
  [s1, t1] = regexp (rec.text, v1, 'start', 'tokens', 'lineanchors', 'ignorecase');
  [s2, t2] = regexp (rec.text, v2, 'start', 'tokens', 'lineanchors', 'ignorecase');
  ends = regexp (rec.text, '^/&', 'start', 'lineanchors');
  blocks = [s1, s2];
  tokens = [t1, t2];
  isV1 = [true(size (s1)), false(size (s2))];
  [blocks, order] = sort (blocks);
  tokens = tokens(order);
  isV1 = isV1(order);
  chans = channel ('', [], 0, 0);
  chans(1) = [];
  units = '';
  station = '';
  prevEnd = 0;
  nextFree = 1;
  for b = 1:numel (blocks)
    i = lineAt (rec, blocks(b));
    if (i < nextFree)
      fail (rec, i, 'a block starts inside the previous block''s count of values');
    end
    t = tokens{b};
    if (isV1(b))
      n = str2double (t{1});
      dt = 1 / str2double (t{2});
      u = unitName (t{3});
      per = str2double (t{4});
      width = str2double (t{5});
      accel = true;
    else
      n = str2double (t{1});
      dt = str2double (t{3});
      u = unitName (t{4});
      per = 8;
      width = 10;
      if (numel (t) >= 6 && ~isempty (t{5}))   % the format is the last, optional, groups
        per = str2double (t{5});
        width = str2double (t{6});
      end
      accel = strcmpi (t{2}, 'accel');
    end
    nextFree = i + 1 + ceil (n / per);
    if (~accel)
      skipBlock (rec, i + 1, n, per, 'values');
      continue;
    end
    v = fixedValues (rec, i + 1, n, per, width, 'real', 'samples');
    if (~(dt > 0))
      fail (rec, i, 'the block''s line gives no positive step');
    end
    chEnd = ends(ends > blocks(b));
    if (~isempty (chEnd) && lineAt (rec, chEnd(1)) < nextFree)
      fail (rec, lineAt (rec, chEnd(1)), 'the channel ends before its block''s count of samples');
    end
    before = ends(ends < blocks(b));
    if (~isempty (before))
      prevEnd = lineAt (rec, before(end));
    end
    head = headLines (rec, prevEnd + 1, i - 1);
    text = strjoin (head.', char (10));
    label = token (text, '^\s*Chan\s+\d+:\s*(\S+)');
    c = channel (label, v, dt, i);
    [c.len, c.lenText] = headerNumber (text, ['(?i)Record Length\s*=\s*(' numberPattern() ')\s*sec']);
    pk = regexpi (text, ['Peak acceleration\s*=\s*(' numberPattern() ')\s*\S+\s*at\s*(' ...
                        numberPattern() ')'], 'tokens', 'once');
    if (isempty (pk))
      pk = regexp (text, ['^Units of.*?Max\s*=\s*(' numberPattern() ')\s*\S+\s*,?\s*at\s*(' ...
                          numberPattern() ')'], 'tokens', 'once', 'lineanchors', 'ignorecase');
    end
    if (~isempty (pk))
      c = withPeak (c, pk{1}, pk{2});
    end
    tm = regexpi (text, 'Start time:\s*(\d+)/(\d+)/(\d+),\s*(\d+):(\d+):(\S+?)\s*UTC', 'tokens', 'once');
    if (~isempty (tm))
      x = str2double (tm);
      c.start = isoTime (x(3), x(1), x(2), x(4), x(5), x(6), 0);
    end
    c.header = head;
    if (isempty (units))
      units = u;
    elseif (~strcmp (units, u))
      fail (rec, i, sprintf ('the channels'' units differ (%s, then %s)', units, u));
    end
    if (isempty (station))
      station = token (text, 'Station No\.\s*(\d+)');
    end
    chans(end + 1) = c;
  end
  if (isempty (chans))
    fail (rec, 0, 'a CSMIP file with no acceleration block');
  end
  r = result ('csmip', units, station, chans);
end

% ---------------------------------------------------------------------------
% ESM and ITACA: 'KEY: value' lines, then one sample a line.

function r = readKeyed (rec)
  head = headLines (rec, 1, min (rec.n, 200));
  isKey = ~cellfun ('isempty', regexp (head, '^[A-Z][A-Z0-9_/^.()+-]*:', 'once'));
  last = find (~isKey, 1) - 1;
  if (isempty (last))
    last = numel (head);
  end
  head = head(1:last);
  keys = regexp (head, '^[^:]*', 'match', 'once');
  values = regexprep (head, '^[^:]*:\s?', '');
  get = @(key) keyValue (keys, values, key);
  format = 'dyna';
  if (~isempty (regexp (get ('DATA_VERSION'), '^ITACA', 'once')) && isempty (get ('HEADER_FORMAT')))
    format = 'itaca';
  end
  [n, ~] = headerNumber (get ('NDATA'), '^\s*(\d+)\s*$');
  [dt, ~] = headerNumber (get ('SAMPLING_INTERVAL_S'), '^\s*(\S+)\s*$');
  if (isnan (n))
    fail (rec, keyLine (keys, 'NDATA'), 'no whole-number NDATA in the header');
  end
  if (~(dt > 0))
    fail (rec, keyLine (keys, 'SAMPLING_INTERVAL_S'), 'no positive SAMPLING_INTERVAL_S in the header');
  end
  [v, pos] = freeValues (rec, last + 1, rec.n);
  if (numel (v) < n)
    fail (rec, rec.n, sprintf ('NDATA is %d but the file holds %d samples', n, numel (v)));
  end
  if (numel (v) > n)
    trailing (rec, lineAt (rec, pos(n + 1)), sprintf ('%d samples', n));
    v = v(1:n);
  end
  label = get ('STREAM');
  if (isempty (label))
    label = get ('COMPONENT');
  end
  c = channel (strtrim (label), v, dt, last + 1);
  [c.len, c.lenText] = headerNumber (get ('DURATION_S'), '^\s*(\S+)\s*$');
  pgaKey = keys(~cellfun ('isempty', regexp (keys, '^PGA_', 'once')));
  if (~isempty (pgaKey))
    [~, s] = headerNumber (get (pgaKey{1}), '^\s*(\S+)\s*$');
    [~, ts] = headerNumber (get ('TIME_PGA_S'), '^\s*(\S+)\s*$');
    c = withPeak (c, s, ts);
  end
  tm = sscanf (get ('DATE_TIME_FIRST_SAMPLE_YYYYMMDD_HHMMSS'), '%4d%2d%2d_%2d%2d%f').';
  if (numel (tm) == 6)
    c.start = isoTime (tm(1), tm(2), tm(3), tm(4), tm(5), tm(6), 0);   % ESM and ITACA times are UTC
  end
  c.header = head;
  r = result (format, unitName (get ('UNITS')), strtrim (get ('STATION_CODE')), c);
end

function v = keyValue (keys, values, key)
  k = find (strcmp (keys, key), 1);
  v = '';
  if (~isempty (k))
    v = values{k};
  end
end

function k = keyLine (keys, key)
  k = find (strcmp (keys, key), 1);
  if (isempty (k))
    k = 0;
  end
end

% ---------------------------------------------------------------------------
% GeoNet V1A / V2A: per component 16 text lines, 40 integers (10I8), 60
% reals (10F8), then the acceleration, velocity and displacement counts
% the integers 34 to 36 give, 10 a line in 8 columns.

function r = readGeonet (rec)
  chans = channel ('', [], 0, 0);
  chans(1) = [];
  station = '';
  i = 1;
  while (true)
    i = nextNonBlank (rec, i);
    if (i > rec.n)
      break;
    end
    if (i + 26 > rec.n)
      fail (rec, rec.n, 'the file ends within a component''s header');
    end
    text = headLines (rec, i, i + 15);
    ints = fixedValues (rec, i + 16, 40, 10, 8, 'int', 'integer-header values');
    [reals, realText] = fixedValues (rec, i + 20, 60, 10, 8, 'real', 'real-header values');
    counts = ints(34:36);
    if (any (counts < 0))
      fail (rec, i + 19, 'negative sample counts in the integer header');
    end
    first = i + 26;
    a = fixedValues (rec, first, counts(1), 10, 8, 'real', 'acceleration samples');
    j = first + ceil (counts(1) / 10);
    j = skipBlock (rec, j, counts(2), 10, 'velocity values');
    j = skipBlock (rec, j, counts(3), 10, 'displacement values');
    [stated, ~] = headerNumber (text{10}, '^Number of points\s+(\d+)');
    if (~isnan (stated) && stated ~= counts(1))
      fail (rec, i + 9, sprintf ('%d points in the text, %d acceleration samples in the integer header', ...
                                 stated, counts(1)));
    end
    c = channel (token (text{13}, '^Component\s+(\S+)'), a, reals(26), first);
    if (~(c.dt > 0))
      fail (rec, i + 22, 'the real header gives no sampling interval (real value 26)');
    end
    [c.len, c.lenText] = headerNumber (text{10}, ['Duration\s+(' numberPattern() ')']);
    pk = regexpi (text{14}, ['^Acceleration:\s*peak\s+(' numberPattern() ')\s*\S+\s*at\s*(' ...
                            numberPattern() ')'], 'tokens', 'once');
    if (~isempty (pk))
      c = withPeak (c, pk{1}, pk{2});
    end
    tm = ints([9, 10, 19, 20, 39, 40]);
    c.start = isoTime (tm(1), tm(2), tm(3), tm(4), tm(5), tm(6) / 1000, 0);   % UT
    c.header = text;
    chans(end + 1) = c;
    if (isempty (station))
      station = token (text{2}, '^Site\s+(\S+)');
    end
    i = j;
  end
  if (isempty (chans))
    fail (rec, 0, 'a GeoNet file with no component');
  end
  r = result ('geonet', 'mm/s^2', station, chans);
end

% ---------------------------------------------------------------------------
% CWA Taiwan: '#' header lines, then rows of time, U, N, E.

function r = readCwa (rec)
  first = 1;
  while (first <= rec.n && ~isNumberRow (lineOf (rec, first)))
    first = first + 1;
  end
  head = headLines (rec, 1, first - 1);
  text = strjoin (head.', char (10));
  [rate, ~] = headerNumber (text, ['#SampleRate\(Hz\):\s*(' numberPattern() ')']);
  if (~(rate > 0))
    fail (rec, 0, 'the header gives no positive #SampleRate(Hz)');
  end
  fmt = regexp (text, '#Data:\s*(\d+)\s*F(\d+)', 'tokens', 'once');
  if (isempty (fmt))
    fmt = {'4', '10'};
  end
  cols = str2double (fmt{1});
  width = str2double (fmt{2});
  seq = token (text, '#DataSequence:\s*Time\s+([^\n]*)');
  labels = regexprep (strtrim (strsplit (seq, ';')), '\(.*\)', '');
  labels = strtrim (labels);
  if (numel (labels) ~= cols - 1)
    fail (rec, 0, sprintf ('#DataSequence names %d channels for %d columns after the time', ...
                           numel (labels), cols - 1));
  end
  rows = fixedCount (rec, first, 1, cols * width);
  v = fixedValues (rec, first, rows * cols, cols, width, 'real', 'values');
  v = reshape (v, cols, []);
  dt = 1 / rate;
  % The time column must be the grid of the sampling rate.
  t = v(1, :);
  off = abs (t - (t(1) + (0:rows - 1) * dt)) / dt;
  decimals = str2double (token (text, '#Data:\s*\d+\s*F\d+\.(\d+)'));
  tolT = 0;
  if (~isnan (decimals))
    tolT = 0.5 * 10^(-decimals);
  end
  k = find (off > 1e-3 + tolT / dt, 1);
  if (~isempty (k))
    fail (rec, first + k - 1, sprintf (['the time column is not uniform (the record is not evenly sampled): ' ...
                                        'time %.10g is %.3g steps off the grid of step %.10g'], t(k), off(k), dt));
  end
  [len, lenText] = headerNumber (text, ['#RecordLength\(sec\):\s*(' numberPattern() ')']);
  tm = regexp (text, ['#StartTime\(GMT([+-]\d+)\):\s*(\d+)/(\d+)/(\d+)-(\d+):(\d+):(' numberPattern() ')'], ...
               'tokens', 'once');
  chans = channel ('', [], 0, 0);
  chans(1) = [];
  for j = 1:cols - 1
    c = channel (labels{j}, v(j + 1, :), dt, first);
    c.len = len;
    c.lenText = lenText;
    mx = regexp (text, ['#AmplitudeMAX\.\s*' regexptranslate('escape', labels{j}) ':\s*(' ...
                        numberPattern() ')\s*~\s*(' numberPattern() ')'], 'tokens', 'once');
    if (~isempty (mx))
      [~, which] = max (abs (str2double (mx)));
      c = withPeak (c, mx{which});
    end
    if (~isempty (tm))
      x = str2double (tm);
      c.start = isoTime (x(2), x(3), x(4), x(5), x(6), x(7), x(1));
    end
    c.header = head;
    chans(end + 1) = c;
  end
  r = result ('cwa', unitName (token (text, '#AmplitudeUnit:\s*([^.\s]+)')), ...
              strtrim (token (text, '#StationCode:\s*([^\n]*)')), chans);
end

% ---------------------------------------------------------------------------
% PEER .AT2: text lines, the NPTS/DT line, then exactly NPTS samples read
% row by row.

function r = readPeer (rec)
  head = headLines (rec, 1, 12);
  i = peerLine (head);
  if (i == 0)
    if (rec.n < 5 || numel (head) < 4 || ~isempty (regexpi (strjoin (head(1:min (3, end)).', ' '), 'NPTS', 'once')))
      fail (rec, 0, 'not a PEER record: it has fewer than four header lines');
    end
    fail (rec, 4, 'not a PEER record: the fourth line gives no NPTS (nor any header line after it)');
  end
  line = head{i};
  npts = regexpi (line, 'NPTS\s*=\s*([^\s,]*)', 'tokens', 'once');
  step = regexpi (line, '(?<![A-Za-z])DT\s*=\s*([^\s,]*)', 'tokens', 'once');
  if (isempty (npts) && isempty (step))
    both = regexpi (line, '^\s*(\S+?),?\s+(\S+?),?\s+NPTS\s*,\s*DT', 'tokens', 'once');
    if (~isempty (both))
      npts = both(1);
      step = both(2);
    end
  end
  nth = ordinal (i);
  if (isempty (npts))
    fail (rec, i, sprintf ('not a PEER record: the %s line gives no NPTS', nth));
  end
  if (isempty (step))
    fail (rec, i, sprintf ('the %s line gives no step DT', nth));
  end
  n = strictNumber (npts{1});
  if (~(n >= 1 && n == fix (n)))
    fail (rec, i, sprintf ('NPTS %s is not a positive whole number', quotedText (npts{1})));
  end
  dt = strictNumber (step{1});
  if (~(dt > 0))
    fail (rec, i, sprintf ('DT %s is not a positive step', quotedText (step{1})));
  end
  [v, pos] = freeValues (rec, i + 1, rec.n);
  if (numel (v) ~= n)
    fail (rec, 0, sprintf ('NPTS is %d but the file holds %d samples', n, numel (v)));
  end
  % A table of times and samples under a PEER-like header is not a PEER
  % record: every line two numbers, every first one on the grid of DT.
  if (n >= 4 && mod (n, 2) == 0)
    lines = arrayfun (@(q) lineAt (rec, q), pos([1, end]));
    rows = lines(2) - lines(1) + 1;
    t = v(1:2:end);
    grid = t(1) + (0:n / 2 - 1) * dt;
    if (rows == n / 2 && all (abs (t - grid) <= 1e-3 * dt) && numel (unique (histcLines (rec, pos))) == n / 2)
      fail (rec, i + 1, sprintf (['the lines hold time-sample pairs (times on a grid of DT %.10g), not ' ...
                                  'PEER samples: this is two-column text with a PEER-like header'], dt));
    end
  end
  c = channel ('', v, dt, i + 1);
  parts = strtrim (strsplit (head{2}, ','));
  if (numel (parts) >= 2)
    c.label = parts{end};
  end
  station = '';
  if (numel (parts) >= 3)
    station = parts{end - 1};
  end
  c.header = head(1:i);
  units = '';
  u = regexpi (head{min (3, i - 1)}, '(?:units of|in)\s+(\S+(?:/\S+)*)\s*$', 'tokens', 'once');
  if (~isempty (u))
    units = unitName (u{1});
  end
  r = result ('at2', units, station, c);
end

function x = strictNumber (s)
  x = NaN;
  if (~isempty (regexp (s, ['^' numberPattern() '$'], 'once')))
    x = str2double (s);
  end
end

function s = ordinal (i)
  names = {'first', 'second', 'third', 'fourth', 'fifth', 'sixth', 'seventh', 'eighth', ...
           'ninth', 'tenth', 'eleventh', 'twelfth'};
  s = names{i};
end

% ---------------------------------------------------------------------------
% Text in columns: time and sample, or samples alone with the step given.

function r = readColumns (rec, step)
  text = rec.text;
  % Comment lines: a # or % as the first character that is not blank.
  marks = find (text == '#' | text == '%');
  header = cell (0, 1);
  if (~isempty (marks))
    lines = unique (histcLines (rec, marks));
    isComment = false (size (lines));
    for k = 1:numel (lines)
      isComment(k) = ~isempty (regexp (lineOf (rec, lines(k)), '^[ \t\f]*[#%]', 'once'));
    end
    lines = lines(isComment);
    header = cell (numel (lines), 1);
    for k = 1:numel (lines)
      header{k} = lineOf (rec, lines(k));
      text(rec.starts(lines(k)):rec.ends(lines(k))) = ' ';
    end
  end
  if (any (text == ','))
    text(text == ',') = ' ';
  end
  starts = tokenStarts (text);
  if (isempty (starts))
    fail (rec, 0, 'it holds no samples');
  end
  counts = histcLines (rec, starts, true);
  dataLines = find (counts > 0);
  first = dataLines(1);
  % A first line that is not numbers: not a layout readrecord knows.
  line = regexprep (lineOf (rec, first), ',', ' ');
  if (~isNumberRow (line))
    bad = regexp (line, ['(?<!\S)(?!' numberPattern() '(?!\S))\S'], 'once');
    if (isempty (bad))
      bad = 1;
    end
    tokText = regexp (line(bad:end), '^\S+', 'match', 'once');
    hint = '';
    if (numel (dataLines) > 1 && isNumberRow (regexprep (lineOf (rec, dataLines(2)), ',', ' ')))
      hint = ' (in text, a header line starts with # or %)';
    end
    fail (rec, first, sprintf (['not a record readrecord knows (K-NET/KiK-net, COSMOS, SMC, CSMIP, ' ...
            'ESM/ITACA, GeoNet, CWA, PEER .AT2, or text of one or two numbers a line): %s is not a number%s'], ...
            quoted (rec, rec.starts(first) + bad - 1, numel (tokText)), hint));
  end
  columns = 1 + isempty (step);
  wrong = find (counts(dataLines) ~= columns, 1);
  if (~isempty (wrong))
    L = dataLines(wrong);
    if (~isempty (step))
      want = 'one sample, as the step is given';
    elseif (all (counts(dataLines) == 1))
      want = 'a time and a sample (for one sample a line, give the step: readrecord (file, dt))';
    else
      want = 'a time and a sample';
    end
    fail (rec, L, sprintf ('%s where the line should hold %s', plural (counts(L), 'field'), want));
  end
  values = scanNumbers (rec, text, 0, starts);
  clear starts;
  clear text;
  c = channel ('', values, step, first);
  c.header = header;
  if (isempty (step))
    [c.p, c.dt] = evenly (rec, values(1:2:end), values(2:2:end), dataLines);
  end
  r = result ('text', '', '', c);
end

% The line of each (sorted) character position, or with perLine, the
% count of positions on each line.
function out = histcLines (rec, pos, perLine)
  edges = [rec.starts, rec.ends(end) + 2];
  if (nargin > 2 && perLine)
    out = histc (pos, edges);
    out = out(1:rec.n);
  else
    [~, out] = histc (pos, edges);
  end
end

% ---------------------------------------------------------------------------
% Messages.

% The text at character position at, up to n characters, quoted, with at
% most 24 shown and every byte that is not printable ASCII as \xHH.
function s = quoted (rec, at, n)
  src = rec.text;
  if (~isempty (rec.orig))
    src = rec.orig;
  end
  while (n > 1 && at < numel (src) && src(at) == ' ')
    at = at + 1;
    n = n - 1;
  end
  stop = min ([numel(src), at + n - 1, at + 23]);
  piece = src(at:stop);
  nl = find (piece == char (10), 1);
  if (~isempty (nl))
    piece = piece(1:nl - 1);
  end
  s = ['"' escape(strtrim (piece)) '"'];
  if (n > 24 && isempty (nl))
    s = [s(1:end - 1) '..."'];
  end
end

function s = quotedText (t)
  s = ['"' escape(t(1:min (end, 24))) '"'];
  if (numel (t) > 24)
    s = [s(1:end - 1) '..."'];
  end
end

function s = excerpt (t)
  s = escape (t(1:min (end, 40)));
  if (numel (t) > 40)
    s = [s '...'];
  end
end

% The first line from i on that holds more than blanks (rec.n + 1 if none).
function i = nextNonBlank (rec, i)
  while (i <= rec.n && isempty (strtrim (lineOf (rec, i))))
    i = i + 1;
  end
end

function s = escape (t)
  odd = t < ' ' | t > '~';
  if (~any (odd))
    s = t;
    return;
  end
  parts = cell (1, numel (t));
  for k = 1:numel (t)
    if (odd(k))
      parts{k} = sprintf ('\\x%02X', double (t(k)));
    else
      parts{k} = t(k);
    end
  end
  s = [parts{:}];
end

function s = singular (what)
  s = regexprep (what, 's$', '');
end

function v = ifelse (cond, a, b)
  if (cond)
    v = a;
  else
    v = b;
  end
end

function text = plural (n, noun)
  if (n == 1)
    text = sprintf ('1 %s', noun);
  else
    text = sprintf ('%d %ss', n, noun);
  end
end

function fail (rec, line, what)
  if (line > 0)
    error ('readrecord:malformed', 'readrecord: %s, line %d: %s.', rec.file, line, what);
  else
    error ('readrecord:malformed', 'readrecord: %s: %s.', rec.file, what);
  end
end

%!function removeFolder (folder)
%!  confirm_recursive_rmdir (false, 'local');
%!  rmdir (folder, 's');
%!endfunction

%!test
%! ## A two-column file (time, sample) and a one-column file with its step
%! ## given read back as the same row and step.
%! dt = 0.02;  p = [0, 0.125, -0.25, 1e-3, 2.5e-7, -0.0625];
%! folder = tempname ();
%! mkdir (folder);
%! cleanup = onCleanup (@() removeFolder (folder));
%! two = fullfile (folder, 'two.txt');
%! one = fullfile (folder, 'one.txt');
%! fid = fopen (two, 'w');  fprintf (fid, '%.17g %.17g\n', [(0:5) * dt; p]);  fclose (fid);
%! fid = fopen (one, 'w');  fprintf (fid, '%.17g\n', p);  fclose (fid);
%! [q, step] = readrecord (two);
%! assert (q, p);
%! assert (step, dt, 1e-15);
%! [q, step] = readrecord (one, dt);
%! assert (q, p);
%! assert (step, dt);
