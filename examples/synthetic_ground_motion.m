%SYNTHETIC_GROUND_MOTION  The demo's built-in, reproducible record.
%
%   [p, dt] = synthetic_ground_motion ()
%
%   A ground acceleration in g, 25 s long at dt = 0.01 s (2500 samples),
%   built without the host's random number generator, so that it is the
%   same on every host and every run:
%
%   - 250 harmonics at f_k = 0.1*k Hz (0.1 to 25 Hz), each with the
%     amplitude sqrt(S(w_k)) of a Clough-Penzien spectrum: a Kanai-Tajimi
%     filter for firm ground (w_g = 2*pi*2.5 rad/s, zeta_g = 0.6) followed
%     by a high-pass filter (w_f = 0.1*w_g, zeta_f = 0.6) that removes the
%     long-period drift; and a high-frequency decay exp(-pi*kappa*f)
%     with kappa = 0.04 s, as recorded motions show;
%   - phases 2*pi*x_k/m from the minimal standard generator of Park and
%     Miller, x_k = 16807*x_(k-1) mod m, m = 2^31 - 1, x_0 = 1, whose
%     products are exact in double arithmetic on every host;
%   - the envelope of Jennings, Housner and Tsai: (t/2)^2 up to 2 s, 1 up to
%     8 s, exp(-0.3*(t - 8)) after;
%   - scaled so that the peak ground acceleration is 0.35 g.

function [p, dt] = synthetic_ground_motion ()
  dt = 0.01;
  t = (0:2499) * dt;
  k = (1:250).';
  w = 2 * pi * 0.1 * k;
  wg = 2 * pi * 2.5;
  zg = 0.6;
  rg = (w / wg) .^ 2;
  kanaiTajimi = (1 + 4 * zg^2 * rg) ./ ((1 - rg) .^ 2 + 4 * zg^2 * rg);
  rf = (w / (0.1 * wg)) .^ 2;
  highPass = rf .^ 2 ./ ((1 - rf) .^ 2 + 4 * zg^2 * rf);
  kappa = 0.04;
  amplitude = sqrt (kanaiTajimi .* highPass) .* exp (-pi * kappa * 0.1 * k);
  m = 2147483647;
  x = zeros (size (k));
  state = 1;
  for i = 1:numel (k)
    state = mod (16807 * state, m);
    x(i) = state;
  end
  phase = 2 * pi * x / m;
  p = amplitude.' * cos (bsxfun (@plus, w * t, phase));
  envelope = min ((t / 2) .^ 2, 1) .* exp (-0.3 * max (t - 8, 0));
  p = p .* envelope;
  p = 0.35 * p / max (abs (p));
end
