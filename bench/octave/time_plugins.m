## Times the plug-ins through Octave: oscpeaks (the dispatching sweep) and its
## benchmark-only variants forced onto one path, against the variant that
## runs the plain loop, on the three jobs of the sweep's benchmark; and oscstep
## against the variant that reads its state back from the outputs.
## Call with the folders of the plug-ins and of the variants on the path.
## Each time is the fastest of REPS calls (the least disturbed), and every
## variant's table is checked against the plain loop's, bit for bit.
function time_plugins (reps)
  if (nargin < 1)
    reps = 5;
  endif
  bits = @(x) typecast (x(:), "uint64");
  zetas5 = [0, 0.02, 0.05, 0.1, 0.2];
  jobs = {"typical", 4000, 0.01, zetas5, 100, 0.01, 10;
          "big", 40000, 0.005, zetas5, 300, 0.01, 20;
          "short", 4000, 0.01, [0.02, 0.05], 60, 0.001, 0.1};
  variants = {"oscpeaks_scalar", "oscpeaks_sse2", "oscpeaks_avx", "oscpeaks_avx2", "oscpeaks"};
  printf ("Spectrum sweep through Octave (fastest of %d calls; ratio = plain loop / variant)\n", reps);
  printf ("%-8s %-16s %10s %8s\n", "job", "plug-in", "ms", "ratio");
  for j = 1:rows (jobs)
    [name, nr, dt, zetas, np, from, to] = jobs{j, :};
    p = record (nr, dt);
    periods = logspace (log10 (from), log10 (to), np);
    calls = cellfun (@(name) @() feval (name, dt, zetas, periods, p), variants,
                     "UniformOutput", false);
    [t, out] = fastest (calls, reps);
    for v = 1:numel (variants)
      if (! isequal (bits (out{v}), bits (out{1})))
        error ("time_plugins: %s differs from the plain loop on the %s job", variants{v}, name);
      endif
      printf ("%-8s %-16s %10.2f %8.2f\n", name, variants{v}, 1e3 * t(v), t(1) / t(v));
    endfor
  endfor

  n = 2e6;
  dt = 0.01;
  p = record (n, dt);
  [t, out] = fastest ({@() history(@oscstep_read_back, dt, p), @() history(@oscstep, dt, p)}, reps);
  if (! isequal (bits (out{1}), bits (out{2})))
    error ("time_plugins: oscstep differs from the read-back loop");
  endif
  printf ("\nTime history through Octave, %d samples (fastest of %d calls)\n", n, reps);
  printf ("  oscstep_read_back  %8.2f ms  %6.3f ns per sample\n", 1e3 * t(1), 1e9 * t(1) / n);
  printf ("  oscstep            %8.2f ms  %6.3f ns per sample  (ratio %.2f)\n", 1e3 * t(2),
          1e9 * t(2) / n, t(1) / t(2));
endfunction

## A broadband record like the C++ benchmark's: a decaying sum of harmonics
## plus a small jitter.
function p = record (n, dt)
  t = (0:n-1) * dt;
  rand ("seed", 12345);
  p = t .* exp (-0.4 * t) .* (sin (7 * t) + 0.6 * sin (19 * t + 1) + 0.3 * sin (53 * t)) ...
      + 0.05 * (rand (1, n) - 0.5);
endfunction

## The displacement history of the oscillator T = 1, zeta = 0.05.
function u = history (step, dt, p)
  [u, v, a] = step (dt, 0.05, 1, p);
endfunction

## The fastest of reps timed calls of each function, the functions taking
## turns so that a change in the machine's pace affects them alike; and the
## result of each.
function [best, out] = fastest (calls, reps)
  out = cellfun (@(f) f (), calls, "UniformOutput", false);  # warm-up
  best = Inf (1, numel (calls));
  for k = 1:reps
    for c = 1:numel (calls)
      t0 = tic ();
      out{c} = calls{c} ();
      best(c) = min (best(c), toc (t0));
    endfor
  endfor
endfunction
