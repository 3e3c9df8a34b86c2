// How many equal substeps an oscillator's sweep cuts each record interval into.
#pragma once

// True when the substep count of (dt, T) is representable in a signed 32-bit
// int: the ratio ((dt / (T * 0.1)) + 1) - 0.00001 below 2^31, not a number,
// or infinite (a zero period); the last two take no substep. Shorter periods are refused by the
// gateway before any work.
bool substepCountFits(double dt, double T);

// n = trunc(((dt / (T * 0.1)) + 1) - 0.00001): the fewest substeps that keep
// each within a tenth of the period, a ratio less than 0.00001 above a whole
// number taking that number. A ratio that is not finite gives 0, and so does
// any count of zero or less (no substep runs). Requires substepCountFits(dt, T).
int substepCount(double dt, double T);
