// Checks of the host's arrays, and the host's warnings and interrupts, shared
// by every gateway.
#pragma once

#include "host_api.h"
#include "stop_check.h"

// The message every gateway raises for a step, damping ratio or period that
// is not a real double scalar.
extern const char* const NOT_A_SCALAR;

// True for a double array that is not complex and holds exactly one element.
// The tests run in that order and stop at the first that fails.
bool isRealScalar(const mxArray* a);

// The length of a list input (a record, damping ratios, periods): its number
// of columns, so a row vector gives all its values and a column vector one.
// Raises the host's error, and does not return, unless the array is a full,
// real double array whose stored values cover its columns and whose column
// count fits a signed 32-bit int. position is the 0-based argument index (1 to 3).
int checkedListLength(const mxArray* a, int position);

// The length of a vector input of rotdpeaks, a row or a column alike: its
// rows times its columns. Raises the host's error, and does not return,
// unless the array is a full, real double array with at most one row or at
// most one column (an empty one of any shape has length 0) whose length fits
// a signed 32-bit int. position is the 0-based argument index (1 to 5).
int checkedVectorLength(const mxArray* a, int position);

// True when a rows-by-columns double matrix can be addressed on this build:
// its element count fits the host's counts (int on the 32-bit host
// generation of our own declarations) and its size in bytes fits size_t.
// rows and columns are list lengths (0 to 2147483647), so their product is
// formed exactly. Asked before any output is created.
bool outputFits(long long rows, long long columns);

// The arguments (dt, zetas, periods, p) of a plug-in of one table-sized
// output (oscpeaks, responsepeaks), checked in the order every such plug-in
// checks them: four inputs, one output, dt a real double scalar, each list
// by checkedListLength, the np-by-nd table addressable (outputFits), every
// period's substep count within 32 bits when there is a damping ratio; then
// the warning of a list that is not a row. Raises the host's error, and does
// not return, at the first that fails.
struct SpectrumArguments {
    double dt;
    const double* zetas;
    int nd;
    const double* periods;
    int np;
    const double* record;
    int nr;
};
SpectrumArguments checkedSpectrumArguments(int nlhs, int nrhs, const mxArray* prhs[]);

// Shows message as the host's warning under id ("oscspectra:..."), which the
// user can turn off: in the Octave build. In the builds under
// OSC_OWN_HOST_DECLARATIONS (the 32-bit Windows plug-ins, the stand-in host)
// it does nothing, as their help says: only readrecord warns there, through
// its own call. With the warning made an error by the user, the host raises
// it and the call ends here.
void hostWarning(const char* id, const char* message);

// Warns (id oscspectra:columnList) when a list input has more than one row
// and at least one column: its length is its number of columns, so values of
// it are left unused. position is the 0-based argument index (1 to 3).
void warnIfNotRow(const mxArray* a, int position);

// Lets the user stop a long call with the host's interrupt (Ctrl-C). A
// gateway runs its computation as
//     do {
//         peakResponseSweep(..., hostStopCheck());
//     } while (rerunAfterHostStop());
// hostStopCheck() gives the check to pass: in the Octave build one that
// answers true once the host has caught a signal (octave_signal_caught);
// under OSC_OWN_HOST_DECLARATIONS none (null), so those plug-ins import
// nothing more. rerunAfterHostStop() returns false when the check never
// answered true (the work is complete). Otherwise it hands the signal to the
// host (octave_quit), which for an interrupt unwinds the call with the host's
// interrupt, freeing the outputs created so far; for any other signal it
// returns true, and the work, cut short, runs again from the start.
StopCheck hostStopCheck();
bool rerunAfterHostStop();
