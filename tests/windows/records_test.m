## The oscstep, oscpeaks, responsepeaks, rotdpeaks and motionmeasures on the path (the Windows
## plug-ins through the stand-in host, or the native ones built against our
## host declarations)
## against the native core run without any host (core_reference, the Linux
## build): over synthetic records and the real ones in OSC_DATA_DIR when it
## is there, time histories bit for bit and spectra within OSC_SPECTRUM_ULPS
## units in the last place (0, bit for bit, when unset). Under Wine it all runs
## twice: with the x87 unit at the 64-bit precision the harness starts with,
## and at the 53-bit precision a host process may have set.

%!function records = all_records ()
%!  ## Synthetic: smooth, noisy (a Weyl sequence, the same in any arithmetic),
%!  ## a pulse among zeros, huge and subnormal magnitudes.
%!  k = 0:2999;
%!  t = k * 0.01;
%!  smooth = exp (-0.3 * t) .* (sin (7 * t) + 0.5 * sin (23 * t + 1));
%!  noisy = mod (k * 0.6180339887498949, 1) - 0.5 + 0.3 * sin (0.002 * k .^ 2);
%!  pulse = [zeros(1, 50), 1, -2, 1, zeros(1, 400)];
%!  records = struct ("name", {"smooth", "noisy", "pulse", "huge", "subnormal"},
%!                    "dt", {0.01, 0.01, 0.02, 0.005, 0.01},
%!                    "p", {smooth, noisy, pulse, 1e150 * noisy(1:800), 1e-310 * smooth(1:800)});
%!  dir = getenv ("OSC_DATA_DIR");
%!  elcentro = fullfile (dir, "elcentro_1940_ns_dt002_g.txt");
%!  if (! isempty (dir) && exist (elcentro, "file"))
%!    p = load (elcentro);
%!    records(end+1) = struct ("name", "El Centro 1940 NS", "dt", 0.02, "p", p(:).');
%!  endif
%!  peer = glob (fullfile (dir, "peer", "*.AT2"));
%!  for i = 1:numel (peer)
%!    [p, dt] = read_at2 (peer{i});
%!    [~, name] = fileparts (peer{i});
%!    records(end+1) = struct ("name", name, "dt", dt, "p", p);
%!  endfor
%!  if (isempty (dir) || ! exist (elcentro, "file"))
%!    printf ("no real records (OSC_DATA_DIR is unset or lacks them): synthetic ones only\n");
%!  endif
%!endfunction

%!function [p, dt] = read_at2 (file)
%!  ## Four header lines, the fourth "NPTS= n, DT= dt SEC", then the samples.
%!  fid = fopen (file);
%!  for i = 1:4
%!    line = fgetl (fid);
%!  endfor
%!  head = regexp (line, 'NPTS=\s*(\d+),\s*DT=\s*([0-9.Ee+-]+)', "tokens", "once");
%!  p = fscanf (fid, "%f").';
%!  fclose (fid);
%!  assert (numel (p), str2double (head{1}));
%!  dt = str2double (head{2});
%!endfunction

%!function d = ulps (x, y)
%!  ## Units in the last place between doubles of one sign (Inf for a
%!  ## difference of sign, class or zero-ness; 0 for two NaNs).
%!  d = double (abs (typecast (x(:), "int64") - typecast (y(:), "int64")));
%!  d(sign (x(:)) != sign (y(:))) = Inf;
%!  d(isnan (x(:)) != isnan (y(:))) = Inf;
%!  d(isnan (x(:)) & isnan (y(:))) = 0;
%!endfunction

%!function precisions = x87_settings ()
%!  precisions = {[]};
%!  if (! isempty (getenv ("OSC_STANDIN_WINE")))
%!    precisions = {64, 53};
%!  endif
%!endfunction

%!function text = setting (bits)
%!  text = "";
%!  if (! isempty (bits))
%!    text = sprintf (" (x87 precision %d)", bits);
%!  endif
%!endfunction

%!function set_x87 (bits)
%!  ## [] leaves the harness as it is (a native one has no x87 setting).
%!  if (! isempty (bits))
%!    reply = standin_harness ({sprintf("x87 %d", bits)});
%!    assert (reply, {sprintf("x87 %d", bits)});
%!  endif
%!endfunction

%!shared records, bits, tolerance
%! records = all_records ();
%! bits = @(x) typecast (x(:), "uint64");
%! tolerance = str2double (getenv ("OSC_SPECTRUM_ULPS"));
%! if (isnan (tolerance))
%!   tolerance = 0;
%! endif

%!test
%! ## Time histories: only IEEE arithmetic, so the same bits everywhere.
%! ## (zeta, T): undamped, light, typical, heavy, critical, zero period.
%! cases = [0, 0.3; 0.02, 0.05; 0.05, 1; 0.2, 4; 1, 0.5; 0.05, 0];
%! for x87 = x87_settings ()
%!   set_x87 (x87{1});
%!   for r = records
%!     for c = cases.'
%!       [u, v, a] = oscstep (r.dt, c(1), c(2), r.p);
%!       [ur, vr, ar] = core_reference ("step", r.dt, c(1), c(2), r.p);
%!       if (! isequal (bits ([u, v, a]), bits ([ur, vr, ar])))
%!         k = find (bits ([u, v, a]) != bits ([ur, vr, ar]), 1);
%!         error ("%s%s, zeta %g, T %g: value %d differs", r.name, setting (x87{1}),
%!                c(1), c(2), k);
%!       endif
%!     endfor
%!   endfor
%! endfor
%! set_x87 (x87_settings (){1});

%!test
%! ## Spectra: sine, cosine and exponential come from each platform's own
%! ## runtime and may differ in the last place; the differences are measured
%! ## and held to the tolerance. NaN and zero entries must match exactly.
%! zetas = [0, 0.02, 0.05, 0.1, 0.2];
%! periods = [logspace(-2, 1, 40), 0, -1, 1e5];
%! for x87 = x87_settings ()
%!   set_x87 (x87{1});
%!   worst = 0;
%!   differing = 0;
%!   total = 0;
%!   for r = records
%!     S = oscpeaks (r.dt, zetas, periods, r.p);
%!     ref = core_reference ("peaks", r.dt, zetas, periods, r.p);
%!     assert (size (S), size (ref));
%!     d = ulps (S, ref);
%!     if (max (d) > tolerance)
%!       [~, k] = max (d);
%!       error ("%s%s: S(%d) = %.17g, Linux %.17g: %g ulps, tolerance %g", r.name,
%!              setting (x87{1}), k, S(k), ref(k), d(k), tolerance);
%!     endif
%!     worst = max (worst, max (d));
%!     differing += nnz (d);
%!     total += numel (d);
%!     ## The five spectra of responsepeaks: PSA its own platform's oscpeaks bit
%!     ## for bit, each table within the same tolerance of Linux.
%!     F = responsepeaks (r.dt, zetas, periods, r.p);
%!     Fref = core_reference ("spectra", r.dt, zetas, periods, r.p);
%!     assert (isequal (typecast (F.PSA(:), "uint64"), typecast (S(:), "uint64")), r.name);
%!     for name = {"SD", "PSV", "SV", "SA"}
%!       d = ulps (F.(name{1}), Fref.(name{1}));
%!       if (max (d) > tolerance)
%!         [~, k] = max (d);
%!         error ("%s%s: %s(%d) = %.17g, Linux %.17g: %g ulps, tolerance %g", r.name,
%!                setting (x87{1}), name{1}, k, F.(name{1})(k), Fref.(name{1})(k), d(k), tolerance);
%!       endif
%!       worst = max (worst, max (d));
%!       differing += nnz (d);
%!       total += numel (d);
%!     endfor
%!   endfor
%!   printf ("spectra%s: %d of %d entries differ from Linux, by at most %d ulps\n",
%!           setting (x87{1}), differing, total, worst);
%! endfor
%! set_x87 (x87_settings (){1});

%!test
%! ## RotD spectra of pairs (each record with a scaled copy of itself run
%! ## backwards), held to the same tolerance: the rotation directions too are
%! ## each platform's cosines and sines.
%! zetas = [0, 0.05, 0.2];
%! periods = [logspace(-2, 1, 25), 0, -1];
%! nn = [0, 30, 50, 100];
%! for x87 = x87_settings ()
%!   set_x87 (x87{1});
%!   worst = 0;
%!   for r = records
%!     q = 0.6 * r.p(end:-1:1);
%!     S = rotdpeaks (r.dt, zetas, periods, r.p, q, nn);
%!     ref = core_reference ("rotd", r.dt, zetas, periods, r.p, q, nn);
%!     assert (size (S), size (ref));
%!     d = ulps (S, ref);
%!     if (max (d) > tolerance)
%!       [~, k] = max (d);
%!       error ("%s%s: RotD S(%d) = %.17g, Linux %.17g: %g ulps, tolerance %g", r.name,
%!              setting (x87{1}), k, S(k), ref(k), d(k), tolerance);
%!     endif
%!     worst = max (worst, max (d));
%!   endfor
%!   printf ("RotD spectra%s: differ from Linux by at most %d ulps\n", setting (x87{1}), worst);
%! endfor
%! set_x87 (x87_settings (){1});

%!test
%! ## The measures of each record bit for bit the Linux core's (sums,
%! ## products and quotients only, rounded as written), in two units; of a
%! ## pair (each record with a scaled copy of itself run backwards) within
%! ## the spectra's tolerance, the rotation directions being each
%! ## platform's cosines and sines.
%! nn = [0, 50, 100];
%! for x87 = x87_settings ()
%!   set_x87 (x87{1});
%!   worst = 0;
%!   for r = records
%!     for u = {{"g", 1}, {"cm/s^2", 980.665}}
%!       m = motionmeasures (r.dt, r.p, "Units", u{1}{1});
%!       got = [m.PGA, m.PGV, m.PGD, m.CAV, m.AI, m.D5_75, m.D5_95];
%!       ref = core_reference ("measures", r.dt, u{1}{2}, r.p);
%!       assert (isequaln (bits (got), bits (ref)) || isequaln (got, ref), ...
%!               "%s%s: measures differ from Linux", r.name, setting (x87{1}));
%!     endfor
%!     q = 0.6 * r.p(end:-1:1);
%!     m = motionmeasures (r.dt, r.p, q, nn);
%!     got = [m.PGA; m.PGV; m.PGD; m.CAV].';
%!     ref = core_reference ("pair-measures", r.dt, 1, r.p, q, nn);
%!     d = [ulps(got, ref(:, 1:4)); ulps([m.AI, m.D5_75, m.D5_95], ref(1, 5:7))];
%!     if (max (d) > tolerance)
%!       error ("%s%s: pair measures differ from Linux by %g ulps, tolerance %g", r.name,
%!              setting (x87{1}), max (d), tolerance);
%!     endif
%!     worst = max (worst, max (d));
%!   endfor
%!   printf ("pair measures%s: differ from Linux by at most %d ulps\n", setting (x87{1}), worst);
%! endfor
%! set_x87 (x87_settings (){1});
