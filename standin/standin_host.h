// A stand-in for the MATLAB host, for tests: the array and MEX calls that the
// gateways make, implemented over our own array record, and a small API to
// build arrays, call a plug-in's mexFunction and catch the message it raises.
// It is the one fake host of every test that needs one.
//
// Two libraries, named as the host's own so that a plug-in finds them:
//   libmx  (libmx.dll / libmx.so)   the mx* calls and the array API below;
//   libmex (libmex.dll / libmex.so) mexErrMsgTxt, standinCall, standinLoad.
// The same portable sources build in the 32-bit Windows cross build (where
// standin_harness.exe runs the real .mexw32 deliverables under Wine) and in
// the native Linux build (where the gateways are also built as modules against
// these libraries, so that they can be driven without any host, for example
// under sanitizers or a fuzzer).
//
// The host calls take the types of the header the stand-in is built against
// (host_api.h): with OSC_OWN_HOST_DECLARATIONS, our declarations of the
// 32-bit host (int counts, what the Windows plug-ins and the harness use);
// without it, Octave's own mex.h (size_t counts and N-d arrays), for the
// gateway tests of lists longer than 2^31 columns, which no session can hold.
//
// The API has C linkage and passes only pointers and counts, so it works
// across DLLs that each carry their own static C++ runtime.
//
// Arrays:
//   mxArray* a = standinCreateFull(STANDIN_DOUBLE, 1, n, false);
//   double* re = static_cast<double*>(standinRealData(a));   // n zeros to fill
//   mxArray* s = standinCreateSparse(STANDIN_DOUBLE, 3, 4, false, nnz, rows, cols, re, nullptr);
//   standinDestroy(a);
// A full array stores rows*columns elements of its class's type (double,
// float, intN_t, 1-byte logical, 16-bit char) in column order, an imaginary
// part alike when complex, and no numbers for cell, struct and function-handle
// arrays (a cell or a struct made by the host's calls holds its elements' or
// fields' arrays, and frees them with itself). A sparse array stores only its
// nonzeros, as the host does, so mxGetPr on it gives nnz values, not rows*columns.
// standinCreateClaimed makes a double array of any dimensions that stores fewer elements than it
// has: it stands for an array too large to make, whose data no call may read.
//
// Calls:
//   MexFunction f = standinLoad("oscstep.mexw32", why, sizeof why);  // or &mexFunction
//   mxArray* out[3];
//   const mxArray* in[4] = {...};
//   char message[256];
//   if (standinCall(f, 3, out, 4, in, message, sizeof message)) { raised: message }
//   else { out[0..2] are the outputs (nullptr where not assigned); the caller
//          owns them and frees them with standinDestroy }
// plhs must hold max(nlhs, 1) slots. mexErrMsgTxt during the call longjmps
// back into standinCall, so the plug-in must hold no object with a destructor
// when it raises (the gateways hold none). Arrays the plug-in created during
// the call and did not hand over in an output slot, all of them after a raise,
// are freed by the stand-in as the host would free them. standinCreatedInCall
// and standinRaisedWithOutputs then tell whether a call that raised had
// already created an array or written an output slot.
//
// The header also gives a thin C++ layer, standin::call, for drivers.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "host_api.h"

#if defined(_WIN32)
#if defined(STANDIN_BUILDING_MX)
#define STANDIN_MX_API __declspec(dllexport)
#else
#define STANDIN_MX_API __declspec(dllimport)
#endif
#if defined(STANDIN_BUILDING_MEX)
#define STANDIN_MEX_API __declspec(dllexport)
#else
#define STANDIN_MEX_API __declspec(dllimport)
#endif
#else
#define STANDIN_MX_API __attribute__((visibility("default")))
#define STANDIN_MEX_API __attribute__((visibility("default")))
#endif

extern "C" {

typedef void (*MexFunction)(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]);

enum StandinClass {
    STANDIN_DOUBLE,
    STANDIN_SINGLE,
    STANDIN_INT8,
    STANDIN_UINT8,
    STANDIN_INT16,
    STANDIN_UINT16,
    STANDIN_INT32,
    STANDIN_UINT32,
    STANDIN_INT64,
    STANDIN_UINT64,
    STANDIN_LOGICAL,
    STANDIN_CHAR,
    STANDIN_CELL,
    STANDIN_STRUCT,
    STANDIN_FUNCTION,
};

// --- libmx -----------------------------------------------------------------

// A zero-filled full array. Aborts on negative sizes or storage that does not fit.
STANDIN_MX_API mxArray* standinCreateFull(StandinClass c, int rows, int columns, bool isComplex);

// A sparse double or logical array with nnz stored values; value k sits at
// 0-based (rowIndex[k], columnIndex[k]), im[k] its imaginary part when complex
// (im is ignored otherwise). Entries may come in any order; aborts on an index
// out of range or repeated.
STANDIN_MX_API mxArray* standinCreateSparse(StandinClass c, int rows, int columns, bool isComplex,
                                            int nnz, const int* rowIndex, const int* columnIndex,
                                            const double* re, const double* im);

// A full real double array of ndims (two or more) dimensions, columns the
// product of all past the first, storing only its first `stored` elements
// (zeros). Aborts when the counts do not fit the header's count type or
// `stored` exceeds the elements.
STANDIN_MX_API mxArray* standinCreateClaimed(const std::size_t* dims, int ndims,
                                             std::size_t stored);

STANDIN_MX_API void standinDestroy(mxArray* a);

STANDIN_MX_API StandinClass standinClassOf(const mxArray* a);

// The array's dimensions: how many (two or more) it has, the first maxDims
// of them written to dims. Only arrays made by mxCreateNumericArray have
// more than two.
STANDIN_MX_API int standinDimensions(const mxArray* a, int* dims, int maxDims);

// A struct array's fields: how many, the name of field f (0-based), and the
// value of field f of element k (nullptr while empty). The values belong to
// the struct: standinDestroy of the struct frees them.
STANDIN_MX_API int standinFieldCount(const mxArray* a);
STANDIN_MX_API const char* standinFieldName(const mxArray* a, int field);
STANDIN_MX_API mxArray* standinFieldValue(const mxArray* a, int element, int field);

// The stored real and imaginary elements (nullptr when there are none) and
// how many there are (rows*columns for a full array, nnz for a sparse one).
STANDIN_MX_API void* standinRealData(mxArray* a);
STANDIN_MX_API void* standinImagData(mxArray* a);
STANDIN_MX_API std::size_t standinStoredCount(const mxArray* a);

// A cell array's element k (0-based, column order; nullptr while empty),
// which belongs to the cell as a field's value to its struct.
STANDIN_MX_API mxArray* standinCellValue(const mxArray* a, int k);

// Arrays alive: created and not yet destroyed or freed by the stand-in.
STANDIN_MX_API int standinLiveArrays(void);

// Bracket one plug-in call (standinCall uses these): arrays created in
// between are the plug-in's; standinEndCall hands the kept[0..nkept-1] ones
// to the caller, frees the rest and returns how many it freed.
STANDIN_MX_API void standinBeginCall(void);
STANDIN_MX_API int standinEndCall(mxArray* const* kept, int nkept);
// Arrays created since the last standinBeginCall (freed or handed over).
STANDIN_MX_API int standinCreatedInCall(void);

// --- libmex ----------------------------------------------------------------

// Calls f(nlhs, plhs, nrhs, prhs). Returns false when it returned, with
// plhs[0..max(nlhs,1)-1] as it left them; true when it raised, with the
// message copied into message[0..messageSize-1] (cut short if need be) and
// every slot set to nullptr.
STANDIN_MEX_API bool standinCall(MexFunction f, int nlhs, mxArray* plhs[], int nrhs,
                                 const mxArray* prhs[], char* message, int messageSize);

// Loads the plug-in at path (LoadLibrary on Windows, dlopen elsewhere) and
// returns its mexFunction, or nullptr with the reason in why. The library
// stays loaded for the life of the process.
STANDIN_MEX_API MexFunction standinLoad(const char* path, char* why, int whySize);

// True when the last standinCall raised after writing any output slot.
STANDIN_MEX_API bool standinRaisedWithOutputs(void);

// Warnings: mexWarnMsgIdAndTxt keeps each one; standinWarningCount() tells
// how many since standinClearWarnings(), standinWarning(k, ...) copies the
// id and the message of the k-th (from 0). A call's error is its message
// alone (standinCall), as the harness reports it.
STANDIN_MEX_API void standinClearWarnings(void);
STANDIN_MEX_API int standinWarningCount(void);
STANDIN_MEX_API void standinWarning(int k, char* id, int idSize, char* message, int messageSize);
// What the plug-in printed (mexPrintf) since standinClearWarnings().
STANDIN_MEX_API const char* standinPrinted(void);

#if !defined(OSC_OWN_HOST_DECLARATIONS)
// Built against Octave's header, the stand-in also has the host's signal
// state (octave/quit.h), as the gateways use it there.
//
// Signals: standinSignalAfter(k, isInterrupt) sets octave_signal_caught at
// the k-th mxCreateDoubleMatrix from now (k = 0: at once), as a Ctrl-C during
// the call would. octave_handle_signal then counts it (standinSignalsHandled)
// and, for an interrupt, ends the call as the host's interrupt does: the
// call raises, standinRaisedInterrupt() is true and the message is empty;
// for another signal it returns.
STANDIN_MX_API void standinSignalAfter(int creations, bool isInterrupt);
STANDIN_MX_API int standinSignalsHandled(void);
STANDIN_MX_API bool standinTakeSignal(void);  // for libmex: counts one, true for an interrupt
STANDIN_MEX_API bool standinRaisedInterrupt(void);
#endif

}  // extern "C"

namespace standin {

struct Outcome {
    bool raised;
    std::string message;            // when raised
    std::vector<mxArray*> outputs;  // max(nlhs, 1) slots, nullptr where not assigned; caller frees
    int created;                    // arrays the plug-in created, kept or freed
    bool wroteOutputsThenRaised;    // raised after writing an output slot
    bool interrupted;               // raised by the host's interrupt (Octave's header only)
};

// One call of f with the given inputs.
inline Outcome call(MexFunction f, int nlhs, const std::vector<const mxArray*>& inputs)
{
    Outcome r;
    r.outputs.assign(static_cast<std::size_t>(nlhs > 1 ? nlhs : 1), nullptr);
    char message[1024];
    std::vector<const mxArray*> in(inputs);
    r.raised = standinCall(f, nlhs, r.outputs.data(), static_cast<int>(in.size()), in.data(),
                           message, static_cast<int>(sizeof message));
    if (r.raised) {
        r.message = message;
    }
    r.created = standinCreatedInCall();
    r.wroteOutputsThenRaised = r.raised && standinRaisedWithOutputs();
#if defined(OSC_OWN_HOST_DECLARATIONS)
    r.interrupted = false;
#else
    r.interrupted = r.raised && standinRaisedInterrupt();
#endif
    return r;
}

}  // namespace standin
