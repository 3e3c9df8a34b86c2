// The oscstep gateway running the time-history recurrence that reads its
// state back from the outputs (the plain loop), to time the plug-in against
// it through Octave. Benchmark builds only.
#include "linear_accel_reference.h"
#include "linear_accel_response.h"

#define linearAccelResponse(...) linearAccelResponseReadBack(__VA_ARGS__)
#include "oscstep.cpp"
