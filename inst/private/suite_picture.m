%SUITE_PICTURE  Draw a scaled suite of records against its target, as a PNG.
%
%   suite_picture (p)
%
%   p.png          the file to write
%   p.target       [T; Sa], the target's points
%   p.description  the target's description (text from outside: drawn only)
%   p.periods      the table's periods (a row)
%   p.spectra      the kept records' spectra, scaled, one row each
%   p.range        [Tlo Thi], shaded
%   p.floor        the fraction of the target drawn over the range
%   p.measure, p.damping, p.suite   for the labels
%   p.units        the table's unit ('g', 'cm/s^2' or 'm/s^2'; the spectra
%                  and target are in g), named on the axis where not g
%
%   SCALERECORDS' picture: log-log axes, the range shaded, each record
%   thin and grey, their mean bold, the target and the floor.  As the demo
%   does, gnuplot draws an invisible figure in Octave and writes it under
%   a name of our own making, whose bytes are then copied to p.png, so that
%   the caller's path never reaches it, and the description reaches it as
%   octal escapes inside its double-quoted string.

function suite_picture (p)
  onOctave = exist ('OCTAVE_VERSION', 'builtin') ~= 0;
  if (onOctave)
    % Octave's warning that gnuplot is no longer maintained is not for the user.
    warning ('off', 'Octave:gnuplot-graphics', 'local');
  end
  fig = figure ('visible', 'off');
  if (onOctave && ~strcmp (graphics_toolkit (fig), 'qt') ...
      && any (strcmp (available_graphics_toolkits (), 'gnuplot')))
    graphics_toolkit (fig, 'gnuplot');
  end
  name = printable (p.description);
  if (onOctave && strcmp (graphics_toolkit (fig), 'gnuplot'))
    name = gnuplotText (name);
  end
  cleanup = onCleanup (@() close (fig));
  set (fig, 'paperunits', 'inches', 'paperposition', [0 0 9 6]);

  T = p.periods;
  records = p.spectra;
  records(~(records > 0)) = NaN;
  suiteMean = mean (p.spectra, 1);
  suiteMean(~(suiteMean > 0)) = NaN;
  inRange = T >= p.range(1) & T <= p.range(2);
  floorT = T(inRange);
  floorSa = p.floor * loglog_interp (p.target(1, :), p.target(2, :), floorT);

  shown = [records(:); suiteMean(:); p.target(2, :).'; floorSa(:)];
  shown = shown(shown > 0);
  lo = 10 ^ floor (log10 (min (shown)) - 0.05);
  hi = 10 ^ ceil (log10 (max (shown)) + 0.05);
  periods = [T(:); p.target(1, :).'];
  left = min (periods);
  right = max (periods);

  ax = axes ('parent', fig);
  fill ([p.range(1) p.range(2) p.range(2) p.range(1)], [lo lo hi hi], ...
        [0.88 0.93 1.0], 'edgecolor', 'none', 'parent', ax);
  hold (ax, 'on');
  grey = [];
  for i = 1:size (records, 1)
    grey = plot (ax, T, records(i, :), '-', 'color', [0.62 0.62 0.62], 'linewidth', 0.5);
  end
  target = plot (ax, p.target(1, :), p.target(2, :), '-', 'color', [0.8 0 0], 'linewidth', 2);
  floorLine = plot (ax, floorT, floorSa, '--', 'color', [0.8 0 0], 'linewidth', 1.5);
  meanLine = plot (ax, T, suiteMean, '-', 'color', [0 0 0], 'linewidth', 3);
  hold (ax, 'off');
  set (ax, 'xscale', 'log', 'yscale', 'log');
  xlim (ax, [left right]);
  ylim (ax, [lo hi]);
  grid (ax, 'on');
  xlabel (ax, sprintf ('Period (s); shaded, the range of %g s to %g s', p.range(1), p.range(2)));
  if (strcmp (p.units, 'g'))
    unit = 'g';
  else
    unit = sprintf ('g, from the table''s %s with g = 9.80665 m/s^2', p.units);
  end
  ylabel (ax, sprintf ('%s at %g %% damping (%s)', p.measure, 100 * p.damping, unit));
  % One line: a line break in a title would end gnuplot's command.
  title (ax, name, 'interpreter', 'none');
  count = size (records, 1);
  handles = [target, floorLine, meanLine];
  labels = {'Target', sprintf('Floor, %g x target', p.floor), ...
            sprintf('Mean of the %d records, suite factor %.3g', count, p.suite)};
  if (~isempty (grey))
    handles(end + 1) = grey;
    labels{end + 1} = 'Each record, scaled';
  end
  legend (handles, labels, 'location', 'southwest');

  drawn = [tempname() '.png'];
  removeDrawn = onCleanup (@() removeFile (drawn));
  print (fig, drawn, '-dpng', '-r100');
  copyBytes (drawn, p.png);
end

% Text from outside for the terminal and the title: control characters,
% a line break among them, shown as '?'.
function text = printable (text)
  text(text < 32 | text == 127) = '?';
end

% Text for a title that gnuplot reads inside a double-quoted string: every
% character but letters and blanks as an octal escape, which gnuplot
% turns back into that character only after it has looked for backquoted
% commands, quotes and line ends, so that the text can only be drawn.
% Digits are escaped too: gnuplot's text would read a digit after an
% escape as part of it (\0564 is not a point and a 4).
function text = gnuplotText (text)
  safe = isletter (text) | text == ' ';
  safe = safe & text < 128;
  parts = cell (1, numel (text));
  for i = 1:numel (text)
    if (safe(i))
      parts{i} = text(i);
    else
      parts{i} = sprintf ('\\%03o', double (text(i)));
    end
  end
  text = [parts{:}];
end

function copyBytes (from, to)
  in = fopen (from, 'r');
  if (in < 0)
    error ('scalerecords: the picture was not drawn.');
  end
  bytes = fread (in, Inf, '*uint8');
  fclose (in);
  out = fopen (to, 'w');
  if (out < 0)
    error ('scalerecords: cannot write the picture to %s.', printable (to));
  end
  fwrite (out, bytes, 'uint8');
  fclose (out);
end

function removeFile (file)
  if (exist (file, 'file'))
    delete (file);
  end
end
