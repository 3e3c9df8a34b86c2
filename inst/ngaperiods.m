%NGAPERIODS  The 111 periods of the NGA-West2 response-spectrum tables.
%
%   T = ngaperiods ()
%
%   Returns the periods, in seconds, at which PEER's NGA-West2 flat files
%   tabulate pseudo-spectral accelerations, 0.01 s to 20 s, as a 1-by-111
%   row vector in increasing order.  RECORDTABLE takes them by default, and
%   any plug-in accepts them as its list of periods:
%
%       S = oscpeaks (dt, 0.05, ngaperiods (), p);
%       R = rotdpeaks (dt, 0.05, ngaperiods (), p1, p2, [50 100]);
%
%   See also OSCSTEP, OSCPEAKS, RESPONSEPEAKS, ROTDPEAKS, MOTIONMEASURES,
%   READRECORD, RECORDTABLE, RECORDTABLE_MERGE, DESIGNTARGET,
%   SCALERECORDS.

function varargout = ngaperiods (varargin)
  error ('oscspectra:notBuilt', ['ngaperiods: the compiled plug-in is not on the path; ' ...
         'this file only holds its help.  Build it with build_plugins in the inst ' ...
         'folder (or bash scripts/build.sh, which writes build/octave).']);
end

%!test
%! T = ngaperiods ();
%! assert (size (T), [1 111]);
%! assert (T([1 end]), [0.01 20]);
%! assert (all (diff (T) > 0));
%!error ngaperiods (1)
