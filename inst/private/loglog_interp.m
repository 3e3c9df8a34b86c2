%LOGLOG_INTERP  A spectrum's values between its points, linear in log T and log Sa.
%
%   [Sa, outside] = loglog_interp (T, S, periods)
%
%   T (increasing, positive) and S (positive) are the points; Sa holds, for
%   each of periods, exp of the straight line through (log T(k), log S(k))
%   and (log T(k+1), log S(k+1)) around it, and S(k) itself where a period
%   is T(k).  outside is true where a period lies outside [T(1), T(end)];
%   Sa is NaN there.

function [Sa, outside] = loglog_interp (T, S, periods)
  T = T(:).';
  S = S(:).';
  Sa = NaN (size (periods));
  outside = periods < T(1) | periods > T(end) | isnan (periods);
  for i = find (~outside)
    k = find (T <= periods(i), 1, 'last');
    if (T(k) == periods(i))
      Sa(i) = S(k);
    else
      x = (log (periods(i)) - log (T(k))) / (log (T(k + 1)) - log (T(k)));
      Sa(i) = exp (log (S(k)) + x * (log (S(k + 1)) - log (S(k))));
    end
  end
end
