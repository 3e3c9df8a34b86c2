// A host-free stand-in for the few host calls the gateways make, so that the
// gateways can be driven without Octave: under the sanitizers, by the fuzzer,
// and with arrays no real session could hold (more than 2^31 columns).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "host_api.h"

// The classes of array a host can pass; only Double ever has double data.
enum class FakeClass { Double, Single, Int32, Logical, Char, Cell, Struct, FunctionHandle };

struct FakeArray {
    FakeClass cls;
    bool complex;
    bool sparse;
    std::vector<std::size_t> dims;  // two or more
    // Exactly `stored` doubles from malloc, so that a read one past them is
    // caught; null when nothing is stored (and for every class but Double).
    double* data;
    std::size_t stored;
};

// What mexErrMsgTxt throws: the raised message, for the caller to catch.
struct FakeHostError {
    std::string message;
};

// What octave_handle_signal throws when fakeSignalIsInterrupt is true, as
// the host throws its interrupt exception.
struct FakeHostInterrupt {};

// A warning shown through mexWarnMsgIdAndTxt.
struct FakeWarning {
    std::string id;
    std::string message;
};

// Warnings shown since the last clear.
std::vector<FakeWarning>& fakeWarnings();

// The host's signal state as its handler leaves it: fakeRaiseSignalAfter(k)
// sets octave_signal_caught at the k-th mxCreateDoubleMatrix from now (k = 0
// sets it at once), as a Ctrl-C during the call would. The signal is handled
// as an interrupt (octave_handle_signal throws FakeHostInterrupt) when
// fakeSignalIsInterrupt is true, and as some other signal (it returns) when
// false. fakeSignalsHandled counts the calls of octave_handle_signal.
void fakeRaiseSignalAfter(int creations, bool isInterrupt);
int fakeSignalsHandled();

// A new array. A full double array stores one double per element (zeros)
// unless `stored` says otherwise, a sparse one `stored` nonzeros (default 0).
// A claimed size larger than what is stored models a huge array whose data no
// call may touch.
mxArray* fakeArray(FakeClass cls, std::vector<std::size_t> dims, bool complex = false,
                   bool sparse = false, std::size_t stored = static_cast<std::size_t>(-1));
// A full real double row vector holding `values`.
mxArray* fakeRow(const std::vector<double>& values);
FakeArray* fakeOf(const mxArray* a);
void fakeDestroy(mxArray* a);

// How many arrays mxCreateDoubleMatrix has made since the last reset.
std::size_t fakeCreatedCount();
void fakeResetCreatedCount();
