%OSCPEAKS  Response-spectrum table of peak pseudo-accelerations.
%
%   S = oscpeaks (dt, zetas, periods, p)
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
%   over the substep ends.  The entries agree with the exact response to
%   within about 1e-9 relative.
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
%   one value.  An empty list gives an np-by-0 or 0-by-nd table.  A zero
%   period gives NaN.  With a positive dt, a negative period gives 0, and so
%   do a period over a million steps, a damping ratio of one or more, and a
%   record of fewer than two samples.  A negative dt gives 0 for a positive
%   period, but with a negative period it runs as computed (the ratio of
%   dt to the period is positive).  A NaN or infinite sample freezes each
%   entry at its value for the record cut just before that sample.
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
%
%   Example: spectra at 2, 5 and 10 % damping from 0.05 s to 5 s.
%     dt = 0.01;  t = (0:1999) * dt;
%     p = sin (2*pi*1.5*t) .* t .* exp (-0.5*t);
%     periods = logspace (log10 (0.05), log10 (5), 60);
%     S = oscpeaks (dt, [0.02, 0.05, 0.10], periods, p);
%     semilogx (periods, S)
%
%   See also OSCSTEP, READRECORD.

% This file holds the help text of the compiled plug-in of the same name,
% which the host calls in its place when the two share a folder.
function varargout = oscpeaks (varargin)
  error ('oscspectra:notBuilt', ['oscpeaks: the compiled plug-in is not on the path; ' ...
         'this file only holds its help.  Build it with build_plugins in the inst ' ...
         'folder (or bash scripts/build.sh, which writes build/octave).']);
end
