%MOTIONMEASURES  Peak, cumulative and duration measures of a record or a pair.
%
%   m = motionmeasures (dt, p)
%   m = motionmeasures (dt, p1, p2)
%   m = motionmeasures (dt, p1, p2, percentiles)
%   m = motionmeasures (..., 'Units', U)
%
%   The measures that flat files and ground-motion models carry beside the
%   spectra, each computed exactly for the record taken, as every function
%   of this package takes it, as linear between its samples: a(t) runs
%   straight from a(k) = p(k) at t = (k-1)*dt to p(k+1) at k*dt.  With
%   a0 = p(k), a1 = p(k+1) and every operation rounded on its own, in the
%   order written:
%
%     PGA    max |p(k)|, the peak over the samples.
%     PGV    max |v(k)|, v(1) = 0, v(k+1) = v(k) + ((a0 + a1)*dt)/2: the
%            velocity of the linear acceleration (the trapezoid rule, which
%            is exact for it), its peak over the sample instants.
%     PGD    max |d(k)|, d(1) = 0,
%            d(k+1) = (d(k) + v(k)*dt) + ((2*a0 + a1)*(dt*dt))/6: the
%            displacement, the exact integral of that velocity (a cubic in
%            each interval), its peak over the sample instants.
%     CAV    the integral of |a(t)|, each interval's exactly:
%            (dt*(|a0| + |a1|))/2 where a0*a1 >= 0, and where the signs
%            differ (a zero crossing inside) the two triangles,
%            (dt*(a0^2 + a1^2))/(2*(|a0| + |a1|)); summed in order.
%     AI     the Arias intensity, (pi/(2*g)) * E with E the integral of
%            a(t)^2, each interval's exactly, (dt*((a0^2 + a0*a1) + a1^2))/3,
%            summed in order; g is 9.80665 m/s^2 in the record's unit.
%     D5_75  t75 - t5, and
%     D5_95  t95 - t5, the significant durations: tq is the first instant
%            at which the cumulative integral of a(t)^2 from the start
%            reaches q % of E, found inside its interval (where the
%            cumulative is a cubic in time) to the last place of the time.
%
%   A pair of horizontal components p1, p2 (the same length) gives the
%   measures of the pair over the 180 whole-degree rotations of RotD, as
%   rotdpeaks gives its spectra: for theta = 0, 1, ..., 179 degrees the
%   rotated motion is p1*cos(theta) + p2*sin(theta), and
%     PGA, PGV, PGD, CAV  are the percentiles(q)-th percentile over the 180
%            angles of that measure of the rotated motion (its peak
%            acceleration and CAV from the rotated samples; its velocity
%            and displacement the components' v and d rotated the same
%            way), with rotdpeaks's rule: the linear interpolation at
%            position nn/100*180 + 0.5 of the 180 sorted values (50 the
%            median, RotD50; 100 the largest, RotD100; 0 the smallest);
%     AI     is the mean of the two components' Arias intensities,
%            (AI1 + AI2)/2, which is its average over the angles;
%     D5_75, D5_95  are those of the cumulative integral of
%            a1(t)^2 + a2(t)^2 (the energy of every direction together).
%
%   Arguments:
%     dt           sampling step, a positive finite real double scalar
%     p, p1, p2    the record, or the pair's two components (the same
%                  length), real double vectors, rows or columns; sample k
%                  at time (k-1)*dt.  The sign does not matter: p = -ag
%                  and ag give the same measures.
%     percentiles  the percentiles nn for a pair, a real double vector of
%                  values from 0 to 100; 50 when omitted
%     'Units', U   the record's unit of acceleration, for AI's g: 'g' (the
%                  default, g = 1), 'cm/s^2' or 'gal' (g = 980.665),
%                  'm/s^2' (9.80665) or 'mm/s^2' (9806.65), the names
%                  readrecord's info.units gives.  Only AI depends on it.
%
%   Output: m, a 1-by-1 struct with the fields PGA, PGV, PGD, CAV, AI,
%   D5_75, D5_95, each a real double.  For a pair, PGA, PGV, PGD and CAV
%   are 1-by-nq rows, element q for percentiles(q) (as rotdpeaks's
%   S(:, :, q)), while AI, D5_75 and D5_95, which do not depend on the
%   direction, are scalars: one struct for the pair, so that m.PGA is the
%   list of its percentiles and no measure is given twice, where a struct
%   array over the percentiles would repeat AI and the durations in each
%   element and need [m.PGA] to collect a list.
%
%   Units are the record's: PGA in U, PGV in U*s, PGD in U*s^2, CAV in U*s,
%   AI in U*s (a velocity: for a record in g multiply by 9.80665 for m/s,
%   for one in cm/s^2 divide by 100), durations in the time unit of dt
%   (s).  The same motion in g and in cm/s^2 gives the same AI in m/s.
%
%   Outcomes without a message:
%     - A NaN or infinite sample (in either component of a pair) gives NaN
%       for every measure, and so does an empty record.
%     - A record of one sample gives PGA = |p(1)| and 0 for the others; a
%       record of zeros gives 0 for every measure (the cumulative reaches
%       0 at the start).
%     - A sample beyond about 1e154 in magnitude overflows its square: AI
%       is then Inf (NaN where the record changes sign there), CAV NaN,
%       and the durations, fractions of no finite total, NaN.
%     - For a pair, an empty percentiles gives 1-by-0 PGA, PGV, PGD and CAV
%       and the other three as usual.
%
%   Messages, checked in this order (the first failure ends the call):
%     Two or more inputs required.            fewer than two inputs
%     One output required.                    more than one output
%     First input argument must be a scalar.  dt is not a real double
%                                             scalar
%     First input argument must be a positive finite step.
%                                             dt is 0, negative, NaN or Inf
%     Second/Third/Fourth input argument must be a real double array.
%                                             a record or the percentiles
%                                             are single, integer, logical,
%                                             complex, sparse, a cell or a
%                                             struct (a char array there
%                                             starts the options)
%     Second/Third/Fourth input argument must be a vector.
%                                             more than one row and more
%                                             than one column
%     Second/Third/Fourth input argument has more than 2147483647 elements.
%     Second and third input arguments must have the same length.
%     Fourth input argument must hold percentiles from 0 to 100.
%                                             a percentile below 0, above
%                                             100 or NaN
%     Options come in pairs: 'Units', U.      a name without its value
%     An option name must be text: the only option is 'Units'.
%     Unknown option 'NAME': the only option is 'Units'.
%     Unknown option: the only option is 'Units'.
%                                             a name that is not one row of
%                                             text, or is 64 or more long
%     Units must be 'g', 'cm/s^2' (or 'gal'), 'm/s^2' or 'mm/s^2'.
%                                             any other unit, '' and
%                                             'counts' included: the
%                                             info.units of a file that
%                                             states no unit, or of raw
%                                             data, whose unit must be
%                                             found and given
%
%   Examples: a record read from its file, in the unit it states, and the
%   same in m/s^2, for AI in m/s and PGV in m/s:
%     [p, dt, info] = readrecord (file);
%     m = motionmeasures (dt, p, 'Units', info.units);
%     [p, dt] = readrecord (file, 'Units', 'm/s^2');
%     m = motionmeasures (dt, p, 'Units', 'm/s^2');
%   RotD50 and RotD100 of a pair:
%     dt = 0.01;  t = (0:2999) * dt;
%     p1 = sin (2*pi*1.5*t) .* t .* exp (-0.5*t);
%     p2 = 0.6 * cos (2*pi*0.8*t) .* t .* exp (-0.4*t);
%     m = motionmeasures (dt, p1, p2, [50, 100]);
%     m.PGA        % [RotD50, RotD100] of the peak acceleration
%
%   See also OSCSTEP, OSCPEAKS, RESPONSEPEAKS, ROTDPEAKS, NGAPERIODS,
%   READRECORD, RECORDTABLE, RECORDTABLE_MERGE, DESIGNTARGET,
%   SCALERECORDS.

% This file holds the help text of the compiled plug-in of the same name,
% which the host calls in its place when the two share a folder.
function varargout = motionmeasures (varargin)
  error ('oscspectra:notBuilt', ['motionmeasures: the compiled plug-in is not on the path; ' ...
         'this file only holds its help.  Build it with build_plugins in the inst ' ...
         'folder (or bash scripts/build.sh, which writes build/octave).']);
end

%!test
%! ## Closed forms for a triangle pulse, 0 to A over tau and back, then
%! ## quiet to T, its corners on samples: v rises to A*tau and d reaches
%! ## A*tau*(T - tau); CAV is A*tau and the integral of a^2 2*A^2*tau/3, whose
%! ## cumulative A^2*t^3/(3*tau^2) on the rise gives t5 = tau*0.1^(1/3) and,
%! ## by symmetry, t75 = 2*tau - tau*0.5^(1/3) and t95 = 2*tau - tau*0.1^(1/3).
%! dt = 0.01;  A = -1.5;  tau = 0.5;
%! a = A * [(0:50) / 50, (49:-1:0) / 50, zeros(1, 300)];
%! T = (numel (a) - 1) * dt;
%! m = motionmeasures (dt, a, 'Units', 'cm/s^2');
%! got = [m.PGA, m.PGV, m.PGD, m.CAV, m.AI, m.D5_75, m.D5_95];
%! want = [-A, -A * tau, -A * tau * (T - tau), -A * tau, pi / (2 * 980.665) * 2 * A^2 * tau / 3, ...
%!         2 * tau - tau * (0.5^(1/3) + 0.1^(1/3)), 2 * tau - 2 * tau * 0.1^(1/3)];
%! assert (got, want, -1e-13);

%!test
%! ## A pair: one struct, the directional measures one per percentile, AI
%! ## the mean of the components'.
%! t = (0:999) * 0.01;
%! p1 = sin (2 * pi * 1.5 * t) .* exp (-0.5 * t);
%! p2 = 0.6 * cos (2 * pi * 0.8 * t) .* exp (-0.4 * t);
%! m = motionmeasures (0.01, p1, p2, [50, 100]);
%! assert (size (m), [1, 1]);
%! assert (size (m.PGA), [1, 2]);
%! assert (m.PGA(1) <= m.PGA(2) && m.PGA(2) <= max (hypot (p1, p2)));
%! assert (m.AI, (motionmeasures (0.01, p1).AI + motionmeasures (0.01, p2).AI) / 2);
