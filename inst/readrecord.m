%READRECORD  Read a ground-motion record file: its samples and its step.
%
%   [p, dt] = readrecord (file)
%   [p, dt] = readrecord (file, dt)
%   [p, dt, header] = readrecord (...)
%
%   Returns the samples as a 1-by-N row vector p, ready for OSCSTEP and
%   OSCPEAKS, and the sampling step dt.  Recognises:
%
%   PEER strong-motion files (.AT2, and the same layout for velocity and
%     displacement): four header lines, the fourth giving the point count
%     and the step, as in
%         NPTS=  16396, DT=   0.005 SEC
%     or, in older files,
%           4000    0.0100    NPTS, DT
%     then the samples, any number to a row, read row by row.  The count
%     must be exactly NPTS.  The unit is the file's (the third header line
%     names it, usually g).
%
%   Two-column text: a time and a sample on each line, separated by blanks,
%     tabs or a comma.  The step is taken from the time column, which must
%     be uniform: every time within a thousandth of a step of the grid
%     that runs from the first time to the last.  The first sample is taken
%     as the record's start, whatever its time.
%
%   One-column text, with the step given as the second argument: one
%     sample on each line.
%
%   In text files, blank lines and lines that start with # or % are
%   skipped (header lists them).  For a PEER file, header holds its four
%   header lines.
%
%   A file that does not match its format raises an error naming the file
%   and, where there is one, the line: a count that differs from NPTS, a
%   field that is not a finite number, a missing or non-positive step, a
%   line with the wrong number of columns, a time column that is not
%   uniform or does not increase.  A record is never silently shortened.
%
%   Example:
%     [p, dt] = readrecord ('RSN8883_14383980_13849360.AT2');
%     S = oscpeaks (dt, 0.05, logspace (-2, 1, 100), p);
%
%   See also OSCSTEP, OSCPEAKS.

function [p, dt, header] = readrecord (file, dt)
  if (nargin < 1 || ~ischar (file))
    error ('readrecord: the first argument must be a file name.');
  end
  stepGiven = nargin >= 2;
  if (~stepGiven)
    dt = [];
  end
  if (stepGiven && ~(isnumeric (dt) && isreal (dt) && isscalar (dt) ...
                     && isfinite (dt) && dt > 0))
    error ('readrecord: the step must be a positive number.');
  end
  fid = fopen (file, 'r');
  if (fid < 0)
    error ('readrecord: cannot open %s.', file);
  end
  text = fread (fid, Inf, '*char').';
  fclose (fid);
  lines = regexp (text, '\r?\n|\r', 'split');

  [~, ~, ext] = fileparts (file);
  peer = numel (lines) >= 4 && ~isempty (regexpi (lines{4}, 'NPTS', 'once'));
  if (peer || strcmpi (ext, '.AT2'))
    if (stepGiven)
      fail (file, 0, 'a PEER record gives its own step; call readrecord (file)');
    end
    [p, dt] = readPeer (file, lines);
    header = lines(1:4).';
  else
    [p, dt, header] = readColumns (file, lines, stepGiven, dt);
  end
end

% The PEER layout: the count and the step from the fourth line, then every
% field of the following lines in order.
function [p, dt] = readPeer (file, lines)
  if (numel (lines) < 4)
    fail (file, 0, 'not a PEER record: it has fewer than four header lines');
  end
  line4 = lines{4};
  npts = regexpi (line4, 'NPTS\s*=\s*([^\s,]*)', 'tokens', 'once');
  step = regexpi (line4, 'DT\s*=\s*([^\s,]*)', 'tokens', 'once');
  if (isempty (npts) && isempty (step))
    % The older layout: the two numbers first, then their names.
    both = regexpi (line4, '^\s*(\S+)\s+(\S+)\s+NPTS\s*,\s*DT', 'tokens', 'once');
    if (~isempty (both))
      npts = both(1);
      step = both(2);
    end
  end
  if (isempty (npts))
    fail (file, 4, 'not a PEER record: the fourth line gives no NPTS');
  end
  if (isempty (step))
    fail (file, 4, 'the fourth line gives no step DT');
  end
  n = str2double (npts{1});
  if (~(isreal (n) && isfinite (n) && n >= 1 && n == fix (n)))
    fail (file, 4, sprintf ('NPTS "%s" is not a positive whole number', npts{1}));
  end
  dt = str2double (step{1});
  if (~(isreal (dt) && isfinite (dt) && dt > 0))
    fail (file, 4, sprintf ('DT "%s" is not a positive step', step{1}));
  end
  [fields, lineOf] = splitFields (lines(5:end), 5:numel (lines));
  p = toNumbers (file, fields, lineOf);
  if (numel (p) ~= n)
    fail (file, 0, sprintf ('NPTS is %d but the file holds %d samples', n, numel (p)));
  end
end

% Text in columns: time and sample, or samples alone with the step given.
function [p, dt, header] = readColumns (file, lines, stepGiven, dt)
  isData = ~cellfun ('isempty', regexp (lines, '^\s*[^\s#%]', 'once'));
  isComment = ~cellfun ('isempty', regexp (lines, '^\s*[#%]', 'once'));
  header = lines(isComment).';
  dataLines = find (isData);
  [fields, lineOf, counts] = splitFields (lines(isData), dataLines);
  if (isempty (fields))
    fail (file, 0, 'it holds no samples');
  end
  columns = 1 + ~stepGiven;
  wrong = find (counts ~= columns, 1);
  if (~isempty (wrong))
    if (stepGiven)
      want = 'one sample, as the step is given';
    elseif (all (counts == 1))
      want = 'a time and a sample (for one sample a line, give the step: readrecord (file, dt))';
    else
      want = 'a time and a sample';
    end
    fail (file, dataLines(wrong), sprintf ('%s where the line should hold %s', ...
                                           plural (counts(wrong), 'field'), want));
  end
  values = toNumbers (file, fields, lineOf);
  if (stepGiven)
    p = values;
    return;
  end
  t = values(1:2:end);
  p = values(2:2:end);
  tLine = lineOf(1:2:end);
  n = numel (t);
  if (n < 2)
    fail (file, 0, 'a single time gives no step: at least two lines are needed');
  end
  dt = (t(n) - t(1)) / (n - 1);
  if (~(isfinite (dt) && dt > 0))
    fail (file, 0, 'the time column does not increase');
  end
  % Each time's distance from the uniform grid, in steps: a missing or a
  % repeated sample puts some time half a step or more off.
  off = abs (t - (t(1) + (0:n-1) * dt)) / dt;
  [worst, k] = max (off);
  if (worst > 1e-3)
    fail (file, tLine(k), sprintf (['the time column is not uniform: time %.10g is %.3g ' ...
                                     'steps off the grid of step %.10g'], t(k), worst, dt));
  end
end

% Every field of the given lines, split at blanks, tabs and commas, with the
% line number of each and the count on each line.
function [fields, lineOf, counts] = splitFields (lines, numbers)
  perLine = regexp (lines, '[^\s,]+', 'match');
  counts = cellfun ('length', perLine);
  fields = [cell(1, 0), perLine{:}];
  % Each line's number written where its fields start, as a step from the
  % previous line's, and summed along: the number repeated over its fields.
  used = counts > 0;
  lineOf = zeros (1, numel (fields));
  if (any (used))
    starts = cumsum ([1, counts(used)]);
    lineOf(starts(1:end-1)) = diff ([0, numbers(used)]);
    lineOf = cumsum (lineOf);
  end
end

% The fields as a row of doubles; the first field that is not a finite real
% number is an error at its line.
function values = toNumbers (file, fields, lineOf)
  values = str2double (fields);
  bad = find (~isfinite (values) | imag (values) ~= 0, 1);
  if (~isempty (bad))
    fail (file, lineOf(bad), sprintf ('"%s" is not a finite number', fields{bad}));
  end
  values = reshape (real (values), 1, []);
end

function text = plural (n, noun)
  if (n == 1)
    text = sprintf ('1 %s', noun);
  else
    text = sprintf ('%d %ss', n, noun);
  end
end

function fail (file, line, what)
  if (line > 0)
    error ('readrecord:malformed', 'readrecord: %s, line %d: %s.', file, line, what);
  else
    error ('readrecord:malformed', 'readrecord: %s: %s.', file, what);
  end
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
