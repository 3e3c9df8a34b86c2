## Tests of the oscpeaks plug-in in a real Octave.

%!shared dt, p, zetas, periods, bits
%! dt = 0.01;
%! t = (0:999) * dt;
%! p = exp (-0.3 * t) .* (sin (7 * t) + 0.5 * sin (23 * t + 1)) + 0.01 * cos (91 * t);
%! zetas = [0, 0.02, 0.05, 0.2];
%! periods = logspace (-2, 1, 31);
%! bits = @(x) typecast (x(:), "uint64");

%!test
%! ## Identical to the core sweep run without the host, edges included.
%! S = oscpeaks (dt, zetas, periods, p);
%! assert (bits (S), bits (core_reference ("peaks", dt, zetas, periods, p)));
%! edges = [0, -0.5, 2e4, 1e-3, 0.1, 0.0999];
%! zs = [0.05, 1, 1.5, -1, NaN];
%! q = p; q(400) = NaN;
%! S = oscpeaks (dt, zs, edges, q);
%! assert (bits (S), bits (core_reference ("peaks", dt, zs, edges, q)));

%!test
%! ## The plug-in's vector sweep gives the plain loop's bits: random records,
%! ## list lengths across the vector widths, and every edge of the sweep.
%! rand ("seed", 7);
%! zpool = [0, 0.02, 0.05, 0.1, 0.2, 0.01, 0.3, 0.07, 0.15, 0.5, 0.03, 0.12, 0.25];
%! for nd = [1, 2, 3, 5, 13]
%!   for np = [1, 2, 4, 7, 13]
%!     q = (rand (1, 300) - 0.5) .* (1 + 10 * rand ());
%!     zs = zpool(1:nd);
%!     ps = 0.004 * 10 .^ (3 * rand (1, np));
%!     assert (bits (oscpeaks (dt, zs, ps, q)), bits (core_reference ("peaks-scalar", dt, zs, ps, q)));
%!   endfor
%! endfor
%! edges = [0, -0, -0.5, 2e4, 1e-3, 3e-4, 0.1, 0.0999, NaN, Inf, -Inf, 1e-310, 1e300];
%! zs = [0.05, 1, 1.5, -1, -1.5, NaN, Inf, 0, -0.3];
%! records = {p, [], 2.5, [2.5, -1], p * 1e300};
%! for bad = [NaN, Inf, -Inf]
%!   for at = [1, 2, 500, 1000]
%!     q = p; q(at) = bad; records{end+1} = q;
%!   endfor
%! endfor
%! for r = 1:numel (records)
%!   S = oscpeaks (dt, zs, edges, records{r});
%!   assert (bits (S), bits (core_reference ("peaks-scalar", dt, zs, edges, records{r})));
%! endfor

%!test
%! S = oscpeaks (dt, zetas, periods, p);
%! assert (size (S), [31, 4]);
%! assert (all (S(:) > 0));
%! ## One row per period, one column per damping ratio.
%! assert (S(7, 3), oscpeaks (dt, zetas(3), periods(7), p));
%! assert (size (oscpeaks (dt, 0.05, 1, p)), [1, 1]);

%!test
%! ## Column vectors count as one element.
%! S = oscpeaks (dt, zetas, periods(:), p);
%! assert (S, oscpeaks (dt, zetas, periods(1), p));
%! S = oscpeaks (dt, zetas(:), periods, p);
%! assert (size (S), [31, 1]);
%! S = oscpeaks (dt, zetas, [0, 1, 2], p(:));
%! assert (isnan (S(1, :)));
%! assert (S(2:3, :), zeros (2, 4));

%!test
%! ## Empty lists give empty tables of the right shape.
%! assert (size (oscpeaks (dt, [], periods, p)), [31, 0]);
%! assert (size (oscpeaks (dt, zeros (1, 0), periods, p)), [31, 0]);
%! assert (size (oscpeaks (dt, zetas, [], p)), [0, 4]);
%! assert (oscpeaks (dt, zetas, periods, []), zeros (31, 4));

%!test
%! ## The IEEE outcomes at the edges: zero period NaN, negative and very long
%! ## periods 0, damping of one or more 0.
%! S = oscpeaks (dt, [0.05, 1, 2], [0, -1, 1e5, 0.5], p);
%! assert (isnan (S(1, :)));
%! assert (S(2:3, :), zeros (2, 3));
%! assert (S(4, 2:3), [0, 0]);
%! assert (S(4, 1) > 0);

%!test
%! ## The signs of step and period: with only one of them negative no substep
%! ## runs (0); with both negative their ratio is positive and the sweep runs
%! ## as computed, on every path the core's bits, like the plain loop's.
%! ts = [-0.5, 0.5, -2];
%! S = oscpeaks (-dt, zetas, ts, p);
%! assert (S(2, :), zeros (1, 4));
%! assert (all (S([1, 3], 1:3)(:) > 0));
%! assert (bits (S), bits (core_reference ("peaks-scalar", -dt, zetas, ts, p)));
%! assert (oscpeaks (dt, zetas, -ts, p)(2, :), zeros (1, 4));

%!test
%! ## A period far shorter than the step is refused before any work, and
%! ## the plug-in still works afterwards.
%! try
%!   S = oscpeaks (1, 0.05, [1, 1e-12], p);
%!   error ("not refused");
%! catch err
%!   assert (err.message, "oscpeaks: Period too short for the sampling step: over 2147483647 substeps.");
%! end_try_catch
%! assert (size (oscpeaks (1, [], [1, 1e-12], p)), [2, 0]);
%! assert (size (oscpeaks (dt, 0.05, 1, p)), [1, 1]);

## The checks in their order, with their exact messages.
%!error <Four inputs required\.> S = oscpeaks ()
%!error <Four inputs required\.> S = oscpeaks (0.01, 0.05, 1)
%!error <Four inputs required\.> S = oscpeaks (0.01, 0.05, 1, [1 2], 5)
%!error <Four inputs required\.> oscpeaks (0.01)
%!error <One output required\.> oscpeaks (0.01, 0.05, 1, [1 2])
%!error <One output required\.> [S, T] = oscpeaks (0.01, 0.05, 1, [1 2])
%!error <One output required\.> oscpeaks ([1 2], 0.05, 1, [1 2])
%!error <First input argument must be a scalar\.> S = oscpeaks (1i, 0.05, 1, [1 2])
%!error <First input argument must be a scalar\.> S = oscpeaks (single (0.01), 0.05, 1, [1 2])
%!error <First input argument must be a scalar\.> S = oscpeaks ([0.01 0.02], 0.05, 1, [1 2])
%!error <First input argument must be a scalar\.> S = oscpeaks ([], 0.05, 1, [1 2])
%!error <First input argument must be a scalar\.> S = oscpeaks ("a", single (0.05), 1, [1 2])
## 641-by-6700417 is 2^32 + 1 elements: 32-bit counts must not wrap to one.
%!error <First input argument must be a scalar\.> S = oscpeaks (sparse (641, 6700417), 0.05, 1, [1 2])
## Lists the data pointer would not hold their counts of doubles for.
%!error <Second input argument must be a real double array\.> S = oscpeaks (0.01, single (0.05), 1, [1 2])
%!error <Second input argument must be a real double array\.> S = oscpeaks (0.01, 0.05i, 1, [1 2])
%!error <Third input argument must be a real double array\.> S = oscpeaks (0.01, 0.05, int8 (1), [1 2])
%!error <Third input argument must be a real double array\.> S = oscpeaks (0.01, 0.05, sparse ([1 0 2]), [1 2])
%!error <Fourth input argument must be a real double array\.> S = oscpeaks (0.01, 0.05, 1, [true false])
%!error <Fourth input argument must be a real double array\.> S = oscpeaks (0.01, 0.05, 1, {1, 2})
%!error <Second input argument has columns but no rows\.> S = oscpeaks (0.01, zeros (0, 2), 1, [1 2])
%!error <Third input argument has columns but no rows\.> S = oscpeaks (0.01, 0.05, zeros (0, 3), [1 2])
%!error <Fourth input argument has columns but no rows\.> S = oscpeaks (0.01, 0.05, 1, zeros (0, 4))
