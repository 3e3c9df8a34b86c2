// The five response spectra by their definitions, for the tests: the whole
// history of substep ends formed first, each spectrum then read off it.
#pragma once

// The five entries of oscillator (zeta, T) under record[0..nr-1], in the
// order of Spectrum (response_peaks.h), into out[0..4]: the history of
// (x, v) at every substep end, stepped as peakPseudoAcceleration steps, kept
// whole; then SD = the largest |x| of it that is a number (0 if none),
// PSV = SD*w, PSA = (SD*w)*w, SV likewise of |v|, SA of
// |(x*w)*w + ((2*zeta)*w)*v|; every one NaN where w = 6.283185308/T is not
// a finite number or the substep count does not fit 32 bits.
void spectraBruteForce(double dt, double zeta, double T, const double* record, int nr, double* out);
