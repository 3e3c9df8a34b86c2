%OSCSTEP  Time history of a damped linear oscillator under a sampled record.
%
%   [u, v, a] = oscstep (dt, zeta, T, p)
%
%   Give p as a ROW vector: it is counted by its columns, so a column
%   vector is one sample (u = v = 0, a = p(1)) and a matrix its first
%   columns-many stored values.  Keep dt/T at or below sqrt(3)/pi = 0.5513,
%   the stability limit of linear acceleration (whatever the damping):
%   past it the history grows without bound and is wrong, just past it a
%   plausible-looking history, a little further values of 1e46 and more.
%   In Octave the plug-in warns of both (ids oscspectra:columnList and
%   oscspectra:unstableStep, which warning ('off', id) turns off); the
%   results are the same either way.  The 32-bit Windows plug-ins give no
%   warning.  In Octave Ctrl-C stops a long call (10^8 samples take
%   seconds).
%
%   Steps the oscillator of unit mass
%
%       u'' + 2*zeta*w*u' + w^2*u = p(t),   w = 6.283185308 / T,
%
%   from rest through the record p, by Newmark's linear-acceleration
%   method (gamma = 1/2, beta = 1/6) in incremental form.  Every build
%   gives the same results bit for bit.
%
%   The signs: u is the displacement relative to the ground, v = u' its
%   velocity and a = u'' the RELATIVE acceleration, not the total one.  For
%   a ground acceleration ag pass p = -ag; the total (absolute)
%   acceleration is then a - p (= a + ag = -(2*zeta*w*v + w^2*u)).
%   Passing ag itself only flips the signs of u, v and a.  responsepeaks gives
%   the peaks of |u|, |v| and of the total acceleration for many
%   oscillators at once.
%
%   Arguments (real double):
%     dt     sampling step of the record, a scalar
%     zeta   damping ratio, a fraction of critical damping (0.05 is 5 %),
%            a scalar
%     T      natural period, in the time unit of dt, a scalar
%     p      the excitation per unit mass, a row vector of N samples,
%            sample k at time (k-1)*dt: minus the ground acceleration
%
%   Units are the caller's: time is in the unit of dt and T, and the
%   outputs follow from the record's unit.  For a ground acceleration in g
%   and a step in seconds, u is in g*s^2 (times 9.80665 gives metres), v in
%   g*s and a in g.
%
%   Outputs: u, v and a, the displacement, velocity and acceleration, each
%   a 1-by-N row, element k at time (k-1)*dt; u(1) = v(1) = 0 and, for a
%   nonzero period, a(1) = p(1).  The acceleration is carried forward by
%   its increments.
%   The record is counted by its columns: a column vector is one sample.
%   An empty record gives three 1-by-0 rows.  A zero period gives NaN in a
%   from the first sample on; a zero step gives NaN after the first sample.
%   A damping ratio of 1 or more is stepped as it comes (critical and
%   overdamped oscillators are stable); a negative one adds energy.
%
%   Messages, checked in this order (the first failure ends the call):
%     Four inputs required.                   not exactly four inputs
%     Three output required.                  not exactly three outputs
%     First input argument must be a scalar.  dt, zeta or T is not a real
%                                             double scalar
%     Fourth input argument must be a real double array.
%                                             p is single, integer,
%                                             logical, char, complex,
%                                             sparse, a cell or a struct
%     Fourth input argument has columns but no rows.
%                                             p is 0-by-N with N > 0
%     Fourth input argument has more than 2147483647 columns.
%     Fourth input argument too long for this build to address its histories.
%                                             p has more samples than the
%                                             build's memory can count
%                                             (32-bit builds only)
%
%   Example: 5 % damping, a 1 s period, a record at 100 samples a second.
%     dt = 0.01;  t = (0:999) * dt;
%     p = sin (2*pi*t) .* exp (-0.5*t);
%     [u, v, a] = oscstep (dt, 0.05, 1.0, p);
%     plot (t, u)
%
%   See also OSCPEAKS, RESPONSEPEAKS, ROTDPEAKS, MOTIONMEASURES,
%   NGAPERIODS, READRECORD, RECORDTABLE, RECORDTABLE_MERGE,
%   DESIGNTARGET, SCALERECORDS.

% This file holds the help text of the compiled plug-in of the same name,
% which the host calls in its place when the two share a folder.
function varargout = oscstep (varargin)
  error ('oscspectra:notBuilt', ['oscstep: the compiled plug-in is not on the path; ' ...
         'this file only holds its help.  Build it with build_plugins in the inst ' ...
         'folder (or bash scripts/build.sh, which writes build/octave).']);
end

%!test
%! ## Second order: against the exact response to a constant load applied
%! ## from rest, u = (1 - exp(-z*w*t)*(cos(wd*t) + z*w/wd*sin(wd*t))) / w^2,
%! ## the largest error falls by a factor near 4 each time the step halves.
%! T = 1;  z = 0.05;  w = 6.283185308 / T;  wd = w * sqrt (1 - z^2);
%! exact = @(t) (1 - exp (-z*w*t) .* (cos (wd*t) + z*w/wd * sin (wd*t))) / w^2;
%! err = zeros (1, 4);
%! for k = 1:4
%!   n = 10 * 2^k;  dt = T / n;  t = (0:4*n) * dt;
%!   [u, v, a] = oscstep (dt, z, T, ones (size (t)));
%!   err(k) = max (abs (u - exact (t)));
%! end
%! ratio = err(1:end-1) ./ err(2:end);
%! assert (all (ratio > 3.6 & ratio < 4.4), sprintf ('%g ', ratio));
%! assert (err(end) < 1e-3 * max (abs (exact ((0:4000) / 1000))));

%!test
%! ## The response is linear in the record and starts from rest: doubling or
%! ## negating the record doubles or negates every output exactly.
%! dt = 0.01;  t = (0:599) * dt;
%! p = exp (-0.4 * t) .* sin (9 * t) + 0.3 * cos (2.5 * t);
%! [u, v, a] = oscstep (dt, 0.02, 0.7, p);
%! [u2, v2, a2] = oscstep (dt, 0.02, 0.7, 2 * p);
%! [un, vn, an] = oscstep (dt, 0.02, 0.7, -p);
%! assert (isequal ([u2; v2; a2], 2 * [u; v; a]));
%! assert (isequal ([un; vn; an], -[u; v; a]));
%! assert ([u(1), v(1), a(1)], [0, 0, p(1)]);
%! assert (size (u), [1, 600]);

%!test
%! [u, v, a] = oscstep (0.01, 0.05, 1, zeros (1, 0));
%! assert ({size(u), size(v), size(a)}, {[1, 0], [1, 0], [1, 0]});

%!error <Four inputs required> [u, v, a] = oscstep (0.01, 0.05, 1)
%!error <Three output required> u = oscstep (0.01, 0.05, 1, [0, 1])
%!error <First input argument must be a scalar> [u, v, a] = oscstep ([0.01, 0.02], 0.05, 1, [0, 1])
%!error <Fourth input argument must be a real double array> [u, v, a] = oscstep (0.01, 0.05, 1, single ([0, 1]))
%!error <Fourth input argument has columns but no rows> [u, v, a] = oscstep (0.01, 0.05, 1, zeros (0, 3))
