## Tables whose size the 32-bit host generation cannot count, through the
## stand-in host: 65,536 damping ratios by 65,537 periods make 2^32 + 65,536
## entries, which wrap to 65,536 in 32 bits. The call must be refused before
## any table is made, in the 32-bit Windows build under Wine and in the native
## build against the same host declarations (int counts), and the plug-in
## must answer the next call as before.

%!test
%! zetas = repmat (0.05, 1, 65536);
%! periods = repmat (1.0, 1, 65537);
%! for lists = {{zetas, periods}, {periods, zetas}}
%!   try
%!     S = oscpeaks (1, lists{1}{:}, [0 1]);
%!     error ("a table of %d entries was made", numel (S));
%!   catch err
%!     assert (err.message, ...
%!             "oscpeaks: Table of periods by damping ratios too large for this build to address.");
%!   end_try_catch
%! endfor
%! S = oscpeaks (1, zetas(1:3), periods(1:4), [0 1]);
%! assert (S, repmat (oscpeaks (1, 0.05, 1.0, [0 1]), 4, 3));
