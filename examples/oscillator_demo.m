%OSCILLATOR_DEMO  One oscillator's response and a record's spectra, drawn.
%
%   oscillator_demo ()
%   oscillator_demo (png)
%   oscillator_demo (png, file)
%   oscillator_demo (png, file, dt)
%
%   Runs OSCSTEP and OSCPEAKS on a ground-motion record and prints a short
%   table: the peak ground acceleration, the peak response of an oscillator
%   of period 1 s at 5 % damping, and a few pseudo-spectral accelerations.
%   Writes a PNG picture to png (default 'oscillator_demo.png') with two
%   panels: that oscillator's displacement history, and the
%   pseudo-acceleration spectrum at 0, 2, 5, 10 and 20 % damping on a
%   logarithmic period axis.
%
%   Without a file the record is the built-in SYNTHETIC_GROUND_MOTION.
%   With a file, READRECORD reads it: a PEER .AT2 file or two-column text
%   (time, acceleration), or one-column text with its step dt (a positive
%   number).  Time is taken in seconds.  The record needs two samples or
%   more.  The file's name is shown as it is: it reaches the plotting
%   program only as text to draw, whatever characters it holds.
%
%   See also OSCSTEP, OSCPEAKS, READRECORD, SYNTHETIC_GROUND_MOTION.

function oscillator_demo (png, file, dt)
  if (nargin < 1 || isempty (png))
    png = 'oscillator_demo.png';
  end
  unit = '';
  if (nargin < 2 || isempty (file))
    [p, dt] = synthetic_ground_motion ();
    name = 'built-in synthetic ground motion';
    unit = 'g';
  else
    if (nargin < 3)
      [p, dt, info] = readrecord (file);
      % The unit the file states ('g' for PEER files).
      if (strcmp (info.units, 'g'))
        unit = 'g';
      end
    else
      if (~(isnumeric (dt) && isreal (dt) && isscalar (dt) && isfinite (dt) && dt > 0))
        error ('oscillator_demo: the step dt must be a positive number.');
      end
      p = readrecord (file, double (dt));
      dt = double (dt);
    end
    [~, base, ext] = fileparts (file);
    name = printable ([base ext]);
  end
  if (numel (p) < 2)
    error ('oscillator_demo: the record %s holds %d sample; the demo needs two or more.', ...
           name, numel (p));
  end

  T0 = 1.0;
  zeta0 = 0.05;
  n = numel (p);
  t = (0:n-1) * dt;
  [u, ~, ~] = oscstep (dt, zeta0, T0, p);
  w0 = 6.283185308 / T0;
  zetas = [0, 0.02, 0.05, 0.10, 0.20];
  periods = logspace (log10 (0.02), log10 (10), 150);
  S = oscpeaks (dt, zetas, periods, p);
  S0 = oscpeaks (dt, zeta0, T0, p);
  tablePeriods = [0.1, 0.2, 0.5, 1, 2, 5];
  tableZetas = [0.02, 0.05, 0.10];
  table = oscpeaks (dt, tableZetas, tablePeriods, p);

  % For a record in g, displacements are shown in centimetres.
  if (strcmp (unit, 'g'))
    uScale = 980.665;
    uUnit = 'cm';
    aUnit = 'g';
  else
    uScale = 1;
    uUnit = 'record unit x s^2';
    aUnit = 'record unit';
  end
  [pga, ip] = max (abs (p));
  [umax, iu] = max (abs (u));

  fprintf ('Record: %s, %d samples at dt = %g s (%g s)\n', name, n, dt, (n - 1) * dt);
  fprintf ('  peak ground acceleration     %10.4f %s at t = %.2f s\n', pga, aUnit, t(ip));
  fprintf ('Oscillator T = %g s, zeta = %g %%:\n', T0, 100 * zeta0);
  fprintf ('  peak displacement            %10.4f %s at t = %.2f s\n', umax * uScale, uUnit, t(iu));
  fprintf ('  w^2 * peak displacement      %10.4f %s (Newmark, oscstep)\n', w0^2 * umax, aUnit);
  fprintf ('  peak pseudo-acceleration     %10.4f %s (exact, oscpeaks)\n', S0, aUnit);
  fprintf ('Pseudo-spectral acceleration (%s):\n', aUnit);
  fprintf ('   T (s)');
  fprintf ('  zeta %2g %%', 100 * tableZetas);
  fprintf ('\n');
  for j = 1:numel (tablePeriods)
    fprintf ('  %6.2f', tablePeriods(j));
    fprintf ('  %9.4f', table(j, :));
    fprintf ('\n');
  end

  drawPicture (png, name, t, u * uScale, uUnit, periods, zetas, S, aUnit, T0, zeta0, S0);
  fprintf ('Picture written to %s\n', printable (png));
end

% Text from outside (a file name) for the terminal: control characters,
% a line break among them, shown as '?'.
function text = printable (text)
  text(text < 32 | text == 127) = '?';
end

% Text for a title that gnuplot reads inside a double-quoted string: every
% character but letters and blanks as an octal escape, which gnuplot turns
% back into that character only after it has looked for backquoted
% commands, quotes and line ends, so that the text can only be drawn.
% Digits are escaped too: gnuplot would read a digit after an escape as
% part of it (\0564 is not a point and a 4).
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

function drawPicture (png, name, t, u, uUnit, periods, zetas, S, aUnit, T0, zeta0, S0)
  onOctave = exist ('OCTAVE_VERSION', 'builtin') ~= 0;
  if (onOctave)
    % Octave's warning that gnuplot is no longer maintained is not for the user.
    warning ('off', 'Octave:gnuplot-graphics', 'local');
  end
  fig = figure ('visible', 'off');
  % Without a display only gnuplot draws an invisible figure (qt, in the
  % GUI, can too); this figure alone is given to it.
  if (onOctave && ~strcmp (graphics_toolkit (fig), 'qt') ...
      && any (strcmp (available_graphics_toolkits (), 'gnuplot')))
    graphics_toolkit (fig, 'gnuplot');
  end
  if (onOctave && strcmp (graphics_toolkit (fig), 'gnuplot'))
    name = gnuplotText (name);
  end
  cleanup = onCleanup (@() close (fig));
  set (fig, 'paperunits', 'inches', 'paperposition', [0 0 8 7.5]);

  subplot (2, 1, 1);
  plot (t, u, 'b-');
  grid on;
  xlim ([t(1), t(end)]);
  xlabel ('Time (s)');
  ylabel (sprintf ('Displacement (%s)', uUnit));
  title (sprintf ('%s: oscillator T = %g s, %g %% damping', name, T0, 100 * zeta0), ...
         'interpreter', 'none');

  subplot (2, 1, 2);
  semilogx (periods, S, 'linewidth', 1.5);
  hold on;
  semilogx (T0, S0, 'ko', 'markerfacecolor', 'k');
  hold off;
  grid on;
  xlim ([periods(1), periods(end)]);
  xlabel ('Period (s)');
  ylabel (sprintf ('Pseudo-acceleration (%s)', aUnit));
  title ('Pseudo-acceleration response spectrum');
  labels = cell (1, numel (zetas) + 1);
  for i = 1:numel (zetas)
    labels{i} = sprintf ('%g %% damping', 100 * zetas(i));
  end
  labels{end} = sprintf ('T = %g s, %g %%', T0, 100 * zeta0);
  legend (labels, 'location', 'northeast');

  % The plotting program writes the picture under a name of our own making,
  % and the bytes are copied to png here: the caller's path never reaches it.
  drawn = [tempname() '.png'];
  removeDrawn = onCleanup (@() removeFile (drawn));
  print (fig, drawn, '-dpng', '-r100');
  copyBytes (drawn, png);
end

function copyBytes (from, to)
  in = fopen (from, 'r');
  if (in < 0)
    error ('oscillator_demo: the picture was not drawn.');
  end
  bytes = fread (in, Inf, '*uint8');
  fclose (in);
  out = fopen (to, 'w');
  if (out < 0)
    error ('oscillator_demo: cannot write the picture to %s.', printable (to));
  end
  fwrite (out, bytes, 'uint8');
  fclose (out);
end

function removeFile (file)
  if (exist (file, 'file'))
    delete (file);
  end
end
