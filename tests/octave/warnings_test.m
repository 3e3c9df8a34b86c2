## The plug-ins' warnings in Octave: a list or record of more than one row
## (counted by its columns, as the plug-ins document) and an oscstep step
## past the stability limit of linear acceleration. The results are the same
## with or without the warning; each warning has an id the user can turn off
## or make an error.

%!function [S, id, msg] = warned (f)
%!  lastwarn ("", "");
%!  S = f ();
%!  [msg, id] = lastwarn ();
%!endfunction

%!function out = step3 (varargin)
%!  [u, v, a] = oscstep (varargin{:});
%!  out = [u; v; a];
%!endfunction

%!shared p
%! p = sin (0.3 * (0:99)) .* exp (-0.02 * (0:99));

%!test
%! ## A column record: one sample used, as before, and said so.
%! [H, id, msg] = warned (@() step3 (0.01, 0.05, 1, p.'));
%! assert (id, "oscspectra:columnList");
%! assert (msg, ["oscstep: Fourth input argument is 100-by-1: lists and records are " ...
%!               "counted by their columns, so only its first 1 stored value is used; " ...
%!               "pass a row vector."]);
%! assert (isequal (H, step3 (0.01, 0.05, 1, p(1))));
%! ## Damping ratios and periods as columns: a one-column, one-row table.
%! [S, id] = warned (@() oscpeaks (0.01, [0.02; 0.05], [0.5, 1], p));
%! assert (id, "oscspectra:columnList");
%! assert (isequal (S, oscpeaks (0.01, 0.02, [0.5, 1], p)));
%! [S, id] = warned (@() oscpeaks (0.01, 0.05, [0.5; 1], p));
%! assert (id, "oscspectra:columnList");
%! assert (isequal (S, oscpeaks (0.01, 0.05, 0.5, p)));
%! ## Rows and N-d rows warn of nothing.
%! [~, id] = warned (@() oscpeaks (0.01, 0.05, reshape ([0.5, 1, 2, 3], 1, 2, 2), p));
%! assert (id, "");

%!test
%! ## Past dt/T = sqrt(3)/pi the history grows; just below it, no warning.
%! [H, id, msg] = warned (@() step3 (0.5514, 0.05, 1, p));
%! assert (id, "oscspectra:unstableStep");
%! assert (msg, ["oscstep: dt/T = 0.5514 exceeds sqrt(3)/pi = 0.5513, the stability limit " ...
%!               "of linear acceleration: the history grows without bound and is wrong."]);
%! [~, id] = warned (@() step3 (0.5513, 0.05, 1, p));
%! assert (id, "");
%! ## Turned off by its id, it is silent, and the result is the same bits.
%! old = warning ("off", "oscspectra:unstableStep");
%! unwind_protect
%!   [G, id] = warned (@() step3 (0.5514, 0.05, 1, p));
%! unwind_protect_cleanup
%!   warning (old);
%! end_unwind_protect
%! assert (id, "");
%! assert (isequal (G, H));

%!test
%! ## Made an error by its id, the warning ends the call before any output.
%! old = warning ("error", "oscspectra:columnList");
%! unwind_protect
%!   clear S;
%!   try
%!     S = oscpeaks (0.01, 0.05, 1, p.');
%!   catch err
%!     assert (err.identifier, "oscspectra:columnList");
%!   end_try_catch
%!   assert (exist ("S", "var"), 0);
%! unwind_protect_cleanup
%!   warning (old);
%! end_unwind_protect
