// The host calls of the gateways, over FakeArray, with the host's semantics:
// the column count of an N-d array is the product of its trailing dimensions,
// and the error call does not return (here it throws).
#include "fake_host.h"

#include <octave/quit.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace {

// Counts only what mxCreateDoubleMatrix makes; inputs built directly with fakeArray or fakeRow
// leave it alone.
std::size_t createdCount = 0;
int signalAfter = -1;  // creations left before the signal; -1 none pending
bool signalIsInterrupt = true;
int signalsHandled = 0;

// An empty list gives 1, and any zero dimension gives 0.
std::size_t elementCount(const std::vector<std::size_t>& dims)
{
    std::size_t n = 1;
    for (const std::size_t d : dims) {
        n *= d;
    }
    return n;
}

}  // namespace

mxArray* fakeArray(FakeClass cls, std::vector<std::size_t> dims, bool complex, bool sparse,
                   std::size_t stored)
{
    // mxGetM reads dims[0] and mxGetN starts at the second entry, so at least two must exist: {5}
    // becomes 5-by-1.
    while (dims.size() < 2) {
        dims.push_back(1);
    }
    auto* a = new FakeArray{cls, complex, sparse, std::move(dims), nullptr, 0};
    if (cls == FakeClass::Double) {
        // The largest size_t means "as many as the dimensions say". An explicit smaller count lets
        // an array claim 2^31 columns without that memory; the count must come from a->dims, since
        // dims has been moved from.
        if (stored == static_cast<std::size_t>(-1)) {
            stored = sparse ? 0 : elementCount(a->dims);
        }
        a->stored = stored;
        if (stored > 0) {
            a->data = static_cast<double*>(std::calloc(stored, sizeof(double)));
        }
    }
    return a;
}

mxArray* fakeRow(const std::vector<double>& values)
{
    mxArray* a = fakeArray(FakeClass::Double, {1, values.size()});
    if (!values.empty()) {
        std::memcpy(fakeOf(a)->data, values.data(), values.size() * sizeof(double));
    }
    return a;
}

FakeArray* fakeOf(const mxArray* a)
{
    return static_cast<FakeArray*>(const_cast<mxArray*>(a));
}

void fakeDestroy(mxArray* a)
{
    if (a) {
        // The values came from calloc and the array from new, so each goes back its own way.
        std::free(fakeOf(a)->data);
        delete fakeOf(a);
    }
}

std::vector<FakeWarning>& fakeWarnings()
{
    static std::vector<FakeWarning> shown;
    return shown;
}

// With 0 the flag is up at once; with 2, the first mxCreateDoubleMatrix leaves 1 and the second
// raises the flag and disarms the countdown.
void fakeRaiseSignalAfter(int creations, bool isInterrupt)
{
    signalIsInterrupt = isInterrupt;
    signalsHandled = 0;
    signalAfter = creations;
    if (creations == 0) {
        octave_signal_caught = 1;
        signalAfter = -1;
    }
}

int fakeSignalsHandled()
{
    return signalsHandled;
}

// The host's own signal state, which the gateways read through quit.h.
sig_atomic_t octave_interrupt_state = 0;
volatile sig_atomic_t octave_signal_caught = 0;

void octave_handle_signal()
{
    // Counted before the throw, so that an interrupt shows in fakeSignalsHandled too.
    ++signalsHandled;
    if (signalIsInterrupt) {
        throw FakeHostInterrupt{};
    }
}

std::size_t fakeCreatedCount()
{
    return createdCount;
}

void fakeResetCreatedCount()
{
    createdCount = 0;
}

extern "C" {

bool mxIsDouble(const mxArray* a)
{
    return fakeOf(a)->cls == FakeClass::Double;
}

bool mxIsComplex(const mxArray* a)
{
    return fakeOf(a)->complex;
}

bool mxIsSparse(const mxArray* a)
{
    return fakeOf(a)->sparse;
}

size_t mxGetM(const mxArray* a)
{
    return fakeOf(a)->dims[0];
}

size_t mxGetN(const mxArray* a)
{
    const std::vector<std::size_t>& d = fakeOf(a)->dims;
    // Dimensions {2, 2, 2} give 2 * 2 = 4 columns.
    return elementCount(std::vector<std::size_t>(d.begin() + 1, d.end()));
}

double mxGetScalar(const mxArray* a)
{
    // The first element; a sparse array with no nonzero holds zeros only.
    const FakeArray* f = fakeOf(a);
    return f->stored > 0 ? f->data[0] : 0.0;
}

double* mxGetPr(const mxArray* a)
{
    return fakeOf(a)->data;
}

mxArray* mxCreateDoubleMatrix(mwSize m, mwSize n, mxComplexity flag)
{
    ++createdCount;
    // Only the flag is set here; the array is still made and returned, and nothing is thrown until
    // octave_handle_signal runs.
    if (signalAfter > 0 && --signalAfter == 0) {
        octave_signal_caught = 1;
        signalAfter = -1;
    }
    return fakeArray(FakeClass::Double, {static_cast<std::size_t>(m), static_cast<std::size_t>(n)},
                     flag == mxCOMPLEX);
}

void mexErrMsgTxt(const char* s)
{
    // The exception unwinds through the gateway's frames, so the caller of the gateway has to
    // catch it.
    throw FakeHostError{s};
}

void mexWarnMsgIdAndTxt(const char* id, const char* format, ...)
{
    char text[1024];
    va_list args;
    va_start(args, format);
    // A message over 1023 characters is cut to fit, terminator included.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    fakeWarnings().push_back(FakeWarning{id, text});
}

}  // extern "C"
