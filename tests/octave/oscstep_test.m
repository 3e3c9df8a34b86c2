## Tests of the oscstep plug-in in a real Octave.

%!shared dt, p, bits
%! dt = 0.01;
%! t = (0:1999) * dt;
%! p = exp (-0.3 * t) .* (sin (7 * t) + 0.5 * sin (23 * t + 1));
%! bits = @(x) typecast (x(:), "uint64");

%!test
%! ## Bit for bit what the core gives without the host.
%! for c = {{dt, 0.05, 0.7}, {dt, 0, 0.05}, {0.02, 0.2, 3}, {dt, 0.05, 0}, {0, 0.05, 1}}
%!   [u, v, a] = oscstep (c{1}{:}, p);
%!   [ur, vr, ar] = core_reference ("step", c{1}{:}, p);
%!   assert (bits (u), bits (ur));
%!   assert (bits (v), bits (vr));
%!   assert (bits (a), bits (ar));
%! endfor

%!test
%! [u, v, a] = oscstep (dt, 0.05, 0.7, p);
%! assert (size (u), [1, 2000]);
%! assert (size (v), [1, 2000]);
%! assert (size (a), [1, 2000]);
%! assert ([u(1), v(1), a(1)], [0, 0, p(1)]);

%!test
%! ## A column vector counts as one sample.
%! [u, v, a] = oscstep (dt, 0.05, 0.7, [2.5; 1; 3]);
%! assert ({u, v, a}, {0, 0, 2.5});

%!test
%! ## A matrix record uses its first N stored values, N its number of columns.
%! m = reshape (p(1:12), 3, 4);
%! [u, v, a] = oscstep (dt, 0.05, 0.7, m);
%! [ur, vr, ar] = oscstep (dt, 0.05, 0.7, p(1:4));
%! assert (bits ([u, v, a]), bits ([ur, vr, ar]));

%!test
%! ## An empty record gives three 1-by-0 histories; 3-by-0 has no sample either.
%! for r = {[], zeros(1, 0), zeros(3, 0)}
%!   [u, v, a] = oscstep (dt, 0.05, 0.7, r{1});
%!   assert ({size(u), size(v), size(a)}, {[1, 0], [1, 0], [1, 0]});
%! endfor

%!test
%! ## A zero period: NaN from a(1) on; a zero step: NaN after the first sample.
%! [u, v, a] = oscstep (dt, 0.05, 0, p(1:5));
%! assert ([u(1), v(1)], [0, 0]);
%! assert (all (isnan ([a, u(2:end), v(2:end)])));
%! [u, v, a] = oscstep (0, 0.05, 1, p(1:5));
%! assert ([u(1), v(1), a(1)], [0, 0, p(1)]);
%! assert (all (isnan ([u(2:end), v(2:end), a(2:end)])));

%!test
%! ## A refused call leaves the plug-in working.
%! try
%!   [u, v, a] = oscstep (1, 2, 3, single (p));
%! catch
%! end_try_catch
%! [u, v, a] = oscstep (dt, 0.05, 0.7, p(1:3));
%! assert (size (u), [1, 3]);

## The checks in their order, with their exact messages.
%!error <Four inputs required\.> [u, v, a] = oscstep ()
%!error <Four inputs required\.> [u, v, a] = oscstep (0.01, 0.05, 1)
%!error <Four inputs required\.> [u, v, a] = oscstep (0.01, 0.05, 1, [1 2], 5)
%!error <Four inputs required\.> oscstep (0.01, 0.05, 1)
%!error <Three output required\.> oscstep (0.01, 0.05, 1, [1 2])
%!error <Three output required\.> u = oscstep (0.01, 0.05, 1, [1 2])
%!error <Three output required\.> [u, v] = oscstep (0.01, 0.05, 1, [1 2])
%!error <Three output required\.> [u, v, a, b] = oscstep (0.01, 0.05, 1, [1 2])
%!error <Three output required\.> oscstep ([1 2], 0.05, 1, [1 2])
%!error <First input argument must be a scalar\.> [u, v, a] = oscstep (1i, 0.05, 1, [1 2])
%!error <First input argument must be a scalar\.> [u, v, a] = oscstep (single (0.01), 0.05, 1, [1 2])
%!error <First input argument must be a scalar\.> [u, v, a] = oscstep ([0.01 0.02], 0.05, 1, [1 2])
%!error <First input argument must be a scalar\.> [u, v, a] = oscstep ([], 0.05, 1, [1 2])
%!error <First input argument must be a scalar\.> [u, v, a] = oscstep (0.01, 0.05i, 1, [1 2])
%!error <First input argument must be a scalar\.> [u, v, a] = oscstep (0.01, int32 (0), 1, [1 2])
%!error <First input argument must be a scalar\.> [u, v, a] = oscstep (0.01, [0 0], 1, [1 2])
%!error <First input argument must be a scalar\.> [u, v, a] = oscstep (0.01, [], 1, [1 2])
%!error <First input argument must be a scalar\.> [u, v, a] = oscstep (0.01, 0.05, 1+2i, [1 2])
%!error <First input argument must be a scalar\.> [u, v, a] = oscstep (0.01, 0.05, true, [1 2])
%!error <First input argument must be a scalar\.> [u, v, a] = oscstep (0.01, 0.05, [1; 2], [1 2])
%!error <First input argument must be a scalar\.> [u, v, a] = oscstep (0.01, 0.05, zeros (1, 0), [1 2])
%!error <First input argument must be a scalar\.> [u, v, a] = oscstep (0.01, 0.05, 1i, single ([1 2]))
## 641-by-6700417 is 2^32 + 1 elements: 32-bit counts must not wrap to one.
%!error <First input argument must be a scalar\.> [u, v, a] = oscstep (sparse (641, 6700417), 0.05, 1, [1 2])
## Records the data pointer would not hold N doubles for, refused safely.
%!error <Fourth input argument must be a real double array\.> [u, v, a] = oscstep (0.01, 0.05, 1, single ([1 2]))
%!error <Fourth input argument must be a real double array\.> [u, v, a] = oscstep (0.01, 0.05, 1, int16 ([1 2]))
%!error <Fourth input argument must be a real double array\.> [u, v, a] = oscstep (0.01, 0.05, 1, [true false])
%!error <Fourth input argument must be a real double array\.> [u, v, a] = oscstep (0.01, 0.05, 1, [1 2i])
%!error <Fourth input argument must be a real double array\.> [u, v, a] = oscstep (0.01, 0.05, 1, sparse ([1 0 0 2]))
%!error <Fourth input argument must be a real double array\.> [u, v, a] = oscstep (0.01, 0.05, 1, "abc")
%!error <Fourth input argument must be a real double array\.> [u, v, a] = oscstep (0.01, 0.05, 1, {1, 2})
%!error <Fourth input argument has columns but no rows\.> [u, v, a] = oscstep (0.01, 0.05, 1, zeros (0, 5))
