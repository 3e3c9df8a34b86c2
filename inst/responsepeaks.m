%RESPONSEPEAKS  Displacement, velocity and acceleration response spectra of a record.
%
%   S = responsepeaks (dt, zetas, periods, p)
%
%   Give zetas, periods and p as ROW vectors: each is counted by its
%   columns, as in oscpeaks (a column vector counts as its first value
%   only).  In Octave the plug-in warns of a list or record of more than
%   one row (id oscspectra:columnList); the 32-bit Windows plug-ins give no
%   warning.  In Octave Ctrl-C stops a long call.
%
%   The oscillator and its signs.  For every damping ratio zetas(i) and
%   natural period periods(j), the oscillator of unit mass
%
%       u'' + 2*zeta*w*u' + w^2*u = p(t),   w = 6.283185308 / T,
%
%   starts from rest and is stepped through the record p exactly as
%   oscpeaks steps it (linear between samples, the exact recurrence of
%   Nigam and Jennings, each interval cut into equal substeps of at most
%   about T/10), with u, v = u' at every substep end.  u is the
%   displacement relative to the ground and u'' the relative
%   acceleration.  For a ground acceleration ag, pass p = -ag: then
%   u'' + ag = -(2*zeta*w*v + w^2*u) is the total (absolute) acceleration.
%   Passing ag itself only flips the signs of u, v and u'', so every
%   spectrum below, a peak of a magnitude, is the same either way.
%
%   Output: S, a 1-by-1 struct of five np-by-nd tables, one row per period
%   and one column per damping ratio, entry (j, i) for periods(j) and
%   zetas(i), each peak taken over the ends of all substeps:
%     S.SD    displacement spectrum, max|u|: the relative displacement
%             that displacement-based design, pounding and isolator checks
%             read (in the record's unit times time squared)
%     S.PSV   pseudo-velocity, SD*w (tripartite plots, energy)
%     S.PSA   pseudo-acceleration, (SD*w)*w: oscpeaks's table, bit for bit
%     S.SV    relative-velocity spectrum, max|v| (not PSV: the two part at
%             long periods)
%     S.SA    absolute (total) acceleration spectrum, the peak of
%                 |(u*w)*w + ((2*zeta)*w)*v|
%             formed in that order at every substep end: the magnitude of
%             the total acceleration when p = -ag (floor and equipment
%             spectra).  SA equals PSA without damping (bit for bit)
%             and exceeds it with damping, the more so at long periods
%             (where |u| peaks v vanishes, so SA >= PSA up to the grid).
%   Units are the caller's: a record in g with dt in seconds gives SD in
%   g*s^2 (times 9.80665 m/s^2 per g: metres), PSV and SV in g*s, PSA and
%   SA in g.
%
%   The outcomes are oscpeaks's, entry by entry: the same substeps,
%   coefficients and peak rule (a NaN never replaces a peak; a NaN or
%   infinite sample freezes each entry at its value for the record cut just
%   before it).  Where oscpeaks gives NaN, a zero or NaN period or one so
%   small that 6.283185308/T overflows, all five are NaN; where it gives 0
%   (a damping ratio of 1 or more or NaN, a negative period with a positive
%   step, a period over a million steps, a NaN or infinite step, a record
%   of fewer than two samples) all five are 0.  A negative step with a
%   negative period runs as computed, w then negative and PSV with it.
%   Empty lists give empty np-by-0 or 0-by-nd tables.
%
%   Arguments (real double):
%     dt       sampling step of the record, a scalar
%     zetas    damping ratios, fractions of critical damping (0.05 is
%              5 %), a row vector of nd values
%     periods  natural periods, in the time unit of dt, a row vector of
%              np values
%     p        the excitation per unit mass, a row vector of nr samples,
%              sample k at time (k-1)*dt: minus the ground acceleration
%
%   Accuracy: that of oscpeaks (help oscpeaks), for every table.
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
%     Table of periods by damping ratios too large for this build to address.
%                                             np*nd entries (or their
%                                             bytes) beyond what the build
%                                             can count
%     Period too short for the sampling step: over 2147483647 substeps.
%                                             a period so short that an
%                                             interval of the record would
%                                             need 2^31 substeps or more
%
%   Example: the spectra of a ground acceleration ag at 5 % damping, at the
%   NGA-West2 periods, ag passed with its sign flipped (a record file:
%   [ag, dt] = readrecord (file)).
%     dt = 0.01;  t = (0:2999) * dt;
%     ag = 0.3 * sin (2*pi*1.5*t) .* t .* exp (-0.5*t);
%     S = responsepeaks (dt, 0.05, ngaperiods (), -ag);
%     loglog (ngaperiods (), [S.PSA, S.SA])
%     loglog (ngaperiods (), [S.PSV, S.SV])
%
%   See also OSCSTEP, OSCPEAKS, ROTDPEAKS, MOTIONMEASURES, NGAPERIODS,
%   READRECORD, RECORDTABLE, RECORDTABLE_MERGE, DESIGNTARGET,
%   SCALERECORDS.

% This file holds the help text of the compiled plug-in of the same name,
% which the host calls in its place when the two share a folder.
function varargout = responsepeaks (varargin)
  error ('oscspectra:notBuilt', ['responsepeaks: the compiled plug-in is not on the path; ' ...
         'this file only holds its help.  Build it with build_plugins in the inst ' ...
         'folder (or bash scripts/build.sh, which writes build/octave).']);
end

%!test
%! ## Step response: a load of 1 from rest, for which the recurrence is
%! ## exact.  Undamped, x = (1 - cos(w*t))/w^2, v = sin(w*t)/w, and
%! ## w^2*x = 1 - cos(w*t): SD = 2/w^2, SV = 1/w, SA = 2, reached on the
%! ## grid (the period a whole number of steps), so within 1e-9.
%! T = 0.5;  dt = T / 200;  w = 6.283185308 / T;
%! S = responsepeaks (dt, 0, T, ones (1, 401));
%! assert ([S.SD, S.SV, S.SA], [2/w^2, 1/w, 2], -1e-9);
%! assert (S.PSA, oscpeaks (dt, 0, T, ones (1, 401)));

%!test
%! ## The five fields, each np-by-nd; PSA is oscpeaks's table.
%! dt = 0.01;  t = (0:799) * dt;
%! p = exp (-0.3 * t) .* (sin (7 * t) + 0.5 * sin (23 * t + 1));
%! S = responsepeaks (dt, [0, 0.05, 0.2], [0.05, 0.3, 1.5, 4], p);
%! assert (fieldnames (S), {'SD'; 'PSV'; 'PSA'; 'SV'; 'SA'});
%! assert (size (S.SV), [4, 3]);
%! assert (isequal (S.PSA, oscpeaks (dt, [0, 0.05, 0.2], [0.05, 0.3, 1.5, 4], p)));

%!error <Four inputs required> S = responsepeaks (0.01, 0.05, 1)
%!error <One output required> [S, T] = responsepeaks (0.01, 0.05, 1, [0, 1])
%!error <First input argument must be a scalar> S = responsepeaks ([0.01, 0.02], 0.05, 1, [0, 1])
%!error <Third input argument must be a real double array> S = responsepeaks (0.01, 0.05, {1}, [0, 1])
%!error <Period too short for the sampling step> S = responsepeaks (1, 0.05, 1e-12, [0, 1])
