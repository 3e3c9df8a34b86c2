%RECORDTABLE  Spectra and ground-motion measures of a record set, as one CSV table.
%
%   failed = recordtable (listfile, outfile)
%   failed = recordtable (listfile, outfile, Name, Value, ...)
%
%   Reads the records that listfile names, computes each one's measures and
%   spectra and writes them to outfile, one row per record, damping ratio
%   and measure, in the order of the list.  Returns the number of records
%   that failed; those are listed in outfile with '.errors.csv' appended,
%   and the run goes on without them.  Prints a one-line summary when done.
%   The program oscspectra-table writes the same files, byte for byte,
%   without Octave or MATLAB (README: building it).
%
%   The list: one record a line, either two file names (the two horizontal
%   components of a record, in that order) or one (a single component).
%   Names are separated by blanks or tabs; a name with blanks in it is
%   written in double or single quotes.  Blank lines and lines whose first
%   character (after blanks) is # or % are skipped, and an unquoted word
%   that starts with # or % ends the line (a comment after the names).  A
%   name that is not absolute is taken relative to the list's folder.  The
%   list is read as bytes: names are passed on and written to the table
%   byte for byte, in UTF-8, Latin-1 or any other encoding that keeps
%   ASCII as ASCII; a NUL byte (a binary or UTF-16 file) is refused with
%   its line before any work.  Each file is read as READRECORD reads it.  A
%   single name for a file of several channels, two of them horizontal
%   accelerations (as READRECORD reports them in info.horizontal), makes a
%   pair of those two; both component columns then give that name.
%
%   Options:
%     'Periods'      natural periods in seconds (default: NGAPERIODS, the
%                    111 periods of the NGA-West2 tables, 0.01 s to 20 s)
%     'Damping'      damping ratios (default 0.05); each gives its own rows
%     'Percentiles'  the RotD percentiles of a pair, values in [0, 100]
%                    (default [50 100]); a single component gets its own
%                    spectrum instead, as measure PSA
%     'Units'        the table's unit of acceleration: 'g' (default),
%                    'cm/s^2' (or 'gal') or 'm/s^2'; every record is
%                    converted to it with standard gravity, 9.80665 m/s^2,
%                    as READRECORD's 'Units' converts
%     'RecordUnits'  the unit of the records whose files state none (text
%                    columns without a titled unit, ...), one of READRECORD's
%                    units; without it such a record fails.  A file in
%                    counts always fails
%     'Workers'      records computed at once, on threads of this process
%                    (default: all cores; never more than the records).  The
%                    32-bit Windows plug-in computes one at a time
%     'Shard'        [k n]: only the records k, k+n, k+2n, ... of the list
%                    (counting records, not lines), for one task of n;
%                    RECORDTABLE_MERGE joins the n shard files
%
%   The table (comma-separated, a header row first):
%     record       the record's line number in the list
%     component1   the file names as the list gives them; component2 is
%     component2     empty for a single component
%     station1     each component's station code, channel (a file of
%     channel1       several channels: its label, such as 360 or Up; else
%     start1         the component the header names) and the UTC time of
%     station2       its first sample (2014-12-31T14:49:45.000Z), where the
%     channel2       file gives them, empty where not (as READRECORD's info
%     start2         gives them); the *2 fields are empty for one component
%     dt, npts     the step in seconds and the number of samples
%     damping      the damping ratio
%     measure      RotD50, RotD100, ... (RotDnn for percentile nn) for a
%                  pair, PSA for a single component
%     units        the table's unit of acceleration ('Units')
%     PGA          peak ground acceleration, in the table's unit
%     PGV, PGD     peak ground velocity (cm/s) and displacement (cm)
%     CAV          cumulative absolute velocity (the table's unit times s)
%     AI           Arias intensity, pi/(2g) times the integral of a^2 (m/s)
%     D5_75, D5_95 significant durations (s): the times between 5 % and
%                  75 %, and 5 % and 95 %, of the integral of a^2
%     T0.010S ...  one column per period, the pseudo-spectral acceleration
%                  in the table's unit, named as the NGA-West2 flat files
%                  name them (three decimals, more where a period needs them
%                  to be read back exactly)
%   The measures are those of MOTIONMEASURES: exact for the record taken
%   as linear between its samples, peaks over the samples.  For a pair,
%   PGA, PGV, PGD and CAV are the row's RotD percentile over the 180
%   rotation angles of that measure of the rotated motion, AI the mean of
%   the two components' and the durations those of a1^2 + a2^2.  A pair's
%   spectra are ROTDPEAKS (dt, zetas, periods, p1, p2, percentiles), a
%   single component's OSCPEAKS (dt, zetas, periods, p), on the record in
%   the table's unit (READRECORD (file, 'Units', u)), bit for bit.
%   Numbers are written in the shortest form that reads back as the same
%   double (0.05 as 0.05, 1e-05 as 1e-05); none is written as -0.  Lines
%   end with a line feed.  Text fields (names, stations, channels) that
%   hold a comma, a quote or a line break, or begin or end with a blank,
%   are quoted as CSV quotes them.
%
%   Periods, damping ratios and percentiles must not repeat; -0 is taken
%   as 0.
%
%   The errors file has the columns record, component1, component2,
%   message, warning: one row for each record that failed (message: a
%   file that is missing or malformed, components of different steps,
%   lengths or stations, or start times more than a step apart, a record
%   of no stated unit, a line naming more than two files) or whose reading
%   warned (warning: READRECORD's warnings for it, such as a peak or step
%   that disagrees with the header, joined by '; '; those not turned off
%   with warning ('off', id)).  A record that warned but was computed has
%   its rows in the table and an empty message; failed counts the rows
%   with a message.  The warnings also go to standard error.  The file is
%   written on every run, with the header alone when nothing failed or
%   warned.
%
%   The table is the same, byte for byte, whatever the number of workers,
%   and whether written in one run or by shards and RECORDTABLE_MERGE:
%   each record is computed on its own and the rows are written in list
%   order.  A shard's file begins with one line more, which the merge
%   checks and leaves out:
%     # recordtable shard K of N, R records, D damping ratios, P percentiles, run H
%   R counts the list's records, H is the SHA-256 of the list's bytes and
%   the options (docs/records.md gives its exact input); RECORDTABLE_MERGE
%   checks each shard whole against it.
%
%   Before any work, the output is refused if it is '', '.', a folder, or
%   if writing it or its errors file would replace the list or a file the
%   list names.  Each file is written under a temporary name in the
%   destination folder, and the two are renamed together once complete
%   (the table first; never one beside the other's previous version), so
%   that a run that is stopped (Ctrl-C stops it within a second) leaves the
%   previous files or none (and, if killed, a hidden .tmp file).  On runs
%   longer than a few seconds, a progress line goes to standard error every
%   five seconds or so: records done, total, time elapsed and an estimate
%   of the time left.
%
%   Example:
%     % records.txt:   RSN8883_14383980_13849360.AT2  RSN8883_14383980_13849090.AT2
%     %                "my records/station 12 EW.AT2"
%     failed = recordtable ('records.txt', 'spectra.csv', 'Damping', [0.02 0.05]);
%
%   See also OSCSTEP, OSCPEAKS, RESPONSEPEAKS, ROTDPEAKS, MOTIONMEASURES,
%   NGAPERIODS, READRECORD, RECORDTABLE_MERGE, DESIGNTARGET,
%   SCALERECORDS.

function varargout = recordtable (varargin)
  error ('oscspectra:notBuilt', ['recordtable: the compiled plug-in is not on the path; ' ...
         'this file only holds its help.  Build it with build_plugins in the inst ' ...
         'folder (or bash scripts/build.sh, which writes build/octave).']);
end

%!test
%! ## Three single components and a missing file, in one run and in two
%! ## merged shards: the same bytes, each row oscpeaks on its record.
%! d = tempname ();
%! mkdir (d);
%! t = (0:299) * 0.01;
%! for k = 1:3
%!   fid = fopen (fullfile (d, sprintf ("r%d.txt", k)), "w");
%!   fprintf (fid, "%.2f %.17g\n", [t; sin(2 * pi * k * t) .* exp(-t)]);
%!   fclose (fid);
%! endfor
%! fid = fopen (fullfile (d, "list.txt"), "w");
%! fprintf (fid, "r1.txt\n# a comment\nr2.txt\nmissing.txt\nr3.txt\n");
%! fclose (fid);
%! list = fullfile (d, "list.txt");
%! out = fullfile (d, "t.csv");
%! o = {"Periods", [0.1 1], "Damping", [0.02 0.05], "Workers", 1, "RecordUnits", "g"};
%! evalc ("failed = recordtable (list, out, o{:});");
%! assert (failed, 1);
%! for k = 1:2
%!   evalc ("recordtable (list, fullfile (d, sprintf ('s%d.csv', k)), 'Shard', [k 2], o{:});");
%! endfor
%! evalc ("recordtable_merge (fullfile (d, 'm.csv'), fullfile (d, 's2.csv'), fullfile (d, 's1.csv'));");
%! for suffix = {"", ".errors.csv"}
%!   assert (fileread ([out suffix{1}]), fileread (fullfile (d, ["m.csv" suffix{1}])));
%! endfor
%! lines = strsplit (fileread (out), "\n");
%! assert (lines{1}, ["record,component1,component2,station1,channel1,start1,station2,channel2,start2," ...
%!                    "dt,npts,damping,measure,units,PGA,PGV,PGD,CAV,AI,D5_75,D5_95,T0.100S,T1.000S"]);
%! assert (! isempty (regexp (fileread ([out ".errors.csv"]), "\n4,missing.txt,,[^\n]*cannot open")));
%! [p, dt] = readrecord (fullfile (d, "r3.txt"));
%! S = oscpeaks (dt, [0.02 0.05], [0.1 1], p);
%! fields = strsplit (lines{7}, ",", "collapsedelimiters", false);
%! assert (str2double (fields([15 22:end])), [max(abs (p)), S(:, 2).']);
%! assert (strjoin (fields(1:14), ","), "5,r3.txt,,,,,,,,0.01,300,0.05,PSA,g");
%! confirm_recursive_rmdir (false, "local");
%! rmdir (d, "s");
