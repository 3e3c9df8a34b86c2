## A reproducible ground-motion-like record of n samples at step dt: a few
## decaying harmonics, their frequencies and phases drawn from seed.
function p = synthetic_motion (n, dt, seed)
  t = (0:n-1) * dt;
  p = zeros (1, n);
  for h = 1:3
    f = 0.7 + mod (seed * 1.37 + h * 2.11, 6);
    p += (0.1 + 0.05 * h) * sin (2 * pi * f * t + seed + h) .* exp (-(0.2 + 0.1 * h) * t);
  endfor
endfunction
