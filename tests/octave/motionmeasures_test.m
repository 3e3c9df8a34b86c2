## Tests of the motionmeasures plug-in in a real Octave.

## The measures of one record by another route than the plug-in's, exact for
## the piecewise-linear record: the velocity by Octave's cumtrapz, the
## displacement by the trapezoid rule on the velocity with its end
## correction (exact for a quadratic), each interval's integral of a^2 by
## Simpson's rule (exact for a quadratic), |a| by the zero crossing's
## position, and each instant as the root of its interval's cubic (roots).
## Several components are summed into one cumulative, as a pair's.
%!function m = bruteMeasures (dt, g, varargin)
%!  E = 0;
%!  for c = 1:numel (varargin)
%!    a = varargin{c}(:).';
%!    n = numel (a);
%!    t = (0:n-1) * dt;
%!    v = cumtrapz (t, a);
%!    d = cumsum ([0, dt * (v(1:end-1) + v(2:end)) / 2 - dt^2 * diff(a) / 12]);
%!    a0 = a(1:end-1);
%!    a1 = a(2:end);
%!    cross = sign (a0) .* sign (a1) < 0;
%!    at = dt * abs (a0) ./ (abs (a0) + abs (a1));
%!    cav = dt * (abs (a0) + abs (a1)) / 2;
%!    cav(cross) = (abs (a0(cross)) .* at(cross) + abs (a1(cross)) .* (dt - at(cross))) / 2;
%!    E = E + dt * (a0.^2 + 4 * ((a0 + a1) / 2).^2 + a1.^2) / 6;
%!    if (c == 1)
%!      m = struct ("PGA", max (abs (a)), "PGV", max (abs (v)), "PGD", max (abs (d)), ...
%!                  "CAV", sum (cav));
%!      A0 = {a0};  A1 = {a1};
%!    else
%!      A0{end+1} = a0;  A1{end+1} = a1;
%!    endif
%!  endfor
%!  m.AI = pi / (2 * g) * sum (E) / numel (varargin);
%!  cumulative = [0, cumsum(E)];
%!  instant = @(q) firstReaching (cumulative, q * cumulative(end), dt, A0, A1);
%!  t5 = instant (0.05);
%!  m.D5_75 = instant (0.75) - t5;
%!  m.D5_95 = instant (0.95) - t5;
%!endfunction

%!function t = firstReaching (cumulative, target, dt, A0, A1)
%!  k = find (cumulative(2:end) >= target, 1);
%!  ## The cubic of the cumulative from the interval's start, in tau.
%!  poly = [0, 0, 0, cumulative(k) - target];
%!  for c = 1:numel (A0)
%!    a0 = A0{c}(k);
%!    b = (A1{c}(k) - a0) / dt;
%!    poly = poly + [b^2 / 3, a0 * b, a0^2, 0];
%!  endfor
%!  r = roots (poly);
%!  r = real (r(abs (imag (r)) < 1e-9 * dt & real (r) >= -1e-9 * dt & real (r) <= dt * (1 + 1e-9)));
%!  t = (k - 1) * dt + min (r);
%!endfunction

%!function v = fieldRow (m)
%!  v = [m.PGA, m.PGV, m.PGD, m.CAV, m.AI, m.D5_75, m.D5_95];
%!endfunction

%!function assertClose (got, want, tol, what)
%!  err = abs (got - want) ./ max (abs (want), realmin);
%!  for k = find (! (err <= tol))
%!    error ("%s, measure %d: got %.17g, want %.17g, relative error %.3g over %.3g", ...
%!           what, k, got(k), want(k), err(k), tol);
%!  endfor
%!endfunction

%!function v = rotdRule (values, nn)
%!  ## RotD's percentiles of 180 values, as a row: the linear interpolation
%!  ## at position nn/100*180 + 0.5 of the sorted values, clamped to the ends.
%!  sorted = sort (values(:));
%!  pos = nn(:) / 100 * 180 + 0.5;
%!  lo = min (max (floor (pos), 1), 179);
%!  f = min (max (pos - lo, 0), 1);
%!  v = ((1 - f) .* sorted(lo) + f .* sorted(lo + 1)).';
%!endfunction

%!function c = cavOf (a0, a1, dt)
%!  ## Each interval's integral of |a| by its zero crossing's position, summed
%!  ## along rows.
%!  at = dt * abs (a0) ./ (abs (a0) + abs (a1));
%!  parts = dt * (abs (a0) + abs (a1)) / 2;
%!  cross = sign (a0) .* sign (a1) < 0;
%!  parts(cross) = (abs (a0(cross)) .* at(cross) + abs (a1(cross)) .* (dt - at(cross))) / 2;
%!  c = sum (parts, 2);
%!endfunction

%!shared dt, burst, p1, p2, names, bits, rotated
%! dt = 0.01;
%! t = (0:799) * dt;
%! ## Zero crossings inside intervals, a decay, and a quiet stretch with a
%! ## later smaller pulse, so that the durations fall in several places.
%! burst = exp (-0.4 * t) .* (sin (7.3 * t + 0.2) + 0.4 * sin (23 * t + 1)) + ...
%!         0.3 * (t > 5) .* sin (11 * t);
%! p1 = burst;
%! p2 = 0.7 * exp (-0.3 * t) .* cos (5.1 * t + 0.3) + 0.2 * sin (17 * t);
%! names = {"PGA", "PGV", "PGD", "CAV", "AI", "D5_75", "D5_95"};
%! bits = @(x) typecast (x(:), "uint64");
%! ## The motion rotated by theta = (k*pi)/180, as RotD rotates it.
%! rotated = @(a1, a2, k) a1 * cos ((k * pi) / 180) + a2 * sin ((k * pi) / 180);

%!test
%! ## Closed forms for a sine sampled M times a half cycle, each half cycle
%! ## mirrored so that its samples are symmetric, five cycles, then quiet.
%! ## With s_k = sin(k*pi/M): the sum of s_k over a half cycle is
%! ## cot(pi/(2M)), of s_k^2 is M/2 and of s_k*s_(k+1) is (M/2)*cos(pi/M).
%! ## So a half cycle's integral of |a| (and the velocity it adds) is
%! ## dt*A*cot(pi/(2M)), its integral of a^2 dt*A^2*M*(2 + cos(pi/M))/6; the
%! ## velocity never goes below 0, so the displacement peaks at the end,
%! ## each cycle adding (P/2)*dt*A*cot(pi/(2M)), P = 2*M*dt; and of ten
%! ## half cycles of equal energy 5, 75 and 95 % are reached at the peaks
%! ## of the first, eighth and tenth, where the record is symmetric.
%! cases = {
%!   ## dt     M    A      units     g
%!   0.01,    20,  0.3,   "g",      1
%!   0.005,   8,   -2.5,  "cm/s^2", 980.665
%!   0.02,    50,  1e-3,  "m/s^2",  9.80665
%!   0.001,   4,   7,     "mm/s^2", 9806.65
%! };
%! for c = 1:rows (cases)
%!   [h, M, A, units, g] = cases{c, :};
%!   s = sin ((0:M/2) * pi / M);
%!   half = [s, s(end-1:-1:1)];
%!   a = A * [repmat([half(1:end-1), -half(1:end-1)], 1, 5), zeros(1, 37)];
%!   k = cot (pi / (2 * M));
%!   area = h * abs (A) * k;
%!   energy = h * A^2 * M * (2 + cos (pi / M)) / 6;
%!   want = [abs(A), area, 5 * M * h * area, 10 * area, pi / (2 * g) * 10 * energy, ...
%!           7 * M * h, 9 * M * h];
%!   m = motionmeasures (h, a, "Units", units);
%!   assert (m.PGA, abs (A));
%!   ## Sums of numel(a) terms, each rounded, and sin's rounding in s_k.
%!   assertClose (fieldRow (m), want, numel (a) * eps, sprintf ("sine case %d", c));
%! endfor

%!test
%! ## Closed forms for a triangle pulse, 0 to A over tau and back over tau,
%! ## then quiet to the end T, its corners on samples: v rises to A*tau; d is
%! ## A*tau*(T - tau) at the end; CAV is A*tau; the integral of a^2 is
%! ## 2*A^2*tau/3, half of it reached at the apex, and its cumulative is
%! ## A^2*t^3/(3*tau^2) on the rise, so t5 = tau*0.1^(1/3), and by symmetry
%! ## t75 = 2*tau - tau*0.5^(1/3), t95 = 2*tau - tau*0.1^(1/3).
%! for c = [0.01, 50, 300, 1.5; 0.002, 7, 20, -0.2; 0.25, 1, 5, 3].'
%!   [h, steps, quiet, A] = num2cell (c){:};
%!   tau = steps * h;
%!   a = A * [(0:steps) / steps, (steps-1:-1:0) / steps, zeros(1, quiet)];
%!   T = (numel (a) - 1) * h;
%!   want = [abs(A), abs(A) * tau, abs(A) * tau * (T - tau), abs(A) * tau, ...
%!           pi / 2 * 2 * A^2 * tau / 3, 2 * tau - tau * (0.5^(1/3) + 0.1^(1/3)), ...
%!           2 * tau - 2 * tau * 0.1^(1/3)];
%!   assertClose (fieldRow (motionmeasures (h, a)), want, 4 * numel (a) * eps, ...
%!                sprintf ("triangle of %d steps", steps));
%! endfor

%!test
%! ## Against the brute force on records with crossings inside intervals:
%! ## the burst, a step response, alternating samples, a short one.
%! records = {burst, [0, ones(1, 40), -ones(1, 13), 0], (-1) .^ (0:30) .* (1:31), [0.2, -0.1, 0.4]};
%! for c = 1:numel (records)
%!   a = records{c};
%!   for u = {{"g", 1}, {"gal", 980.665}}
%!     want = fieldRow (bruteMeasures (dt, u{1}{2}, a));
%!     got = fieldRow (motionmeasures (dt, a, "Units", u{1}{1}));
%!     ## Other summation orders; the instants from the roots of a cubic.
%!     assertClose (got(1:5), want(1:5), 1e-12, sprintf ("record %d", c));
%!     assertClose (got(6:7), want(6:7), 1e-9, sprintf ("record %d durations", c));
%!   endfor
%! endfor

%!test
%! ## Identical to the core run without the host, a record and a pair, the
%! ## outcomes at the edges included.
%! for g = {{"g", 1}, {"cm/s^2", 980.665}, {"m/s^2", 9.80665}}
%!   [u, gv] = g{1}{:};
%!   assert (bits (fieldRow (motionmeasures (dt, burst, "Units", u))), ...
%!           bits (core_reference ("measures", dt, gv, burst)));
%! endfor
%! nn = [0, 50, 100, 37.5];
%! m = motionmeasures (dt, p1, p2, nn);
%! ref = core_reference ("pair-measures", dt, 1, p1, p2, nn);
%! assert (bits ([m.PGA; m.PGV; m.PGD; m.CAV].'), bits (ref(:, 1:4)));
%! assert (bits ([m.AI, m.D5_75, m.D5_95]), bits (ref(1, 5:7)));
%! for a = {[], 2.5, [2.5, -1], zeros(1, 9), 1e200 * [0, 1, -3, 2, 0]}
%!   assert (bits (fieldRow (motionmeasures (dt, a{1}))), ...
%!           bits (core_reference ("measures", dt, 1, a{1})));
%! endfor

%!test
%! ## The pair over the 180 directions, written out: PGA the percentile of
%! ## the rotated motion's max |a|, its CAV from the rotated samples, PGV
%! ## and PGD those of the rotated motion (the plug-in rotates the
%! ## components' v and d: the same up to rounding), by RotD's rule.
%! nn = [0, 50, 100, 30, 84.3];
%! R = zeros (180, 4);
%! for k = 0:179
%!   r = rotated (p1, p2, k);
%!   m = motionmeasures (dt, r);
%!   R(k + 1, :) = [max(abs (r)), m.PGV, m.PGD, m.CAV];
%! endfor
%! R = sort (R);
%! pos = nn / 100 * 180 + 0.5;
%! lo = min (max (floor (pos), 1), 179);
%! f = min (max (pos - lo, 0), 1);
%! want = (1 - f.') .* R(lo, :) + f.' .* R(lo + 1, :);
%! m = motionmeasures (dt, p1, p2, nn);
%! got = [m.PGA; m.PGV; m.PGD; m.CAV].';
%! ## Rounding only: sine and cosine of the plug-in's platform, the
%! ## components' v and d rotated rather than integrated.
%! assert (got, want, -1e-13);
%! assert (size (m.PGA), [1, 5]);
%! ## AI is the mean of the components', which is its average over the
%! ## angles; the durations are the summed cumulative's.
%! one = motionmeasures (dt, p1);
%! two = motionmeasures (dt, p2);
%! assert (bits (m.AI), bits ((one.AI + two.AI) / 2));
%! ai = arrayfun (@(k) motionmeasures (dt, rotated (p1, p2, k)).AI, 0:179);
%! assert (m.AI, mean (ai), -1e-13);
%! want = bruteMeasures (dt, 1, p1, p2);
%! assert ([m.D5_75, m.D5_95], [want.D5_75, want.D5_95], -1e-9);
%! assert (m.AI, want.AI, -1e-12);

%!test
%! ## The real PEER pairs, where the data folder is there: each component
%! ## against the brute force, and the pair against its 180 rotated motions
%! ## written out as whole matrices (every direction's record, velocity and
%! ## displacement), AI and the durations against the summed brute force.
%! files = sort (glob (fullfile (getenv ("OSC_DATA_DIR"), "peer", "*.AT2")));
%! if (isempty (files))
%!   printf ("no PEER records in OSC_DATA_DIR: the real pairs are not tried\n");
%! endif
%! nn = [50, 100, 0];
%! for k = 1:2:numel (files) - 1
%!   [a1, h, info] = readrecord (files{k});
%!   a2 = readrecord (files{k + 1});
%!   for a = {a1, a2}
%!     got = fieldRow (motionmeasures (h, a{1}, "Units", info.units));
%!     want = fieldRow (bruteMeasures (h, 1, a{1}));
%!     assertClose (got(1:5), want(1:5), 1e-12, files{k});
%!     assertClose (got(6:7), want(6:7), 1e-9, files{k});
%!   endfor
%!   m = motionmeasures (h, a1, a2, nn, "Units", info.units);
%!   theta = (0:179).' * pi / 180;
%!   c = cos (theta);
%!   s = sin (theta);
%!   t = (0:numel (a1) - 1) * h;
%!   v1 = cumtrapz (t, a1);
%!   v2 = cumtrapz (t, a2);
%!   d1 = cumsum ([0, h * (v1(1:end-1) + v1(2:end)) / 2 - h^2 * diff(a1) / 12]);
%!   d2 = cumsum ([0, h * (v2(1:end-1) + v2(2:end)) / 2 - h^2 * diff(a2) / 12]);
%!   R = c .* a1 + s .* a2;
%!   want = [rotdRule(max (abs (R), [], 2), nn); ...
%!           rotdRule(max (abs (c .* v1 + s .* v2), [], 2), nn); ...
%!           rotdRule(max (abs (c .* d1 + s .* d2), [], 2), nn); ...
%!           rotdRule(cavOf (R(:, 1:end-1), R(:, 2:end), h), nn)];
%!   assert ([m.PGA; m.PGV; m.PGD; m.CAV], want, -1e-12);
%!   both = bruteMeasures (h, 1, a1, a2);
%!   assert (m.AI, both.AI, -1e-12);
%!   assert ([m.D5_75, m.D5_95], [both.D5_75, both.D5_95], -1e-9);
%!   printf ("%s: RotD50 PGA %.4g g, PGV %.4g g*s, AI %.4g m/s, D5-95 %.4g s\n", files{k}, ...
%!           m.PGA(1), m.PGV(1), m.AI * 9.80665, m.D5_95);
%! endfor

%!test
%! ## The pair's shapes: the median when no percentile is given, rows for
%! ## a column of percentiles, components as rows or columns alike, and an
%! ## empty list of percentiles still gives AI and the durations.
%! m = motionmeasures (dt, p1, p2);
%! assert (bits (fieldRow (m)), bits (fieldRow (motionmeasures (dt, p1, p2, 50))));
%! col = motionmeasures (dt, p1(:), p2, [100; 50; 0]);
%! row = motionmeasures (dt, p1, p2(:), [100, 50, 0]);
%! assert (fieldnames (col), names(:));
%! for f = names
%!   assert (bits (col.(f{1})), bits (row.(f{1})));
%! endfor
%! assert (size (col.PGV), [1, 3]);
%! assert (all (diff (fliplr (row.PGD)) >= 0));
%! none = motionmeasures (dt, p1, p2, []);
%! assert (size (none.PGA), [1, 0]);
%! assert (size (none.CAV), [1, 0]);
%! assert (bits ([none.AI, none.D5_75, none.D5_95]), bits ([m.AI, m.D5_75, m.D5_95]));
%! ## More percentiles than the plug-in takes to one core call: the same
%! ## values as one at a time.
%! many = 0:0.5:100;
%! lots = motionmeasures (dt, p1, p2, many);
%! for q = [1, 32, 33, 64, 65, numel(many)]
%!   assert (bits (lots.CAV(q)), bits (motionmeasures (dt, p1, p2, many(q)).CAV));
%! endfor
%! ## One component and silence: RotD100 is the component's, AI half of it;
%! ## two equal components give the component's AI.
%! z = zeros (size (p1));
%! one = motionmeasures (dt, p1);
%! m = motionmeasures (dt, p1, z, 100);
%! assert (bits ([m.PGA, m.PGV, m.PGD, m.CAV, m.D5_75, m.D5_95]), ...
%!         bits ([one.PGA, one.PGV, one.PGD, one.CAV, one.D5_75, one.D5_95]));
%! assert (bits (m.AI), bits (one.AI / 2));
%! assert (bits (motionmeasures (dt, p1, p1).AI), bits (one.AI));

%!test
%! ## Units: the same motion in g and in cm/s^2 (readrecord's factor), m/s^2
%! ## and mm/s^2 gives the same AI in m/s and the same durations; names are
%! ## readrecord's, the option's name and 'gal' in any case.
%! g = motionmeasures (dt, burst);
%! assert (bits (fieldRow (g)), bits (fieldRow (motionmeasures (dt, burst, "Units", "g"))));
%! for u = {{"cm/s^2", 980.665, 100}, {"gal", 980.665, 100}, {"GAL", 980.665, 100}, ...
%!          {"m/s^2", 9.80665, 1}, {"mm/s^2", 9806.65, 1000}}
%!   [name, factor, per] = u{1}{:};
%!   m = motionmeasures (dt, burst * factor, "UNITS", name);
%!   assert (m.AI / per, g.AI * 9.80665, -1e-13);
%!   assert (m.PGA, g.PGA * factor);
%!   assert ([m.PGV, m.PGD, m.CAV], [g.PGV, g.PGD, g.CAV] * factor, -1e-14);
%!   assert ([m.D5_75, m.D5_95], [g.D5_75, g.D5_95], -1e-12);
%! endfor
%! ## A pair's AI likewise.
%! a = motionmeasures (dt, p1, p2, "Units", "g");
%! b = motionmeasures (dt, p1 * 980.665, p2 * 980.665, [50, 100], "units", "cm/s^2");
%! assert (b.AI / 100, a.AI * 9.80665, -1e-13);

%!test
%! ## From a file: the unit readrecord states is the option's value, and the
%! ## file read in another unit gives the same AI in m/s.
%! d = tempname ();
%! mkdir (d);
%! cleanup = onCleanup (@() remove_tree (d));
%! text = sprintf ("PEER NGA STRONG MOTION DATABASE RECORD\n1, 1/1/2000, Nowhere, 360\n");
%! text = [text sprintf("ACCELERATION TIME SERIES IN UNITS OF G\nNPTS=  800, DT= .0100 SEC\n")];
%! text = [text sprintf(" %24.16E %24.16E %24.16E %24.16E %24.16E\n", burst)];
%! file = fixture (d, "burst.AT2", text);
%! [p, h, info] = readrecord (file);
%! assert (info.units, "g");
%! inG = motionmeasures (h, p, "Units", info.units);
%! assert (bits (fieldRow (inG)), bits (fieldRow (motionmeasures (h, burst))));
%! for u = {{"cm/s^2", 100}, {"m/s^2", 1}, {"mm/s^2", 1000}}
%!   [unit, per] = u{1}{:};
%!   [q, h, info] = readrecord (file, "Units", unit);
%!   assert (info.units, unit);
%!   m = motionmeasures (h, q, "Units", info.units);
%!   assert (m.AI / per, inG.AI * 9.80665, -1e-13);
%! endfor

%!test
%! ## The outcomes without a message: a NaN or infinite sample, in either
%! ## component, or an empty record gives NaN throughout; one sample its
%! ## magnitude and zeros; a record of zeros zeros; squares that overflow an
%! ## infinite AI and no durations.
%! nan7 = NaN (1, 7);
%! cases = {
%!   [],                        nan7
%!   zeros(1, 0),               nan7
%!   [0.1, NaN, 0.2],           nan7
%!   [Inf, 0.1],                nan7
%!   [0.1, 0.2, -Inf],          nan7
%!   -0.25,                     [0.25, 0, 0, 0, 0, 0, 0]
%!   zeros(1, 9),               zeros(1, 7)
%! };
%! for c = 1:rows (cases)
%!   [a, want] = cases{c, :};
%!   assert (fieldRow (motionmeasures (dt, a)), want);
%! endfor
%! m = motionmeasures (dt, 1e200 * [0, 3, 1, 2, 0]);
%! assert ([m.PGA, m.AI], [3e200, Inf]);
%! assert (isnan ([m.D5_75, m.D5_95]));
%! m = motionmeasures (dt, 1e200 * [0, 3, -1, 2, 0]);
%! assert (isnan ([m.AI, m.CAV, m.D5_75, m.D5_95]));
%! for q = {[NaN, p2(2:end)], [p2(1:9), Inf, p2(11:end)]}
%!   m = motionmeasures (dt, p1, q{1}, [50, 100]);
%!   assert (fieldRow (m), NaN (1, 11));
%!   m = motionmeasures (dt, q{1}, p1, 50);
%!   assert (fieldRow (m), nan7);
%! endfor
%! m = motionmeasures (dt, [], [], [0, 100]);
%! assert (size (m.PGA), [1, 2]);
%! assert (isnan (fieldRow (m)));

%!test
%! ## Without an output the struct goes to ans, as for any function.
%! motionmeasures (dt, burst);
%! assert (bits (fieldRow (ans)), bits (fieldRow (motionmeasures (dt, burst))));

%!test
%! ## The refusals, each with its message, the first failed check winning.
%! r = [0.1, -0.2, 0.3];
%! cases = {
%!   {},                                   "Two or more inputs required."
%!   {0.01},                               "Two or more inputs required."
%!   {[0.01, 0.02], r},                    "First input argument must be a scalar."
%!   {single(0.01), r},                    "First input argument must be a scalar."
%!   {"a", r},                             "First input argument must be a scalar."
%!   {1i, r},                              "First input argument must be a scalar."
%!   {0, r},                               "First input argument must be a positive finite step."
%!   {-0.01, r},                           "First input argument must be a positive finite step."
%!   {NaN, r},                             "First input argument must be a positive finite step."
%!   {Inf, r},                             "First input argument must be a positive finite step."
%!   {-0.01, single(r)},                   "First input argument must be a positive finite step."
%!   {0.01, single(r)},                    "Second input argument must be a real double array."
%!   {0.01, int8(r)},                      "Second input argument must be a real double array."
%!   {0.01, r > 0},                        "Second input argument must be a real double array."
%!   {0.01, r + 1i},                       "Second input argument must be a real double array."
%!   {0.01, sparse(r)},                    "Second input argument must be a real double array."
%!   {0.01, {r}},                          "Second input argument must be a real double array."
%!   {0.01, "abc"},                        "Second input argument must be a real double array."
%!   {0.01, [r; r]},                       "Second input argument must be a vector."
%!   {0.01, ones(2, 2, 2)},                "Second input argument must be a vector."
%!   {0.01, r, single(r)},                 "Third input argument must be a real double array."
%!   {0.01, r, [r; r]},                    "Third input argument must be a vector."
%!   {0.01, r, r(1:2)},                    "Second and third input arguments must have the same length."
%!   {0.01, [], 1},                        "Second and third input arguments must have the same length."
%!   {0.01, r, r, int8(50)},               "Fourth input argument must be a real double array."
%!   {0.01, r, r, [50, 60; 70, 80]},       "Fourth input argument must be a vector."
%!   {0.01, r, r, [50, -1]},               "Fourth input argument must hold percentiles from 0 to 100."
%!   {0.01, r, r, 100.5},                  "Fourth input argument must hold percentiles from 0 to 100."
%!   {0.01, r, r, NaN},                    "Fourth input argument must hold percentiles from 0 to 100."
%!   {0.01, r, r, Inf},                    "Fourth input argument must hold percentiles from 0 to 100."
%!   {0.01, r, "Units"},                   "Options come in pairs: 'Units', U."
%!   {0.01, r, r, "Units", "g", "Units"},  "Options come in pairs: 'Units', U."
%!   {0.01, r, r, 50, 3},                  "Options come in pairs: 'Units', U."
%!   {0.01, r, r, 50, 3, "g"},             "An option name must be text: the only option is 'Units'."
%!   {0.01, r, "Unit", "g"},               "Unknown option 'Unit': the only option is 'Units'."
%!   {0.01, r, r, "Channel", 1},           "Unknown option 'Channel': the only option is 'Units'."
%!   {0.01, r, "", "g"},                   "Unknown option '': the only option is 'Units'."
%!   {0.01, r, ["Units"; "Units"], "g"},   "Unknown option: the only option is 'Units'."
%!   {0.01, r, repmat("u", 1, 64), "g"},   "Unknown option: the only option is 'Units'."
%!   {0.01, r, "Units", "counts"},         "Units must be 'g', 'cm/s^2' (or 'gal'), 'm/s^2' or 'mm/s^2'."
%!   {0.01, r, "Units", ""},               "Units must be 'g', 'cm/s^2' (or 'gal'), 'm/s^2' or 'mm/s^2'."
%!   {0.01, r, "Units", "G"},              "Units must be 'g', 'cm/s^2' (or 'gal'), 'm/s^2' or 'mm/s^2'."
%!   {0.01, r, "Units", " g"},             "Units must be 'g', 'cm/s^2' (or 'gal'), 'm/s^2' or 'mm/s^2'."
%!   {0.01, r, "Units", "cm/s2"},          "Units must be 'g', 'cm/s^2' (or 'gal'), 'm/s^2' or 'mm/s^2'."
%!   {0.01, r, "Units", 1},                "Units must be 'g', 'cm/s^2' (or 'gal'), 'm/s^2' or 'mm/s^2'."
%!   {0.01, r, "Units", ["g"; "g"]},       "Units must be 'g', 'cm/s^2' (or 'gal'), 'm/s^2' or 'mm/s^2'."
%!   {0.01, r, "Units", "g", "Units", "x"}, "Units must be 'g', 'cm/s^2' (or 'gal'), 'm/s^2' or 'mm/s^2'."
%! };
%! for c = 1:rows (cases)
%!   [args, want] = cases{c, :};
%!   try
%!     m = motionmeasures (args{:});
%!     error ("case %d: not refused", c);
%!   catch err
%!     assert (strcmp (err.message, ["motionmeasures: " want]), "case %d: %s", c, err.message);
%!   end_try_catch
%! endfor
%! ## More than one output, after the inputs' count.
%! try
%!   [m, n] = motionmeasures (0.01, r);
%!   error ("two outputs: not refused");
%! catch err
%!   assert (err.message, "motionmeasures: One output required.");
%! end_try_catch
%! try
%!   [m, n] = motionmeasures (0.01);
%!   error ("two outputs, one input: not refused");
%! catch err
%!   assert (err.message, "motionmeasures: Two or more inputs required.");
%! end_try_catch
%! ## After every refusal a good call gives the same bits as before.
%! assert (bits (fieldRow (motionmeasures (dt, burst))), bits (core_reference ("measures", dt, 1, burst)));
