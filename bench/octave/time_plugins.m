## Times the plug-ins through Octave, as users call them: oscpeaks on the
## sweep benchmark's synthetic jobs (typical, big, short), and oscstep on a
## 2-million-sample record. Each time is the fastest of REPS calls (the least
## disturbed). Each path of the sweep, the plain loop among them, is timed
## on the core by bench/sweep_bench.cpp (the tests compare every path with
## the plain loop bit for bit); the ns per oscillator-substep here against
## the core's for the path oscpeaks takes is what the call itself costs.
## Call with the folder of the plug-ins on the path.
function time_plugins (reps)
  if (nargin < 1)
    reps = 5;
  endif
  zetas5 = [0, 0.02, 0.05, 0.1, 0.2];
  jobs = {"typical", 4000, 0.01, zetas5, 100, 0.01, 10;
          "big", 40000, 0.005, zetas5, 300, 0.01, 20;
          "short", 4000, 0.01, [0.02, 0.05], 60, 0.001, 0.1};
  printf ("oscpeaks through Octave (fastest of %d calls)\n", reps);
  printf ("%-8s %14s %10s %16s\n", "job", "osc-substeps", "ms", "ns/osc-substep");
  for j = 1:rows (jobs)
    [name, nr, dt, zetas, np, from, to] = jobs{j, :};
    p = record (nr, dt);
    periods = logspace (log10 (from), log10 (to), np);
    ## The work: every pair's substeps over every interval.
    n = fix (((dt ./ (periods * 0.1)) + 1) - 0.00001);
    work = numel (zetas) * (nr - 1) * sum (n);
    t = fastest (@() oscpeaks (dt, zetas, periods, p), reps);
    printf ("%-8s %14d %10.2f %16.3f\n", name, work, 1e3 * t, 1e9 * t / work);
  endfor

  n = 2e6;
  dt = 0.01;
  p = record (n, dt);
  t = fastest (@() history (dt, p), reps);
  printf ("\noscstep through Octave, %d samples (fastest of %d calls): %.2f ms, %.3f ns per sample\n",
          n, reps, 1e3 * t, 1e9 * t / n);
endfunction

## The displacement history of the oscillator T = 1, zeta = 0.05.
function u = history (dt, p)
  [u, v, a] = oscstep (dt, 0.05, 1, p);
endfunction

## A broadband record like the C++ benchmark's: a decaying sum of harmonics
## plus a small jitter.
function p = record (n, dt)
  t = (0:n-1) * dt;
  rand ("seed", 12345);
  p = t .* exp (-0.4 * t) .* (sin (7 * t) + 0.6 * sin (19 * t + 1) + 0.3 * sin (53 * t)) ...
      + 0.05 * (rand (1, n) - 0.5);
endfunction

## The fastest of reps timed calls of f (which returns one output), after
## one warm-up call.
function best = fastest (f, reps)
  out = f ();
  best = Inf;
  for k = 1:reps
    t0 = tic ();
    out = f ();
    best = min (best, toc (t0));
  endfor
endfunction
