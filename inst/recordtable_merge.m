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
%   exactly once: all of the same n, of the same list and options, each k
%   from 1 to n once, each with its errors file.  Messages:
%     NAME is not a shard file of recordtable.
%     NAME and NAME are of different runs (...).
%     shard K of N is missing.
%     shard K of N is given twice: NAME and NAME.
%   Each file is written under a temporary name in the destination folder
%   and renamed once complete.
%
%   Example: three tasks, then the merge.
%     for k = 1:3
%       recordtable ('records.txt', sprintf ('part%d.csv', k), 'Shard', [k 3]);
%     end
%     recordtable_merge ('spectra.csv', 'part1.csv', 'part2.csv', 'part3.csv');
%
%   See also RECORDTABLE.

function failed = recordtable_merge (outfile, varargin)
  if (nargin < 2 || ~ischar (outfile))
    error ('recordtable_merge: give the output file, then the shard files.');
  end
  files = {};
  for i = 1:numel (varargin)
    if (ischar (varargin{i}))
      files{end + 1} = varargin{i};
    elseif (iscellstr (varargin{i}))
      files = [files, varargin{i}(:).'];
    else
      error ('recordtable_merge: the shard files must be given as names.');
    end
  end
  if (isempty (files))
    error ('recordtable_merge: no shard files given.');
  end

  shards = cell (1, numel (files));
  for i = 1:numel (files)
    shards{i} = readShard (files{i});
  end
  first = shards{1};
  for i = 2:numel (shards)
    s = shards{i};
    if (~strcmp (s.run, first.run) || s.n ~= first.n || s.total ~= first.total ...
        || ~strcmp (s.header, first.header))
      error ('recordtable_merge: %s and %s are of different runs (shard %d of %d of %d records, run %s; shard %d of %d of %d records, run %s).', ...
             first.file, s.file, first.k, first.n, first.total, first.run, s.k, s.n, s.total, s.run);
    end
  end
  n = first.n;
  ks = cellfun (@(s) s.k, shards);
  for k = 1:n
    at = find (ks == k);
    if (isempty (at))
      error ('recordtable_merge: shard %d of %d is missing.', k, n);
    elseif (numel (at) > 1)
      error ('recordtable_merge: shard %d of %d is given twice: %s and %s.', ...
             k, n, shards{at(1)}.file, shards{at(2)}.file);
    end
  end

  % Each shard's rows are in list order; the rows of all, ordered by record
  % (a stable sort keeps each record's own rows in their order).
  rows = struct ('text', {{}}, 'record', []);
  errors = rows;
  for i = 1:numel (shards)
    rows.text = [rows.text, shards{i}.rows.text];
    rows.record = [rows.record, shards{i}.rows.record];
    errors.text = [errors.text, shards{i}.errors.text];
    errors.record = [errors.record, shards{i}.errors.record];
  end
  writeSorted (outfile, first.header, rows);
  writeSorted ([outfile '.errors.csv'], first.errorsHeader, errors);
  failed = numel (errors.record);
  fprintf ('recordtable_merge: %d shards, %d records, %d written to %s, %d failed (listed in %s).\n', ...
           n, first.total, first.total - failed, outfile, failed, [outfile '.errors.csv']);
end

% A shard file and its errors file: which shard of which run, the header
% rows, and the data rows with the record number that each begins with.
function s = readShard (file)
  lines = fileLines (file);
  s.file = file;
  got = [];
  if (~isempty (lines))
    got = regexp (lines{1}, '^# recordtable shard (\d+) of (\d+), (\d+) records, run (\w+)$', ...
                  'tokens', 'once');
  end
  if (isempty (got) || numel (lines) < 2)
    error ('recordtable_merge: %s is not a shard file of recordtable.', file);
  end
  s.k = str2double (got{1});
  s.n = str2double (got{2});
  s.total = str2double (got{3});
  s.run = got{4};
  s.header = lines{2};
  s.rows = numbered (file, lines(3:end));
  errorsFile = [file '.errors.csv'];
  if (exist (errorsFile, 'file') ~= 2)
    error ('recordtable_merge: %s has no errors file %s.', file, errorsFile);
  end
  errorLines = fileLines (errorsFile);
  if (isempty (errorLines))
    error ('recordtable_merge: %s is empty.', errorsFile);
  end
  s.errorsHeader = errorLines{1};
  s.errors = numbered (errorsFile, errorLines(2:end));
end

% The lines of a file, without their line feeds.
function lines = fileLines (file)
  fid = fopen (file, 'r');
  if (fid < 0)
    error ('recordtable_merge: cannot open %s.', file);
  end
  text = fread (fid, Inf, '*char').';
  fclose (fid);
  lines = strsplit (text, sprintf ('\n'));
  if (isempty (lines{end}))
    lines(end) = [];
  end
end

function rows = numbered (file, lines)
  rows.text = lines;
  rows.record = zeros (1, numel (lines));
  for i = 1:numel (lines)
    number = regexp (lines{i}, '^\d+', 'match', 'once');
    if (isempty (number))
      error ('recordtable_merge: %s: a row does not begin with its record number.', file);
    end
    rows.record(i) = str2double (number);
  end
end

% Writes the header and the rows, ordered by record, under a temporary name
% that is then renamed to file.
function writeSorted (file, header, rows)
  [~, order] = sort (rows.record);
  f = atomic_open (file, 'recordtable_merge');
  fprintf (f.fid, '%s\n', header, rows.text{order});
  atomic_commit (f);
end
