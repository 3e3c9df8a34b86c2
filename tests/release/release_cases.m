## The table of cases the releases are compared on, bit for bit: the time
## histories and the spectra of a few records (smooth, rough, a pulse, the
## same shape scaled to huge and to subnormal values, one with a NaN sample),
## over damping ratios and periods that take the spectrum through one and
## many substeps (and so through every sweep path the processor has).
##   r = release_cases (@oscstep, @oscpeaks)
## returns one row of uint64 words (the doubles' bits) per case.
function r = release_cases (step, peaks)
  dt = 0.01;
  k = 0:1499;
  t = k * dt;
  smooth = exp (-0.3 * t) .* (sin (7 * t) + 0.5 * sin (23 * t + 1));
  rough = mod (k * 0.6180339887498949, 1) - 0.5 + 0.3 * sin (0.002 * k .^ 2);
  pulse = [zeros(1, 50), 1, -2, 1, zeros(1, 400)];
  broken = smooth;
  broken(700) = NaN;
  records = {smooth, rough, pulse, 1e150 * rough(1:600), 1e-305 * smooth(1:600), broken};
  zetas = [0, 0.02, 0.05, 0.2];
  periods = [0.004, 0.01, 0.033, 0.1, 0.27, 0.5, 1, 2.2, 5, 10];
  r = {};
  for i = 1:numel (records)
    p = records{i};
    for T = [0.05, 0.5, 3]
      [u, v, a] = step (dt, 0.05, T, p);
      r{end+1} = bits ([u, v, a]);
    endfor
    r{end+1} = bits (peaks (dt, zetas, periods, p));
  endfor
endfunction

function b = bits (x)
  b = typecast (x(:).', "uint64");
endfunction
