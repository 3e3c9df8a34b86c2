## Tests of the responsepeaks plug-in in a real Octave.

%!shared dt, p, zetas, periods, bits, names, tables
%! dt = 0.01;
%! t = (0:999) * dt;
%! p = exp (-0.3 * t) .* (sin (7 * t) + 0.5 * sin (23 * t + 1)) + 0.01 * cos (91 * t);
%! zetas = [0, 0.02, 0.05, 0.2];
%! periods = logspace (-2, 1, 31);
%! bits = @(x) typecast (x(:), "uint64");
%! names = {"SD"; "PSV"; "PSA"; "SV"; "SA"};
%! ## The five tables of a result side by side, for comparing them at once.
%! tables = @(S) [S.SD, S.PSV, S.PSA, S.SV, S.SA];

%!test
%! ## Identical to the core run without the host, edges included, and its
%! ## PSA to oscpeaks on the same arguments, bit for bit.
%! S = responsepeaks (dt, zetas, periods, p);
%! assert (bits (tables (S)), bits (tables (core_reference ("spectra", dt, zetas, periods, p))));
%! assert (bits (S.PSA), bits (oscpeaks (dt, zetas, periods, p)));
%! edges = [0, -0.5, 2e4, 1e-3, 0.1, 0.0999, NaN, Inf, 5e-324];
%! zs = [0.05, 1, 1.5, -1, NaN, 0];
%! q = p; q(400) = NaN;
%! for r = {p, q, [], 2.5, [2.5, -1], p * 1e300}
%!   S = responsepeaks (dt, zs, edges, r{1});
%!   assert (bits (tables (S)), bits (tables (core_reference ("spectra", dt, zs, edges, r{1}))));
%!   assert (bits (S.PSA), bits (oscpeaks (dt, zs, edges, r{1})));
%! endfor

%!test
%! ## The plug-in's vector sweep gives the plain loop's bits over list
%! ## lengths across the vector widths.
%! rand ("seed", 11);
%! zpool = [0, 0.02, 0.05, 0.1, 0.2, 0.01, 0.3, 0.07, 0.15, 0.5, 0.03, 0.12, 0.25];
%! for nd = [1, 2, 3, 13]
%!   for np = [1, 2, 7, 13]
%!     q = (rand (1, 300) - 0.5) .* (1 + 10 * rand ());
%!     zs = zpool(1:nd);
%!     ps = 0.004 * 10 .^ (3 * rand (1, np));
%!     S = responsepeaks (dt, zs, ps, q);
%!     assert (bits (tables (S)), bits (tables (core_reference ("spectra-scalar", dt, zs, ps, q))));
%!   endfor
%! endfor

%!test
%! ## A 1-by-1 struct of five np-by-nd tables, in this order; the record's
%! ## sign changes none of them.
%! S = responsepeaks (dt, zetas, periods, p);
%! assert (size (S), [1, 1]);
%! assert (fieldnames (S), names);
%! for k = 1:5
%!   assert (size (S.(names{k})), [31, 4]);
%!   assert (all (S.(names{k})(:) > 0));
%! endfor
%! assert (bits (tables (responsepeaks (dt, zetas, periods, -p))), bits (tables (S)));
%! ## PSV and PSA from SD as stated; undamped, SA is PSA exactly.
%! w = 6.283185308 ./ periods(:);
%! assert (bits (S.PSV), bits (S.SD .* w));
%! assert (bits (S.PSA), bits ((S.SD .* w) .* w));
%! assert (bits (S.SA(:, 1)), bits (S.PSA(:, 1)));
%! ## One row per period, one column per damping ratio.
%! one = responsepeaks (dt, zetas(3), periods(7), p);
%! assert (tables (one), [S.SD(7, 3), S.PSV(7, 3), S.PSA(7, 3), S.SV(7, 3), S.SA(7, 3)]);

%!test
%! ## Empty lists give empty tables of the right shape; column lists count
%! ## as one element.
%! S = responsepeaks (dt, [], periods, p);
%! assert (cellfun (@(k) size (S.(k)), names, "UniformOutput", false), repmat ({[31, 0]}, 5, 1));
%! S = responsepeaks (dt, zetas, [], p);
%! assert (size (S.SA), [0, 4]);
%! S = responsepeaks (dt, zetas, periods, []);
%! assert (tables (S), zeros (31, 20));
%! S = responsepeaks (dt, zetas(:), periods, p);
%! assert (size (S.SV), [31, 1]);

%!test
%! ## oscpeaks's outcomes in every table: a zero period NaN; a negative or
%! ## very long period, a damping ratio of one or more, 0.
%! S = responsepeaks (dt, [0.05, 1, 2], [0, -1, 1e5, 0.5], p);
%! for k = 1:5
%!   T = S.(names{k});
%!   assert (all (isnan (T(1, :))), names{k});
%!   assert (isequal (T(2:3, :), zeros (2, 3)), names{k});
%!   assert (isequal (T(4, 2:3), [0, 0]), names{k});
%!   assert (T(4, 1) > 0, names{k});
%! endfor

%!test
%! ## Against oscstep's time histories, u, v and the total acceleration
%! ## a - p: the same peaks as the step shrinks, second order (each halving
%! ## of the step divides the difference by about 4). Both are sampled at
%! ## the record's samples (dt below a tenth of the period: no substeps).
%! T = 0.6;  z = 0.05;
%! f = @(t) sin (5 * t) .* exp (-0.5 * t) + 0.4 * sin (13 * t + 0.3);
%! diffs = zeros (3, 4);
%! for k = 1:4
%!   h = T / (20 * 2^k);
%!   t = 0:h:6;
%!   q = f (t);
%!   [u, v, a] = oscstep (h, z, T, q);
%!   S = responsepeaks (h, z, T, q);
%!   diffs(:, k) = abs ([S.SD - max(abs (u)); S.SV - max(abs (v)); S.SA - max(abs (a - q))]) ...
%!                 ./ [S.SD; S.SV; S.SA];
%! endfor
%! ratio = diffs(:, 1:end-1) ./ diffs(:, 2:end);
%! assert (all (ratio(:) > 3 & ratio(:) < 5.5), mat2str (ratio, 3));
%! assert (all (diffs(:, end) < 1e-4), mat2str (diffs(:, end), 3));

%!test
%! ## A period far shorter than the step is refused before any work.
%! try
%!   S = responsepeaks (1, 0.05, [1, 1e-12], p);
%!   error ("not refused");
%! catch err
%!   assert (err.message, "responsepeaks: Period too short for the sampling step: over 2147483647 substeps.");
%! end_try_catch
%! assert (size (responsepeaks (1, [], [1, 1e-12], p).SD), [2, 0]);

## The checks in their order, with their exact messages.
%!error <Four inputs required\.> S = responsepeaks ()
%!error <Four inputs required\.> S = responsepeaks (0.01, 0.05, 1)
%!error <Four inputs required\.> S = responsepeaks (0.01, 0.05, 1, [1 2], 5)
%!error <One output required\.> responsepeaks (0.01, 0.05, 1, [1 2])
%!error <One output required\.> [S, T] = responsepeaks (0.01, 0.05, 1, [1 2])
%!error <First input argument must be a scalar\.> S = responsepeaks (1i, 0.05, 1, [1 2])
%!error <First input argument must be a scalar\.> S = responsepeaks ([], 0.05, 1, [1 2])
%!error <First input argument must be a scalar\.> S = responsepeaks (sparse (641, 6700417), 0.05, 1, [1 2])
%!error <Second input argument must be a real double array\.> S = responsepeaks (0.01, single (0.05), 1, [1 2])
%!error <Third input argument must be a real double array\.> S = responsepeaks (0.01, 0.05, sparse ([1 0 2]), [1 2])
%!error <Fourth input argument must be a real double array\.> S = responsepeaks (0.01, 0.05, 1, {1, 2})
%!error <Fourth input argument must be a real double array\.> S = responsepeaks (0.01, 0.05, 1, struct ("a", 1))
%!error <Second input argument has columns but no rows\.> S = responsepeaks (0.01, zeros (0, 2), 1, [1 2])
%!error <Fourth input argument has columns but no rows\.> S = responsepeaks (0.01, 0.05, 1, zeros (0, 4))
%!error <Period too short for the sampling step: over 2147483647 substeps\.> S = responsepeaks (1, 0.05, 1e-12, [1 2])
