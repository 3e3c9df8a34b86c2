%ROTDPEAKS  Orientation-independent (RotDnn) spectra of two horizontal components.
%
%   S = rotdpeaks (dt, zetas, periods, p1, p2)
%   S = rotdpeaks (dt, zetas, periods, p1, p2, percentiles)
%
%   For every damping ratio zetas(i) and natural period periods(j), steps
%   the oscillator of unit mass
%
%       x'' + 2*zeta*w*x' + w^2*x = p(t),   w = 6.283185308 / T,
%
%   from rest through each component, p1 and p2, exactly as oscpeaks does
%   (the same substeps, coefficients and recurrence), giving x1 and x2 at
%   every substep end.  For the 180 angles theta_k = (k*pi)/180, k = 0 to
%   179, it takes the peak over the substep ends of
%
%       |x1*cos(theta_k) + x2*sin(theta_k)|,
%
%   the peak response to the record rotated by theta_k (the response is
%   linear in the record, so the two agree up to rounding).  The 180 peaks
%   are sorted, and the nn-th percentile is the linear interpolation at
%   position nn/100*180 + 0.5 of the sorted list (positions below 1 or above
%   180 take the end values): 50 is the median (RotD50), 100 the largest
%   (RotD100), 0 the smallest.  The entry is that percentile times w^2, as
%   (peak*w)*w.  Only the rotated points that can raise a peak are
%   projected, and the result is that of projecting every one, bit for bit.
%
%   Arguments (real double):
%     dt           sampling step of both components, a scalar
%     zetas        damping ratios, fractions of critical damping (0.05 is
%                  5 %), a vector of nd values
%     periods      natural periods, in the time unit of dt, a vector of np
%                  values
%     p1, p2       the two horizontal components per unit mass, vectors of
%                  the same length, sample k at time (k-1)*dt
%     percentiles  the percentiles nn to return, a vector of nq values from
%                  0 to 100; 50 when omitted
%   Every list may be a row or a column vector.
%
%   Units are the caller's: the spectral ordinates are in the records' unit
%   (g for ground accelerations in g), the periods in the unit of dt.
%
%   Output: S, an np-by-nd-by-nq array: S(j, i, q) is the percentiles(q)-th
%   percentile for periods(j) and zetas(i) (np-by-nd for one percentile).
%   An empty list gives an empty array of that shape.  As in oscpeaks, a
%   zero period gives NaN; a negative period, a period over a million steps,
%   a damping ratio of one or more, or components of fewer than two samples
%   give 0.  A NaN or infinite sample in either component freezes each
%   entry at its value for the pair cut just before that sample.
%
%   Messages, checked in this order (the first failure ends the call):
%     Five or six inputs required.            not five or six inputs
%     One output required.                    not exactly one output
%     First input argument must be a scalar.  dt is not a real double
%                                             scalar
%     Second/.../Sixth input argument must be a real double array.
%                                             a list is single, integer,
%                                             logical, char, complex,
%                                             sparse, a cell or a struct
%     Second/.../Sixth input argument must be a vector.
%                                             a list has more than one row
%                                             and more than one column
%     Second/.../Sixth input argument has more than 2147483647 elements.
%     Fourth and fifth input arguments must have the same length.
%     Sixth input argument must hold percentiles from 0 to 100.
%                                             a percentile below 0, above
%                                             100 or NaN
%     Result would have more than 2147483647 elements.
%                                             np*nd*nq too large
%     Period too short for the sampling step: over 2147483647 substeps.
%                                             as in oscpeaks
%
%   Example: RotD50 and RotD100 of a synthetic pair at 5 % damping.
%     dt = 0.01;  t = (0:2999) * dt;
%     p1 = sin (2*pi*1.5*t) .* t .* exp (-0.5*t);
%     p2 = 0.6 * cos (2*pi*0.8*t) .* t .* exp (-0.4*t);
%     periods = logspace (-2, 1, 60);
%     S = rotdpeaks (dt, 0.05, periods, p1, p2, [50, 100]);
%     semilogx (periods, S(:, 1, 1), periods, S(:, 1, 2))
%
%   See also OSCSTEP, OSCPEAKS, RESPONSEPEAKS, MOTIONMEASURES, NGAPERIODS,
%   READRECORD, RECORDTABLE, RECORDTABLE_MERGE, DESIGNTARGET,
%   SCALERECORDS.

% This file holds the help text of the compiled plug-in of the same name,
% which the host calls in its place when the two share a folder.
function varargout = rotdpeaks (varargin)
  error ('oscspectra:notBuilt', ['rotdpeaks: the compiled plug-in is not on the path; ' ...
         'this file only holds its help.  Build it with build_plugins in the inst ' ...
         'folder (or bash scripts/build.sh, which writes build/octave).']);
end

%!test
%! ## The definition by brute force, case by case: the peak response to the
%! ## pair rotated by each whole degree, 180 oscpeaks calls, sorted, and
%! ## the percentile interpolated at nn/100*180 + 0.5.  Rotating the record
%! ## rather than the response changes only the rounding.
%! t = @(n, dt) (0:n-1) * dt;
%! wave = @(n, dt, f, d, ph) exp (-d * t (n, dt)) .* sin (2 * pi * f * t (n, dt) + ph);
%! cases = {
%!   ## dt    zetas          periods            nn             p1                                      p2
%!   0.01,  [0, 0.05],     [0.05, 0.5, 2],    [0, 50, 100],  wave(600, 0.01, 1.3, 0.3, 0),           wave(600, 0.01, 0.7, 0.2, 1) + 0.3 * wave(600, 0.01, 4.1, 0.5, 2)
%!   0.02,  0.2,           [0.01, 0.3, 5],    [30, 84.3],    wave(400, 0.02, 2.2, 0.1, 0.5),         wave(400, 0.02, 2.2, 0.1, 0.5 + pi / 3)
%!   0.005, [0.02, 0.7],   [0.1, 1],          [0, 10, 99.9], wave(900, 0.005, 3, 0.4, 0),            0.25 * wave(900, 0.005, 3, 0.4, 0)
%!   0.01,  0.05,          [0.2, 1.5],        [50, 100],     [1, zeros(1, 299)],                     [0, -2, zeros(1, 298)]
%! };
%! for c = 1:rows (cases)
%!   [dt, zetas, periods, nn, p1, p2] = cases{c, :};
%!   R = zeros (numel (periods), numel (zetas), 180);
%!   for k = 0:179
%!     theta = k * pi / 180;
%!     R(:, :, k + 1) = oscpeaks (dt, zetas, periods, p1 * cos (theta) + p2 * sin (theta));
%!   endfor
%!   R = sort (R, 3);
%!   want = zeros (numel (periods), numel (zetas), numel (nn));
%!   for q = 1:numel (nn)
%!     pos = nn(q) / 100 * 180 + 0.5;
%!     lo = min (max (floor (pos), 1), 179);
%!     f = min (max (pos - lo, 0), 1);
%!     want(:, :, q) = (1 - f) * R(:, :, lo) + f * R(:, :, lo + 1);
%!   endfor
%!   got = rotdpeaks (dt, zetas, periods, p1, p2, nn);
%!   scale = max (R, [], 3);
%!   err = max (max (max (abs (got - want) ./ scale)));
%!   assert (err < 1e-12, "case %d: relative error %g", c, err);
%! endfor
