%SCALING_DEMO  A record set scaled to a design spectrum, printed and drawn.
%
%   scaling_demo (folder)
%   scaling_demo (folder, png)
%
%   Takes the PEER NGA-West2 pairs in folder (files RSNn_..._h1.AT2 and
%   RSNn_..._h2.AT2: the two files of each RSN number make a pair), makes
%   their table of RotD spectra with RECORDTABLE in a temporary folder, and
%   scales them with SCALERECORDS to the ASCE 7 design spectrum of
%   SDS = 1 g, SD1 = 0.4 g, TL = 8 s over 0.1 s to 1 s (0.2 and 2 times a
%   building period of 0.5 s), the mean kept at 90 % of the target or above.
%   Prints each record's factor and error and the suite factor, and draws
%   the picture to png (default 'scaling_demo.png').
%
%   See also DESIGNTARGET, SCALERECORDS, RECORDTABLE.

function scaling_demo (folder, png)
  if (nargin < 2 || isempty (png))
    png = 'scaling_demo.png';
  end
  files = dir (fullfile (folder, 'RSN*.AT2'));
  names = sort ({files.name});
  numbers = regexp (names, '^RSN(\d+)_', 'tokens', 'once');
  if (isempty (names) || any (cellfun ('isempty', numbers)))
    error ('scaling_demo: no PEER files RSNn_....AT2 in %s.', folder);
  end
  numbers = cellfun (@(t) t{1}, numbers, 'UniformOutput', false);
  work = tempname ();
  mkdir (work);
  cleanup = onCleanup (@() removeFolder (work));
  list = fullfile (work, 'records.txt');
  fid = fopen (list, 'w');
  for number = unique (numbers)
    pair = names(strcmp (numbers, number{1}));
    if (numel (pair) ~= 2)
      fclose (fid);
      error ('scaling_demo: RSN%s has %d files in %s, not two.', number{1}, numel (pair), folder);
    end
    fprintf (fid, '"%s" "%s"\n', fullfile (folder, pair{1}), fullfile (folder, pair{2}));
  end
  fclose (fid);
  table = fullfile (work, 'spectra.csv');
  evalc ('recordtable (list, table, ''Workers'', 1);');

  target = designtarget ('ASCE7', 'SDS', 1.0, 'SD1', 0.4, 'TL', 8);
  evalc ('r = scalerecords (table, target, ''Range'', [0.1 1], ''Plot'', png);');
  fprintf ('Target: %s\n', target.description);
  fprintf ('RotD100 at 5 %% damping over 0.1 s to 1 s, %d records:\n', numel (r.record));
  fprintf ('  rank  factor   rms error (ln)  record\n');
  for i = 1:numel (r.record)
    [~, base] = fileparts (r.component1{i});
    fprintf ('  %4d  %6.3f   %6.3f          %s\n', r.rank(i), r.factor(i), sqrt (r.mse(i)), base);
  end
  fprintf ('Suite factor %.3f: each kept record applied factor x %.3f.\n', r.suite_factor, r.suite_factor);
  fprintf ('Picture written to %s\n', png);
end

function removeFolder (folder)
  if (exist (folder, 'dir'))
    if (exist ('OCTAVE_VERSION', 'builtin'))
      confirm_recursive_rmdir (false, 'local');
    end
    rmdir (folder, 's');
  end
end
