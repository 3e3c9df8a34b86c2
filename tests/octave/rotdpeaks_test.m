## Tests of the rotdpeaks plug-in in a real Octave.

%!shared dt, p1, p2, zetas, periods, nn, bits
%! dt = 0.01;
%! t = (0:999) * dt;
%! p1 = exp (-0.3 * t) .* (sin (7 * t) + 0.5 * sin (23 * t + 1)) + 0.01 * cos (91 * t);
%! p2 = 0.7 * exp (-0.25 * t) .* cos (5 * t + 0.3) + 0.2 * sin (17 * t);
%! zetas = [0, 0.02, 0.05, 0.2];
%! periods = logspace (-2, 1, 31);
%! nn = [0, 50, 100, 37.5];
%! bits = @(x) typecast (x(:), "uint64");

%!test
%! ## Identical to the core run without the host, edges included.
%! S = rotdpeaks (dt, zetas, periods, p1, p2, nn);
%! assert (size (S), [31, 4, 4]);
%! assert (bits (S), bits (core_reference ("rotd", dt, zetas, periods, p1, p2, nn)));
%! edges = [0, -0.5, 2e4, 1e-3, 0.1, 0.0999];
%! zs = [0.05, 1, -1, NaN];
%! q = p1; q(400) = NaN;
%! S = rotdpeaks (dt, zs, edges, q, p2, [50, 100]);
%! assert (bits (S), bits (core_reference ("rotd", dt, zs, edges, q, p2, [50, 100])));

%!test
%! ## The definition, written out: the peak response to the pair rotated by
%! ## each whole degree, from oscpeaks, sorted and interpolated. Rotating the
%! ## record rather than the response changes only the rounding.
%! ps = [0.05, 0.3, 1, 4];
%! theta = (0:179) * pi / 180;
%! R = zeros (numel (ps), 180);
%! for k = 1:180
%!   R(:, k) = oscpeaks (dt, 0.05, ps, p1 * cos (theta(k)) + p2 * sin (theta(k)));
%! endfor
%! R = sort (R, 2);
%! want = [R(:, 1), median(R, 2), R(:, 180), (R(:, 54) + R(:, 55)) / 2];
%! got = squeeze (rotdpeaks (dt, 0.05, ps, p1, p2, [0, 50, 100, 30]));
%! assert (got, want, -1e-10);

%!test
%! ## One component zero: RotD100 is that component's oscpeaks entry bit for
%! ## bit, RotD50 that entry times cos 45 degrees.
%! z = zeros (size (p1));
%! S = rotdpeaks (dt, zetas, periods, p1, z, [100, 50]);
%! psa = oscpeaks (dt, zetas, periods, p1);
%! assert (bits (S(:, :, 1)), bits (psa));
%! assert (S(:, :, 2), psa * sqrt (0.5), -1e-14);

%!test
%! ## The default percentile is 50; lists may be rows or columns alike, and
%! ## an empty list gives an empty array of the documented shape.
%! S = rotdpeaks (dt, zetas, periods, p1, p2);
%! assert (size (S), [31, 4]);
%! assert (bits (S), bits (rotdpeaks (dt, zetas, periods, p1, p2, 50)));
%! assert (bits (rotdpeaks (dt, zetas(:), periods(:), p1(:), p2, nn(:))), ...
%!         bits (rotdpeaks (dt, zetas, periods, p1, p2(:), nn)));
%! assert (size (rotdpeaks (dt, [], periods, p1, p2, nn)), [31, 0, 4]);
%! assert (size (rotdpeaks (dt, zetas, [], p1, p2, nn)), [0, 4, 4]);
%! assert (size (rotdpeaks (dt, zetas, periods, p1, p2, [])), [31, 4, 0]);
%! assert (rotdpeaks (dt, zetas, periods, [], [], nn), zeros (31, 4, 4));
%! ## The too-short refusal does not apply when nothing is computed.
%! assert (size (rotdpeaks (1, [], [1, 1e-12], p1, p2)), [2, 0]);
%! assert (size (rotdpeaks (1, 0.05, [1, 1e-12], p1, p2, [])), [2, 1, 0]);
%! ## The percentiles are ordered like the peaks.
%! S = rotdpeaks (dt, 0.05, periods, p1, p2, [0, 10, 50, 90, 100]);
%! assert (all (all (diff (S, 1, 3) >= 0)));

%!test
%! ## A period too short for 32-bit substep counts is refused, as in oscpeaks.
%! try
%!   S = rotdpeaks (1, 0.05, [1, 1e-12], p1, p2);
%!   error ("not refused");
%! catch err
%!   assert (err.message, "rotdpeaks: Period too short for the sampling step: over 2147483647 substeps.");
%! end_try_catch

## The checks in their order, with their exact messages.
%!error <Five or six inputs required\.> S = rotdpeaks ()
%!error <Five or six inputs required\.> S = rotdpeaks (0.01, 0.05, 1, [1 2])
%!error <Five or six inputs required\.> S = rotdpeaks (0.01, 0.05, 1, [1 2], [1 2], 50, 7)
%!error <One output required\.> rotdpeaks (0.01, 0.05, 1, [1 2], [1 2])
%!error <One output required\.> [S, T] = rotdpeaks (0.01, 0.05, 1, [1 2], [1 2])
%!error <First input argument must be a scalar\.> S = rotdpeaks ([0.01 0.02], 0.05, 1, [1 2], [1 2])
%!error <First input argument must be a scalar\.> S = rotdpeaks (single (0.01), 0.05, 1, [1 2], [1 2])
%!error <Second input argument must be a real double array\.> S = rotdpeaks (0.01, single (0.05), 1, [1 2], [1 2])
%!error <Third input argument must be a real double array\.> S = rotdpeaks (0.01, 0.05, sparse (1), [1 2], [1 2])
%!error <Fourth input argument must be a real double array\.> S = rotdpeaks (0.01, 0.05, 1, [true false], [1 2])
%!error <Fifth input argument must be a real double array\.> S = rotdpeaks (0.01, 0.05, 1, [1 2], {1, 2})
%!error <Sixth input argument must be a real double array\.> S = rotdpeaks (0.01, 0.05, 1, [1 2], [1 2], int8 (50))
%!error <Second input argument must be a vector\.> S = rotdpeaks (0.01, ones (2), 1, [1 2], [1 2])
%!error <Third input argument must be a vector\.> S = rotdpeaks (0.01, 0.05, ones (2, 3), [1 2], [1 2])
%!error <Fourth input argument must be a vector\.> S = rotdpeaks (0.01, 0.05, 1, ones (2, 2, 2), [1 2])
%!error <Fifth input argument must be a vector\.> S = rotdpeaks (0.01, 0.05, 1, [1 2], [1 2; 3 4])
%!error <Sixth input argument must be a vector\.> S = rotdpeaks (0.01, 0.05, 1, [1 2], [1 2], [50 60; 70 80])
%!error <Fourth and fifth input arguments must have the same length\.> S = rotdpeaks (0.01, 0.05, 1, [1 2], [1 2 3])
%!error <Fourth and fifth input arguments must have the same length\.> S = rotdpeaks (0.01, 0.05, 1, [], 1)
%!error <Sixth input argument must hold percentiles from 0 to 100\.> S = rotdpeaks (0.01, 0.05, 1, [1 2], [1 2], [50 -1])
%!error <Sixth input argument must hold percentiles from 0 to 100\.> S = rotdpeaks (0.01, 0.05, 1, [1 2], [1 2], 100.5)
%!error <Sixth input argument must hold percentiles from 0 to 100\.> S = rotdpeaks (0.01, 0.05, 1, [1 2], [1 2], NaN)
%!error <Sixth input argument must hold percentiles from 0 to 100\.> S = rotdpeaks (0.01, 0.05, 1, [1 2], [1 2], Inf)
%!error <Period too short for the sampling step: over 2147483647 substeps\.> S = rotdpeaks (1, 0.05, 1e-12, [1 2], [1 2])
