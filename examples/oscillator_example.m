## A short example: the response of one oscillator and a few spectral
## ordinates for a synthetic ground motion.
function oscillator_example ()
  dt = 0.01;
  t = (0:2999) * dt;
  ## A decaying burst of three harmonics, in units of g.
  p = 0.3 * (t .* exp (-0.5 * t)) .* (sin (8 * t) + 0.6 * sin (21 * t + 1) + 0.3 * sin (47 * t));
  [u, v, a] = oscstep (dt, 0.05, 1.0, p);
  printf ("Oscillator T = 1.0 s, zeta = 5 %%, record of %d samples at dt = %g s\n", numel (p), dt);
  printf ("  peak ground acceleration   %10.5f\n", max (abs (p)));
  printf ("  peak displacement          %10.5f  (at t = %.2f s)\n", max (abs (u)), t(find (abs (u) == max (abs (u)), 1)));
  printf ("  peak velocity              %10.5f\n", max (abs (v)));
  periods = [0.1, 0.2, 0.5, 1, 2];
  S = oscpeaks (dt, [0.02, 0.05], periods, p);
  printf ("\n  period   PSA(2 %%)   PSA(5 %%)\n");
  printf ("  %6.2f  %9.5f  %9.5f\n", [periods; S.']);
endfunction
