// The time-history recurrence written as it reads, each step taking its state
// back from the output arrays: the reference the core routine, which carries
// the state in locals, must match bit for bit (and its benchmark's baseline).
#pragma once

#include "stop_check.h"

// Same contract as linearAccelResponse, but never asks the stop check (it
// takes one so that it can stand in for the library's routine). Defined in
// its own file, so that a benchmark times it as a called routine, as the
// library's is.
void linearAccelResponseReadBack(double dt, double zeta, double T, const double* p, int n,
                                 double* u, double* v, double* a, StopCheck stop = nullptr);
