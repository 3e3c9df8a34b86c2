%RECORDTABLE_MERGE  Join the shard files of a record set into one table.
%
%   failed = recordtable_merge (outfile, shardfile1, shardfile2, ...)
%   failed = recordtable_merge (outfile, {shardfile1, shardfile2, ...})
%
%   Joins the files that RECORDTABLE wrote with 'Shard', [k n] for
%   k = 1..n into outfile, and their errors files (each shard file's name
%   with '.errors.csv' appended) into outfile's, rows in the order of the
%   list.  The result is the same, byte for byte, as one RECORDTABLE run
%   over the whole list with the same options.  Returns the number of
%   records that failed, and prints a one-line summary.
%
%   Refuses, writing nothing, unless the files are every shard of one run
%   exactly once, each whole.  The rules, checked in this order (the second
%   to the fifth for each shard file in turn, with its errors file):
%     - the output is a file name ('', '.' and folders are refused) and
%       writing it or its errors file replaces no shard or errors file
%       given (see RECORDTABLE);
%     - each shard file begins with its shard line (K of N, R records, D
%       damping ratios, P percentiles, the run's SHA-256) and the table's
%       header, its errors file with the errors header; both end with a
%       line feed (a file cut short does not);
%     - every row has the header's fields: a record number, the names,
%       stations, channels, start times and unit as text, npts in digits,
%       a measure (PSA or RotDnn) and every other field (the damping
%       ratio, the step, the measures, the spectrum) a number as the table
%       writes numbers; an errors row has five fields, a message or a
%       warning;
%       rows are in list order, each record's together, the errors rows one
%       per record;
%     - a record that failed has no rows, one that only warned has rows;
%       the records with rows and those that failed are, together, as many
%       as shard K of R records has, floor ((R - K) / N) + 1;
%     - all files are of one run (the same N, R, D, P, run and headers),
%       each K from 1 to N once, with its errors file;
%     - each record has D rows (a single component) or D*P (a pair), one
%       per damping ratio and measure, the same for every record;
%     - all records together, in list order, are shard 1's, 2's, ..., N's,
%       1's, ... in turn: no record in two shards, none in the wrong one.
%   (docs/records.md in the sources gives each rule in full.)  Messages:
%     the output file name is empty. / the output NAME is a folder ...
%     writing NAME would replace NAME, a shard (or: the errors file of ...).
%     NAME is not a shard file of recordtable.
%     NAME does not end with a line feed: it is cut short.
%     NAME, line L: ... (a row that is not one, rows out of order, a record
%       of the wrong rows, a failed record with rows, ...)
%     NAME holds C records (...); shard K of N of R records has M.
%     NAME and NAME are of different runs (...).
%     shard K of N is missing.
%     shard K of N is given twice: NAME and NAME.
%     NAME and NAME both hold record L.
%     NAME holds record L, the list's record I, which is shard J's.
%   Both files are written under temporary names in the destination folder
%   and renamed together once complete (as RECORDTABLE's are).
%
%   Example: three tasks, then the merge.
%     for k = 1:3
%       recordtable ('records.txt', sprintf ('part%d.csv', k), 'Shard', [k 3]);
%     end
%     recordtable_merge ('spectra.csv', 'part1.csv', 'part2.csv', 'part3.csv');
%
%   See also OSCSTEP, OSCPEAKS, RESPONSEPEAKS, ROTDPEAKS, MOTIONMEASURES,
%   NGAPERIODS, READRECORD, RECORDTABLE, DESIGNTARGET, SCALERECORDS.


function varargout = recordtable_merge (varargin)
  error ('oscspectra:notBuilt', ['recordtable_merge: the compiled plug-in is not on the path; ' ...
         'this file only holds its help.  Build it with build_plugins in the inst ' ...
         'folder (or bash scripts/build.sh, which writes build/octave).']);
end

%!function removeFolder (d)
%!  confirm_recursive_rmdir (false, "local");
%!  rmdir (d, "s");
%!endfunction

%!test
%! ## Two shards of three records merge to one run's bytes; a shard cut
%! ## short and a shard of another run (other periods) are refused, writing
%! ## nothing.
%! d = tempname ();
%! mkdir (d);
%! cleanup = onCleanup (@() removeFolder (d));
%! t = (0:299) * 0.01;
%! for k = 1:3
%!   fid = fopen ([d "/r" num2str(k) ".txt"], "w");
%!   fprintf (fid, "%.2f %.17g\n", [t; sin(2 * pi * k * t) .* exp(-t)]);
%!   fclose (fid);
%! endfor
%! list = [d "/list.txt"];
%! fid = fopen (list, "w");
%! fprintf (fid, "r1.txt r2.txt\nr3.txt\nr2.txt\n");
%! fclose (fid);
%! o = {"Periods", [0.1 1], "Workers", 1, "RecordUnits", "g"};
%! s = @(name) [d "/" name];
%! evalc ("recordtable (list, s ('one.csv'), o{:});");
%! for k = 1:2
%!   evalc ("recordtable (list, s (sprintf ('s%d.csv', k)), 'Shard', [k 2], o{:});");
%! endfor
%! evalc ("recordtable (list, s ('other.csv'), 'Shard', [2 2], 'Periods', [0.1 2], 'Workers', 1, 'RecordUnits', 'g');");
%! evalc ("recordtable_merge (s ('m.csv'), s ('s1.csv'), s ('s2.csv'));");
%! assert (fileread (s ("m.csv")), fileread (s ("one.csv")));
%! assert (fileread (s ("m.csv.errors.csv")), fileread (s ("one.csv.errors.csv")));
%! text = fileread (s ("s1.csv"));
%! fid = fopen (s ("cut.csv"), "w");
%! fputs (fid, text(1:end-20));
%! fclose (fid);
%! copyfile (s ("s1.csv.errors.csv"), s ("cut.csv.errors.csv"));
%! cases = {{s("cut.csv"), s("s2.csv")},   "cut.csv does not end with a line feed"
%!          {s("s1.csv"), s("other.csv")}, "are of different runs"};
%! for i = 1:rows (cases)
%!   try
%!     evalc ("recordtable_merge (s ('x.csv'), cases{i, 1}{:})");
%!     error ("case %d was not refused", i);
%!   catch err
%!     assert (! isempty (strfind (err.message, cases{i, 2})), err.message);
%!   end_try_catch
%!   assert (! exist (s ("x.csv"), "file") && ! exist (s ("x.csv.errors.csv"), "file"));
%! endfor
