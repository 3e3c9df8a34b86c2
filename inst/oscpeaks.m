%OSCPEAKS  Response-spectrum table of peak pseudo-accelerations.
%
%   S = oscpeaks (dt, zetas, periods, p)
%
%   Give zetas, periods and p as ROW vectors: each is counted by its
%   columns, so a column vector counts as its first value only (a column
%   of damping ratios gives a one-column table, a column record a table of
%   zeros) and a matrix as its first columns-many stored values.  In Octave
%   the plug-in warns of a list or record of more than one row (id
%   oscspectra:columnList, which warning ('off', id) turns off); the
%   results are the same either way.  The 32-bit Windows plug-ins give no
%   warning.  In Octave Ctrl-C stops a long call (a very short period can
%   take hours).
%
%   For every damping ratio zetas(i) and natural period periods(j), steps
%   the oscillator of unit mass
%
%       x'' + 2*zeta*w*x' + w^2*x = p(t),   w = 6.283185308 / T,
%
%   from rest through the record p, taken as linear between its samples,
%   with the exact recurrence for piecewise-linear excitation (Nigam and
%   Jennings).  Each interval of the record is cut into equal substeps no
%   longer than about a tenth of the period, and the peak of |x| is taken
%   over the substep ends.
%   For a ground acceleration ag pass p = -ag (or ag: the sign of x
%   flips, the table does not); x is the displacement relative to the
%   ground.  responsepeaks gives this table together with the displacement,
%   velocity and total-acceleration spectra.
%
%   Accuracy: against the exact response to the piecewise-linear record,
%   the relative error of an entry grows with the ratio T/dt of its period
%   to the step, because the step coefficients are small differences of
%   large terms: about 2.2e-16*(T/(2*pi*dt))^2, and with damping also
%   about 2.2e-16*zeta*(T/(2*pi*dt))^3.  Worst measured, 0 to 70 % damping:
%       T/dt    up to 10    100      1000     10^4     10^5
%       error   2e-14       3e-12    2e-10    6e-7     3e-4
%   (without damping 3e-9 at 10^4 and 5e-7 at 10^5).  For six or more
%   digits keep T/dt below about 10^4, e.g. T below 100 s at dt = 0.01 s.
%
%   Arguments (real double):
%     dt       sampling step of the record, a scalar
%     zetas    damping ratios, fractions of critical damping (0.05 is
%              5 %), a row vector of nd values
%     periods  natural periods, in the time unit of dt, a row vector of
%              np values
%     p        the excitation per unit mass, a row vector of nr samples,
%              sample k at time (k-1)*dt
%
%   Units are the caller's: the spectral ordinates are in the record's
%   unit (g for a ground acceleration in g), the periods in the unit of dt.
%
%   Output: S, an np-by-nd table, one row per period and one column per
%   damping ratio: S(j, i) = w^2 * max|x| for periods(j) and zetas(i).
%   Lists and the record are counted by their columns: a column vector is
%   one value.  An empty list gives an np-by-0 or 0-by-nd table.  A NaN or
%   infinite sample freezes each entry at its value for the record cut
%   just before that sample.
%
%   Outcomes that may surprise, as designed (no message):
%     - A damping ratio of 1 or more (critical or overdamped) gives 0, and
%       so does a NaN one; just below 1 (0.9999999) gives the ordinary
%       value.  A negative ratio above -1 adds energy: the entry grows.
%     - A NaN or infinite step gives 0, and a record of fewer than two
%       samples gives 0.
%     - A zero period gives NaN, and so does a period so small that
%       6.283185308/T overflows (T = 5e-324); a slightly larger one
%       (T = 1e-300 with dt = 1) is refused as too short (below).
%     - A step so large against the period that 10*dt/T overflows
%       (dt = 1e308 with T = 1) gives 0, while one that needs 2^31 substeps
%       or more (dt = 1e300 with T = 1) is refused.
%     - A negative period with a positive step gives 0, and so does a
%       period over a million steps; a negative step gives 0 with a
%       positive period but runs as computed with a negative one (the ratio
%       of step to period is positive).
%
%   Messages, checked in this order (the first failure ends the call):
%     Four inputs required.                   not exactly four inputs
%     One output required.                    not exactly one output
%     First input argument must be a scalar.  dt is not a real double
%                                             scalar
%     Second/Third/Fourth input argument must be a real double array.
%                                             zetas, periods or p is
%                                             single, integer, logical,
%                                             char, complex, sparse, a
%                                             cell or a struct
%     Second/Third/Fourth input argument has columns but no rows.
%                                             a 0-by-N list with N > 0
%     Second/Third/Fourth input argument has more than 2147483647 columns.
%     Period too short for the sampling step: over 2147483647 substeps.
%                                             a period so short that an
%                                             interval of the record would
%                                             need 2^31 substeps or more
%     Table of periods by damping ratios too large for this build to address.
%                                             np*nd entries (or their
%                                             bytes) beyond what the build
%                                             can count: 2^31 - 1 entries
%                                             on the 32-bit Windows build
%
%   Example: spectra at 2, 5 and 10 % damping from 0.05 s to 5 s.
%     dt = 0.01;  t = (0:1999) * dt;
%     p = sin (2*pi*1.5*t) .* t .* exp (-0.5*t);
%     periods = logspace (log10 (0.05), log10 (5), 60);
%     S = oscpeaks (dt, [0.02, 0.05, 0.10], periods, p);
%     semilogx (periods, S)
%
%   See also OSCSTEP, RESPONSEPEAKS, ROTDPEAKS, MOTIONMEASURES, NGAPERIODS,
%   READRECORD, RECORDTABLE, RECORDTABLE_MERGE, DESIGNTARGET,
%   SCALERECORDS.

% This file holds the help text of the compiled plug-in of the same name,
% which the host calls in its place when the two share a folder.
function varargout = oscpeaks (varargin)
  error ('oscspectra:notBuilt', ['oscpeaks: the compiled plug-in is not on the path; ' ...
         'this file only holds its help.  Build it with build_plugins in the inst ' ...
         'folder (or bash scripts/build.sh, which writes build/octave).']);
end

%!function S = rampHoldPeaks (dt, zetas, periods, n, rise)
%! ## The exact peak pseudo-accelerations over the sample times for a load
%! ## that rises linearly from 0 to 1 over RISE and then holds: from rest,
%! ## the response to the unit-slope ramp r(t) = t is
%! ## (t - 2z/w + exp(-z*w*t)*((2z/w)*cos(wd*t) - ((1-2z^2)/wd)*sin(wd*t)))/w^2,
%! ## and the load is (r(t) - r(t - RISE)) / RISE.
%! t = (0:n-1) * dt;
%! S = zeros (numel (periods), numel (zetas));
%! for j = 1:numel (periods)
%!   w = 6.283185308 / periods(j);
%!   for i = 1:numel (zetas)
%!     z = zetas(i);  wd = w * sqrt (1 - z^2);
%!     ramp = @(s) (s - 2*z/w + exp (-z*w*s) .* ((2*z/w) * cos (wd*s) ...
%!                  - ((1 - 2*z^2)/wd) * sin (wd*s))) / w^2 .* (s > 0);
%!     u = (ramp (t) - ramp (t - rise)) / rise;
%!     S(j, i) = w^2 * max (abs (u));
%!   end
%! end
%!endfunction

%!test
%! ## The recurrence is exact for a load linear between samples: against the
%! ## closed-form response to a ramp that then holds, within 1e-9 relative
%! ## (steps of at most a tenth of each period, so no substeps).
%! dt = 0.005;  n = 801;  rise = 0.3;
%! t = (0:n-1) * dt;
%! p = min (t / rise, 1);
%! zetas = [0, 0.02, 0.05, 0.2];
%! periods = [0.1, 0.25, 0.5, 1, 2];
%! S = oscpeaks (dt, zetas, periods, p);
%! assert (size (S), [5, 4]);
%! want = rampHoldPeaks (dt, zetas, periods, n, rise);
%! assert (S, want, -1e-9);

%!test
%! ## Linear in the record: doubling it doubles every entry exactly, and
%! ## negating it changes none.
%! dt = 0.01;  t = (0:799) * dt;
%! p = exp (-0.3 * t) .* (sin (7 * t) + 0.5 * sin (23 * t + 1));
%! S = oscpeaks (dt, [0, 0.05, 0.1], [0.05, 0.3, 1.5, 4], p);
%! assert (isequal (oscpeaks (dt, [0, 0.05, 0.1], [0.05, 0.3, 1.5, 4], 2 * p), 2 * S));
%! assert (isequal (oscpeaks (dt, [0, 0.05, 0.1], [0.05, 0.3, 1.5, 4], -p), S));

%!test
%! ## The documented special entries: a zero period gives NaN; a negative
%! ## period, a damping ratio of one or more and a record of one sample give 0;
%! ## empty lists give empty tables of the other list's length.
%! S = oscpeaks (0.01, [0.05, 1, 2], [0, -1, 1], [0, 1, 0.5, -0.2]);
%! assert (isnan (S(1, 1)));
%! assert (S(2, :), [0, 0, 0]);
%! assert (S(3, 2:3), [0, 0]);
%! assert (S(3, 1) > 0);
%! assert (oscpeaks (0.01, [0.05, 0.1], [0.5, 1], 1), zeros (2, 2));
%! assert (size (oscpeaks (0.01, zeros (1, 0), [0.5, 1], [0, 1])), [2, 0]);
%! assert (size (oscpeaks (0.01, 0.05, zeros (1, 0), [0, 1])), [0, 1]);

%!error <Four inputs required> S = oscpeaks (0.01, 0.05, 1)
%!error <One output required> [S, T] = oscpeaks (0.01, 0.05, 1, [0, 1])
%!error <First input argument must be a scalar> S = oscpeaks ([0.01, 0.02], 0.05, 1, [0, 1])
%!error <Second input argument must be a real double array> S = oscpeaks (0.01, int8 (1), 1, [0, 1])
%!error <Third input argument must be a real double array> S = oscpeaks (0.01, 0.05, {1}, [0, 1])
%!error <Fourth input argument must be a real double array> S = oscpeaks (0.01, 0.05, 1, [0, 1i])
%!error <Period too short for the sampling step> S = oscpeaks (1, 0.05, 1e-12, [0, 1])
