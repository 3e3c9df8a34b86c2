// The oscpeaks gateway with its sweep forced onto one path (the macro
// OSC_BENCH_SWEEP_PATH), to time each path through Octave against the plain
// loop. Benchmark builds only; everything but the one call is the plug-in's
// own source.
#include "peak_response_sweep.h"
#include "sweep_paths.h"

#define peakResponseSweep(...) peakResponseSweepOn(OSC_BENCH_SWEEP_PATH, __VA_ARGS__)
#include "oscpeaks.cpp"
