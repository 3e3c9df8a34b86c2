%READRECORD  Read a ground-motion record file: its samples, its step and what it is.
%
%   [p, dt] = readrecord (file)
%   [p, dt] = readrecord (file, dt)
%   [p, dt, info] = readrecord (file, ..., 'Channel', k)
%   [p, dt, info] = readrecord (file, ..., 'Units', u)
%
%   Returns the acceleration samples as a 1-by-N row vector p, ready for
%   the package's spectra and time histories, the sampling step dt in
%   seconds, and a struct info saying what was read.  The format is
%   recognised from the file's content (a .AT2 extension only makes a file
%   with no NPTS line an error rather than text).  Recognised:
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
%             ('4000  0.0100  NPTS, DT'); exactly NPTS samples.  The unit
%             where the header states one, in any wording ('IN UNITS OF G',
%             'Units: g', '(gal)').
%   'text'    two-column text (a time and a sample on each line, separated
%             by blanks, tabs or a comma; the step from the time column,
%             which must be uniform), or one-column text with the step
%             given as the second argument.  Lines that start with # or %
%             are comments; lines of description and a line of column
%             titles may come before the numbers (the unit the titles name,
%             't (s)  acc (cm/s/s)', is the record's).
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
%   device, a time column that is not evenly sampled, a header line of a
%   fixed header missing, a count the header's rate and duration deny,
%   data after a CSMIP file's last channel, a last number cut short, a
%   zero rate, step or count.  A record is never silently shortened or
%   shifted.  The errors' identifier is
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
%   See also OSCSTEP, OSCPEAKS, RESPONSEPEAKS, ROTDPEAKS, MOTIONMEASURES,
%   NGAPERIODS, RECORDTABLE, RECORDTABLE_MERGE, DESIGNTARGET,
%   SCALERECORDS.

% This file holds the help text of the compiled plug-in of the same name,
% which the host calls in its place when the two share a folder.  The
% readers are the core's (core/records/), one registry of formats.
function varargout = readrecord (varargin)
  error ('oscspectra:notBuilt', ['readrecord: the compiled plug-in is not on the path; ' ...
         'this file only holds its help.  Build it with build_plugins in the inst ' ...
         'folder (or bash scripts/build.sh, which writes build/octave).']);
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
