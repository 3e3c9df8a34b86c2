## The real PEER records, read with readrecord and run through oscpeaks at
## every rotation angle, and through rotdpeaks, give the RotD50 spectra that
## PEER publishes for them to five significant digits, as measured here: of
## the 444 published values (two pairs, 111 periods, 2 and 5 % damping) 435
## are ours rounded, and 9, each 0.50 to 0.54 units of the fifth digit off,
## round to the next value (6 of them at 5 %). Skipped where the shared data
## folder is absent.

%!test
%! data = fullfile (getenv ("OSC_DATA_DIR"), "peer");
%! published = fullfile (data, "peer_nga_west2.json.gz");
%! if (! exist (published, "file"))
%!   printf ("skipped: no %s\n", published);
%!   return;
%! endif
%! folder = tempname ();
%! mkdir (folder);
%! unwind_protect
%!   json = gunzip (published, folder);
%!   records = jsondecode (fileread (json{1}));
%! unwind_protect_cleanup
%!   confirm_recursive_rmdir (false, "local");
%!   rmdir (folder, "s");
%! end_unwind_protect
%! if (! iscell (records))
%!   records = num2cell (records);
%! endif
%! ## RotD50: at each period the median over rotation angles 0 to 179 degrees,
%! ## one degree apart, of the peak response to a1*cos(theta) + a2*sin(theta);
%! ## the response is linear in the record, so each angle is one oscpeaks call.
%! theta = (0:179) * pi / 180;
%! for r = 1:numel (records)
%!   rec = records{r};
%!   [a1, dt] = readrecord (fullfile (data, rec.fnames{1}));
%!   [a2, dt2] = readrecord (fullfile (data, rec.fnames{2}));
%!   assert ([numel(a1), dt], [numel(a2), dt2]);
%!   periods = rec.period(:).';
%!   spectra = rec.spectra;
%!   if (! iscell (spectra))
%!     spectra = num2cell (spectra);
%!   endif
%!   zetas = cellfun (@(s) s.damping, spectra)(:).';
%!   S = zeros (numel (periods), numel (zetas), numel (theta));
%!   for i = 1:numel (theta)
%!     S(:, :, i) = oscpeaks (dt, zetas, periods, a1 * cos (theta(i)) + a2 * sin (theta(i)));
%!   endfor
%!   rotd50 = median (S, 3);
%!   ## rotdpeaks projects the responses where this rotates the records: the
%!   ## same up to rounding.
%!   direct = rotdpeaks (dt, zetas, periods, a1, a2);
%!   assert (direct, rotd50, -1e-10);
%!   for i = 1:numel (zetas)
%!    for way = {"oscpeaks", "rotdpeaks"}
%!     want = spectra{i}.rotd50(:);
%!     if (strcmp (way{1}, "oscpeaks"))
%!       got = rotd50(:, i);
%!     else
%!       got = direct(:, i);
%!     endif
%!     ## In units of the fifth significant digit of each published value:
%!     ## rounding alone leaves at most 0.5; PEER's own computation differs
%!     ## from ours by a few millionths, which this machine measured at 0.54
%!     ## at the longest periods.
%!     unit = 10 .^ (floor (log10 (want)) - 4);
%!     [worst, j] = max (abs (got - want) ./ unit);
%!     other = nnz (abs (round (got ./ unit) - want ./ unit) > 1e-6);
%!     printf ("RSN %d, %g %% damping, %s: largest difference %.4f units of the fifth digit (T = %g s); %d of %d round to another value\n", ...
%!             rec.rsn, 100 * zetas(i), way{1}, worst, periods(j), other, numel (want));
%!     assert (worst <= 0.6, "RSN %d zeta %g T %g, %s: got %.8g, published %.5g", ...
%!             rec.rsn, zetas(i), periods(j), way{1}, got(j), want(j));
%!    endfor
%!   endfor
%! endfor
