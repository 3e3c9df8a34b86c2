// Checks of the host's arrays, and the host's warnings and interrupts, shared
// by every gateway.
#include "host_arrays.h"

#include "oscillators/substep_count.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

#if !defined(OSC_OWN_HOST_DECLARATIONS)
#include <octave/quit.h>
#endif

namespace {

// One message per argument position 1 to 3 (1 to 5 for the vector checks);
// the host prefixes the function name.
const char* const NOT_REAL_DOUBLE[] = {
    "",
    "Second input argument must be a real double array.",
    "Third input argument must be a real double array.",
    "Fourth input argument must be a real double array.",
    "Fifth input argument must be a real double array.",
    "Sixth input argument must be a real double array.",
};
const char* const NOT_A_VECTOR[] = {
    "",
    "Second input argument must be a vector.",
    "Third input argument must be a vector.",
    "Fourth input argument must be a vector.",
    "Fifth input argument must be a vector.",
    "Sixth input argument must be a vector.",
};
const char* const TOO_MANY_ELEMENTS[] = {
    "",
    "Second input argument has more than 2147483647 elements.",
    "Third input argument has more than 2147483647 elements.",
    "Fourth input argument has more than 2147483647 elements.",
    "Fifth input argument has more than 2147483647 elements.",
    "Sixth input argument has more than 2147483647 elements.",
};
const char* const NO_ROWS[] = {
    "",
    "Second input argument has columns but no rows.",
    "Third input argument has columns but no rows.",
    "Fourth input argument has columns but no rows.",
};
const char* const TOO_LONG[] = {
    "",
    "Second input argument has more than 2147483647 columns.",
    "Third input argument has more than 2147483647 columns.",
    "Fourth input argument has more than 2147483647 columns.",
};

}  // namespace

const char* const NOT_A_SCALAR = "First input argument must be a scalar.";

bool isRealScalar(const mxArray* a)
{
    // The element count is formed in 64 unsigned bits: with the 32-bit host's
    // int counts the product overflows for a large sparse array, and
    // 641-by-6700417 (2^32 + 1 elements) would wrap to exactly one.
    return mxIsDouble(a) && !mxIsComplex(a) &&
           static_cast<unsigned long long>(mxGetM(a)) *
                   static_cast<unsigned long long>(mxGetN(a)) ==
               1;
}

int checkedListLength(const mxArray* a, int position)
{
    // Only a full real double array stores one double per element behind its
    // data pointer; a sparse one stores only its nonzeros.
    if (!mxIsDouble(a) || mxIsComplex(a) || mxIsSparse(a)) {
        mexErrMsgTxt(NOT_REAL_DOUBLE[position]);
    }
    const double columns = static_cast<double>(mxGetN(a));
    // No rows means no values at all behind a positive column count.
    if (columns > 0 && mxGetM(a) == 0) {
        mexErrMsgTxt(NO_ROWS[position]);
    }
    if (columns > 2147483647.0) {
        mexErrMsgTxt(TOO_LONG[position]);
    }
    return static_cast<int>(columns);
}

int checkedVectorLength(const mxArray* a, int position)
{
    if (!mxIsDouble(a) || mxIsComplex(a) || mxIsSparse(a)) {
        mexErrMsgTxt(NOT_REAL_DOUBLE[position]);
    }
    // Both counts as doubles: exact for every count a host can report, and
    // their product cannot wrap.
    const double rows = static_cast<double>(mxGetM(a));
    const double columns = static_cast<double>(mxGetN(a));
    if (rows > 1 && columns > 1) {
        mexErrMsgTxt(NOT_A_VECTOR[position]);
    }
    const double length = rows * columns;
    if (length > 2147483647.0) {
        mexErrMsgTxt(TOO_MANY_ELEMENTS[position]);
    }
    return static_cast<int>(length);
}

bool outputFits(long long rows, long long columns)
{
    const auto count =
        static_cast<unsigned long long>(rows) * static_cast<unsigned long long>(columns);
    if (count > SIZE_MAX / sizeof(double)) {
        return false;
    }
#if defined(OSC_OWN_HOST_DECLARATIONS)
    // The 32-bit host generation counts elements in an int.
    if (count > 2147483647ULL) {
        return false;
    }
#endif
    return true;
}

SpectrumArguments checkedSpectrumArguments(int nlhs, int nrhs, const mxArray* prhs[])
{
    if (nrhs != 4) {
        mexErrMsgTxt("Four inputs required.");
    }
    if (nlhs != 1) {
        mexErrMsgTxt("One output required.");
    }
    if (!isRealScalar(prhs[0])) {
        mexErrMsgTxt(NOT_A_SCALAR);
    }
    SpectrumArguments a;
    a.dt = mxGetScalar(prhs[0]);
    a.nd = checkedListLength(prhs[1], 1);
    a.np = checkedListLength(prhs[2], 2);
    a.nr = checkedListLength(prhs[3], 3);
    a.zetas = mxGetPr(prhs[1]);
    a.periods = mxGetPr(prhs[2]);
    a.record = mxGetPr(prhs[3]);

    // The table's element count and size in bytes, on the 32-bit build a
    // product that could wrap, must fit before anything is created or written.
    if (!outputFits(a.np, a.nd)) {
        mexErrMsgTxt("Table of periods by damping ratios too large for this build to address.");
    }
    // A period so short that one record interval would need 2^31 substeps or
    // more has no representable count; refuse the call before any work. With
    // no damping ratio nothing is computed, and the empty table is answered.
    for (int j = 0; a.nd > 0 && j < a.np; ++j) {
        if (!substepCountFits(a.dt, a.periods[j])) {
            mexErrMsgTxt("Period too short for the sampling step: over 2147483647 substeps.");
        }
    }
    for (int position = 1; position <= 3; ++position) {
        warnIfNotRow(prhs[position], position);
    }
    return a;
}

#if defined(OSC_OWN_HOST_DECLARATIONS)

// These builds give the spectra's warnings no voice (their help says so):
// nothing is formed or shown.
void hostWarning(const char*, const char*) {}

void warnIfNotRow(const mxArray*, int) {}

#else

void hostWarning(const char* id, const char* message) { mexWarnMsgIdAndTxt(id, "%s", message); }

void warnIfNotRow(const mxArray* a, int position)
{
    const double rows = static_cast<double>(mxGetM(a));
    const double columns = static_cast<double>(mxGetN(a));
    if (rows > 1 && columns > 0) {
        static const char* const ORDINAL[] = {"First", "Second", "Third", "Fourth"};
        char message[256];
        std::snprintf(message, sizeof message,
                      "%s input argument is %.0f-by-%.0f: lists and records are counted by "
                      "their columns, so only its first %.0f stored value%s used; pass a row "
                      "vector.",
                      ORDINAL[position], rows, columns, columns, columns == 1 ? " is" : "s are");
        hostWarning("oscspectra:columnList", message);
    }
}

#endif

#if defined(OSC_OWN_HOST_DECLARATIONS)

StopCheck hostStopCheck() { return nullptr; }

bool rerunAfterHostStop() { return false; }

#else

namespace {

// Whether the check has answered true since hostStopCheck(); one per plug-in
// (each exports only mexFunction), and a call runs on the host's thread.
bool stopAnswered = false;

// The host's signal handler sets octave_signal_caught; octave_quit() clears
// it and handles the signal (octave_interrupt_state counts an interrupt only
// once that has run).
bool hostSignalCaught()
{
    if (octave_signal_caught != 0) {
        stopAnswered = true;
        return true;
    }
    return false;
}

}  // namespace

StopCheck hostStopCheck()
{
    stopAnswered = false;
    return hostSignalCaught;
}

bool rerunAfterHostStop()
{
    if (!stopAnswered) {
        return false;
    }
    stopAnswered = false;
    octave_quit();
    return true;
}

#endif
