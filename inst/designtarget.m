%DESIGNTARGET  A design or target spectrum of pseudo-accelerations, in g.
%
%   S = designtarget ('ASCE7', 'SDS', SDS, 'SD1', SD1, 'TL', TL)
%   S = designtarget ('EC8', 'Ground', G, 'ag', ag, Name, Value, ...)
%   S = designtarget ('Table', T, Sa)
%   S = designtarget ('Table', file)
%   S = designtarget (..., 'Periods', periods)
%
%   Returns a struct with the fields
%     periods      the periods, in seconds, as a row
%     psa          the spectrum's pseudo-accelerations at them, in g, a row
%     description  one line saying which spectrum it is
%   SCALERECORDS takes it as its target.  The periods are 'Periods'
%   (default: NGAPERIODS, the 111 periods of the NGA-West2 tables, those
%   of a RECORDTABLE table by default); for 'Table', by default the
%   table's own periods.
%
%   'ASCE7': the two-period design spectrum of ASCE 7 (11.4.5 in its 2010
%   edition, 11.4.6 in 2016), from the design accelerations SDS and SD1
%   (in g) and the long-period transition period TL (in s), all required,
%   with T0 = 0.2*SD1/SDS and TS = SD1/SDS:
%     Sa = SDS*(0.4 + 0.6*T/T0)     for T < T0
%     Sa = SDS                      for T0 <= T <= TS
%     Sa = SD1/T                    for TS < T <= TL
%     Sa = SD1*TL/T^2               for T > TL
%   SDS and SD1 must be positive and TL at least TS.
%
%   'EC8': the elastic horizontal spectrum of EN 1998-1 (3.2.2.2):
%     'Ground'   ground type 'A' to 'E' (required)
%     'ag'       design ground acceleration on type A ground, in g
%                (required, positive)
%     'Type'     1 or 2 (default 1): the spectrum for earthquakes of
%                surface-wave magnitude above 5.5 (1) or not (2)
%     'Damping'  viscous damping in percent (default 5), giving the
%                correction eta = sqrt(10/(5 + Damping)), at least 0.55;
%                a value between 0 and 1 warns (designtarget:dampingPercent),
%                as it is likely a ratio
%     'S', 'TB', 'TC', 'TD'   the soil factor and corner periods (s) where
%                a national annex sets its own; by default the
%                recommended values of the standard's Tables 3.2 (Type 1)
%                and 3.3 (Type 2):
%                          Type 1                    Type 2
%                 ground   S     TB    TC    TD      S     TB    TC    TD
%                   A     1.00  0.15  0.40  2.0     1.00  0.05  0.25  1.2
%                   B     1.20  0.15  0.50  2.0     1.35  0.05  0.25  1.2
%                   C     1.15  0.20  0.60  2.0     1.50  0.10  0.25  1.2
%                   D     1.35  0.20  0.80  2.0     1.80  0.10  0.30  1.2
%                   E     1.40  0.15  0.50  2.0     1.60  0.05  0.25  1.2
%   and then
%     Se = ag*S*(1 + T/TB*(2.5*eta - 1))    for T <= TB
%     Se = ag*S*2.5*eta                     for TB <= T <= TC
%     Se = ag*S*2.5*eta*TC/T                for TC <= T <= TD
%     Se = ag*S*2.5*eta*TC*TD/T^2           for T >= TD
%   The standard states these up to 4 s; beyond, the last branch goes on
%   (its Annex A gives displacement spectra for longer periods).  Ground
%   types S1 and S2 need a study of the site: give its spectrum as a
%   'Table'.
%
%   'Table': a spectrum of one's own (a site-specific one), from a vector
%   of periods T (in s, positive, no period twice, in any order) and one
%   of pseudo-accelerations Sa (in g, positive), or from a text file of
%   two columns, period and pseudo-acceleration, separated by blanks, tabs
%   or a comma; lines starting with # or % are skipped, and so is a first
%   line that holds no numbers (a header).  At least two points.  Between
%   its points the spectrum is taken linearly in log T and log Sa; a
%   period outside [min(T), max(T)] is an error.
%
%   Periods may be 0 for 'ASCE7' and 'EC8' (the spectrum's value at T = 0,
%   0.4*SDS or ag*S); otherwise they must be positive and finite.
%
%   Examples:
%     S = designtarget ('ASCE7', 'SDS', 1.0, 'SD1', 0.6, 'TL', 8);
%     S = designtarget ('EC8', 'Type', 1, 'Ground', 'C', 'ag', 0.25);
%     S = designtarget ('Table', [0.1 0.5 1 2 4], [0.5 1.1 0.7 0.33 0.12]);
%     loglog (S.periods, S.psa);  title (S.description);
%
%   See also OSCSTEP, OSCPEAKS, RESPONSEPEAKS, ROTDPEAKS, MOTIONMEASURES,
%   NGAPERIODS, READRECORD, RECORDTABLE, RECORDTABLE_MERGE,
%   SCALERECORDS.

function S = designtarget (kind, varargin)
  if (nargin < 1 || ~ischar (kind))
    error ('designtarget: the first argument is the kind of spectrum: ''ASCE7'', ''EC8'' or ''Table''.');
  end
  switch (upper (kind))
    case 'ASCE7'
      opts = options (varargin, {'SDS', 'SD1', 'TL', 'Periods'});
      S = asce7 (opts);
    case 'EC8'
      opts = options (varargin, {'Type', 'Ground', 'ag', 'Damping', 'S', 'TB', 'TC', 'TD', 'Periods'});
      S = ec8 (opts);
    case 'TABLE'
      [T, Sa, source, rest] = tablePoints (varargin);
      opts = options (rest, {'Periods'});
      S = userTable (T, Sa, source, opts);
    otherwise
      error ('designtarget: unknown kind of spectrum "%s" (ASCE7, EC8, Table).', kind);
  end
end

% The Name, Value pairs as a struct of the names allowed (fields named as
% in allowed; absent ones empty), the periods checked.
function opts = options (args, allowed)
  opts = struct ();
  for k = 1:numel (allowed)
    opts.(allowed{k}) = [];
  end
  if (mod (numel (args), 2) ~= 0)
    error ('designtarget: options come in pairs: a name, then its value.');
  end
  for i = 1:2:numel (args)
    name = args{i};
    if (~ischar (name))
      error ('designtarget: option names must be text.');
    end
    k = find (strcmpi (name, allowed));
    if (isempty (k))
      error ('designtarget: unknown option "%s" for this kind (%s).', name, strjoin (allowed, ', '));
    end
    opts.(allowed{k}) = args{i + 1};
  end
  if (isempty (opts.Periods))
    opts.Periods = [];
  else
    p = opts.Periods;
    if (~(isnumeric (p) && isreal (p) && isvector (p) && all (isfinite (p)) && all (p >= 0)))
      error ('designtarget: Periods must be a vector of periods, finite and not negative.');
    end
    opts.Periods = double (p(:).');
  end
end

% A required or defaulted positive, finite number.
function x = positive (opts, name, default)
  x = opts.(name);
  if (isempty (x))
    if (nargin < 3)
      error ('designtarget: %s is required.', name);
    end
    x = default;
  end
  if (~(isnumeric (x) && isreal (x) && isscalar (x) && isfinite (x) && x > 0))
    error ('designtarget: %s must be a positive number.', name);
  end
  x = double (x);
end

function T = periodsOf (opts)
  T = opts.Periods;
  if (isempty (T))
    T = ngaperiods ();
  end
end

function S = asce7 (opts)
  SDS = positive (opts, 'SDS');
  SD1 = positive (opts, 'SD1');
  TL = positive (opts, 'TL');
  T0 = 0.2 * SD1 / SDS;
  TS = SD1 / SDS;
  if (TL < TS)
    error ('designtarget: TL (%g s) must be at least TS = SD1/SDS (%g s).', TL, TS);
  end
  T = periodsOf (opts);
  Sa = zeros (size (T));
  for i = 1:numel (T)
    t = T(i);
    if (t < T0)
      Sa(i) = SDS * (0.4 + 0.6 * t / T0);
    elseif (t <= TS)
      Sa(i) = SDS;
    elseif (t <= TL)
      Sa(i) = SD1 / t;
    else
      Sa(i) = SD1 * TL / (t * t);
    end
  end
  S.periods = T;
  S.psa = Sa;
  S.description = sprintf ('ASCE 7 design spectrum: SDS = %g g, SD1 = %g g, TL = %g s', SDS, SD1, TL);
end

function S = ec8 (opts)
  type = opts.Type;
  if (isempty (type))
    type = 1;
  end
  if (~(isnumeric (type) && isscalar (type) && (type == 1 || type == 2)))
    error ('designtarget: Type must be 1 or 2.');
  end
  ground = opts.Ground;
  grounds = 'ABCDE';
  if (isempty (ground))
    error ('designtarget: Ground is required (a ground type, ''A'' to ''E'').');
  end
  if (~ischar (ground) || numel (ground) ~= 1 || ~any (upper (ground) == grounds))
    error ('designtarget: Ground must be a ground type, ''A'' to ''E'' (for S1 and S2 give the site''s own spectrum as a ''Table'').');
  end
  ground = upper (ground);
  ag = positive (opts, 'ag');
  xi = opts.Damping;
  if (isempty (xi))
    xi = 5;
  end
  if (~(isnumeric (xi) && isreal (xi) && isscalar (xi) && isfinite (xi) && xi >= 0))
    error ('designtarget: Damping must be a damping in percent, at least 0.');
  end
  xi = double (xi);
  if (xi > 0 && xi < 1)
    % A damping ratio given where a percentage is asked for would raise
    % the spectrum by up to 41 % without a word.
    warning ('designtarget:dampingPercent', ...
             'Damping is in percent: %g means %g %%, not %g %%.', xi, xi, 100 * xi);
  end
  % EN 1998-1, Tables 3.2 (Type 1) and 3.3 (Type 2): S, TB, TC, TD for
  % ground types A to E, the values the standard recommends.
  if (type == 1)
    values = [1.00 0.15 0.40 2.0
              1.20 0.15 0.50 2.0
              1.15 0.20 0.60 2.0
              1.35 0.20 0.80 2.0
              1.40 0.15 0.50 2.0];
  else
    values = [1.00 0.05 0.25 1.2
              1.35 0.05 0.25 1.2
              1.50 0.10 0.25 1.2
              1.80 0.10 0.30 1.2
              1.60 0.05 0.25 1.2];
  end
  row = values(ground == grounds, :);
  soil = positive (opts, 'S', row(1));
  TB = positive (opts, 'TB', row(2));
  TC = positive (opts, 'TC', row(3));
  TD = positive (opts, 'TD', row(4));
  if (~(TB <= TC && TC <= TD))
    error ('designtarget: the corner periods must be in order, TB <= TC <= TD (here %g, %g, %g s).', TB, TC, TD);
  end
  eta = max (sqrt (10 / (5 + xi)), 0.55);
  plateau = ag * soil * 2.5 * eta;
  T = periodsOf (opts);
  Sa = zeros (size (T));
  for i = 1:numel (T)
    t = T(i);
    if (t <= TB)
      Sa(i) = ag * soil * (1 + t / TB * (2.5 * eta - 1));
    elseif (t <= TC)
      Sa(i) = plateau;
    elseif (t <= TD)
      Sa(i) = plateau * TC / t;
    else
      Sa(i) = plateau * TC * TD / (t * t);
    end
  end
  S.periods = T;
  S.psa = Sa;
  S.description = sprintf (['EC8 Type %d elastic spectrum, ground type %s: ag = %g g, ' ...
                            '%g %% damping (S = %g, TB = %g s, TC = %g s, TD = %g s)'], ...
                           type, ground, ag, xi, soil, TB, TC, TD);
end

% The table's points from two vectors or a file, sorted by period, and
% the options after them.
function [T, Sa, source, rest] = tablePoints (args)
  if (isempty (args))
    error ('designtarget: a ''Table'' needs its periods and pseudo-accelerations, or a file of them.');
  end
  if (ischar (args{1}))
    [T, Sa] = readTable (args{1});
    [~, base, ext] = fileparts (args{1});
    source = [' from ' base ext];
    rest = args(2:end);
  else
    if (numel (args) < 2)
      error ('designtarget: a ''Table'' of vectors needs both, the periods and the pseudo-accelerations.');
    end
    T = args{1};
    Sa = args{2};
    ok = @(v) isnumeric (v) && isreal (v) && isvector (v);
    if (~(ok (T) && ok (Sa) && numel (T) == numel (Sa)))
      error ('designtarget: the table''s periods and pseudo-accelerations must be real vectors of one length.');
    end
    T = double (T(:).');
    Sa = double (Sa(:).');
    source = '';
    rest = args(3:end);
  end
  if (numel (T) < 2)
    error ('designtarget: a table needs at least two points (it has %d).', numel (T));
  end
  if (~all (isfinite (T) & T > 0))
    error ('designtarget: the table''s periods must be positive and finite.');
  end
  if (~all (isfinite (Sa) & Sa > 0))
    error ('designtarget: the table''s pseudo-accelerations must be positive and finite (they are interpolated in log Sa).');
  end
  [T, order] = sort (T);
  Sa = Sa(order);
  twice = find (diff (T) == 0, 1);
  if (~isempty (twice))
    error ('designtarget: the table gives the period %g s twice.', T(twice));
  end
end

% A two-column text file: period, pseudo-acceleration.
function [T, Sa] = readTable (file)
  fid = fopen (file, 'r');
  if (fid < 0)
    error ('designtarget: cannot open the table %s.', file);
  end
  text = fread (fid, Inf, '*char').';
  fclose (fid);
  lines = regexp (text, '\r?\n|\r', 'split');
  values = zeros (2, numel (lines));
  n = 0;
  seen = false;
  for k = 1:numel (lines)
    line = strtrim (lines{k});
    if (isempty (line) || line(1) == '#' || line(1) == '%')
      continue;
    end
    fields = regexp (line, '[\s,]+', 'split');
    x = str2double (fields);
    if (numel (fields) ~= 2 || any (isnan (x)))
      if (~seen && all (isnan (x)))
        seen = true;
        continue;
      end
      error ('designtarget: %s, line %d: expected two numbers (period, pseudo-acceleration), found "%s".', ...
             file, k, line);
    end
    seen = true;
    n = n + 1;
    values(:, n) = x(:);
  end
  T = values(1, 1:n);
  Sa = values(2, 1:n);
end

function S = userTable (T, Sa, source, opts)
  periods = opts.Periods;
  if (isempty (periods))
    periods = T;
  end
  if (any (periods <= 0))
    error ('designtarget: the periods of a ''Table'' must be positive (it is interpolated in log T).');
  end
  [psa, outside] = loglog_interp (T, Sa, periods);
  if (any (outside))
    error ('designtarget: the period %g s lies outside the table (%g s to %g s).', ...
           periods(find (outside, 1)), T(1), T(end));
  end
  S.periods = periods;
  S.psa = psa;
  S.description = sprintf ('Target spectrum of %d points%s', numel (T), source);
end

%!test
%! % ASCE 7, SDS = 1, SD1 = 0.6, TL = 8: T0 = 0.12 s, TS = 0.6 s.
%! S = designtarget ('ASCE7', 'SDS', 1, 'SD1', 0.6, 'TL', 8, 'Periods', [0 0.06 0.12 0.6 1.2 8 16]);
%! assert (S.psa, [0.4 0.7 1 1 0.5 0.075 0.01875], 1e-15);
%! assert (S.periods, [0 0.06 0.12 0.6 1.2 8 16]);
%! S = designtarget ('asce7', 'SDS', 1, 'SD1', 0.6, 'TL', 8);
%! assert (S.periods, ngaperiods ());
%!test
%! % EC8 Type 1, ground C, ag = 0.25 g: S = 1.15, TB = 0.2, TC = 0.6, TD = 2.
%! S = designtarget ('EC8', 'Ground', 'C', 'ag', 0.25, 'Periods', [0 0.1 0.2 0.6 1.2 2 4]);
%! assert (S.psa, 0.25 * 1.15 * [1 1.75 2.5 2.5 1.25 0.75 0.1875], 1e-15);
%!test
%! S = designtarget ('Table', [1 0.1 10], [1 0.5 0.1], 'Periods', [0.1 sqrt(0.1) 1 sqrt(10)]);
%! assert (S.psa, [0.5 sqrt(0.5) 1 sqrt(0.1)], 1e-15);
%!error <outside the table> designtarget ('Table', [0.1 1], [1 1], 'Periods', 2)
%!error <Ground must be> designtarget ('EC8', 'Ground', 'S1', 'ag', 0.2)
%!error <TL \(1 s\) must be at least TS> designtarget ('ASCE7', 'SDS', 0.5, 'SD1', 1, 'TL', 1)
%!error <SDS must be a positive number> designtarget ('ASCE7', 'SDS', 0, 'SD1', 1, 'TL', 8)
%!error <unknown kind> designtarget ('NZS1170')
