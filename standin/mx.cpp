// The stand-in host's array library: the mx* calls of the gateways and the
// array API of standin_host.h. The counts the mx* calls take and give are
// those of the header it is built against (host_api.h): the 32-bit host's
// int (our declarations) or Octave's size_t (its own mex.h).
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <set>
#include <string>
#include <utility>
#include <vector>

#define STANDIN_BUILDING_MX
#include "standin_host.h"

#if !defined(OSC_OWN_HOST_DECLARATIONS)
#include <octave/quit.h>

// The host's signal state, as Octave's signal handler leaves it.
sig_atomic_t octave_interrupt_state = 0;
// Set to 1 by mxCreateDoubleMatrix when the countdown runs out, or at once by standinSignalAfter.
// standinTakeSignal counts the signal but leaves this flag as it is.
volatile sig_atomic_t octave_signal_caught = 0;

namespace {
int signalAfter = -1;  // creations left before the signal; -1 none pending
bool signalIsInterrupt = true;
int signalsHandled = 0;
}  // namespace
#endif

#if defined(OSC_OWN_HOST_DECLARATIONS)
using Count = int;  // what mxGetM and mxGetN give
using Size = int;   // what mxCreateDoubleMatrix takes
#else
using Count = std::size_t;
using Size = mwSize;
#endif

// The record behind each mxArray handle.
struct StandinArray {
    StandinClass c;
    std::vector<std::size_t> dims;  // two or more; the columns are the product past the first
    bool isComplex;
    bool isSparse;
    std::size_t stored;  // elements behind re (and im)
    void* re;
    void* im;
    std::vector<int> ir;  // sparse: row of each stored value
    std::vector<int> jc;  // sparse: columns + 1 starts into the stored values
    bool temporary;       // created by a plug-in during the current call
    // A struct array: its field names, and the value of field f of element
    // k at [k * names + f] (nullptr while empty), owned by the struct; a
    // cell array: no names, and the value of element k at [k].
    std::vector<std::string> fieldNames;
    std::vector<StandinArray*> fieldValues;
    bool inField;  // the value of a field, freed with its struct
};

namespace {

// Decides which handles are valid: newArray adds each record, standinDestroy removes it, and
// checkLive looks here before a record is read.
std::set<StandinArray*> live;
// This library's own flag, set by standinBeginCall and cleared by standinEndCall. The MEX library
// keeps a separate one of the same name for its jump target.
bool inCall = false;
int createdInCall = 0;

// A handle is simply the record's address under another type, so this is a bare cast that also
// drops const. It checks nothing; callers that go on to use the record pair it with checkLive or a
// lookup in live.
StandinArray* recordOf(const mxArray* a)
{
    return static_cast<StandinArray*>(const_cast<void*>(static_cast<const void*>(a)));
}

mxArray* handleOf(StandinArray* r) { return static_cast<mxArray*>(static_cast<void*>(r)); }

// Misuse ends the process instead of raising an error in the plug-in, so a test cannot mistake it
// for a message of the plug-in's own. Being noreturn, it lets the checks below go on without an
// else branch.
[[noreturn]] void fault(const char* what)
{
    std::fprintf(stderr, "stand-in host: %s\n", what);
    std::fflush(stderr);
    std::abort();
}

// Bytes per element. The 0 for cell, struct and function handle is relied on by newArray, which
// then stores no elements and leaves re and im null.
std::size_t elementSize(StandinClass c)
{
    switch (c) {
    case STANDIN_DOUBLE:
    case STANDIN_INT64:
    case STANDIN_UINT64:
        return 8;
    case STANDIN_SINGLE:
    case STANDIN_INT32:
    case STANDIN_UINT32:
        return 4;
    case STANDIN_INT16:
    case STANDIN_UINT16:
    case STANDIN_CHAR:
        return 2;
    case STANDIN_INT8:
    case STANDIN_UINT8:
    case STANDIN_LOGICAL:
        return 1;
    default:
        return 0;  // cell, struct, function handle: no numeric storage
    }
}

// Exactly the bytes the elements need (so that a sanitizer sees a read past
// them), zero-filled; nullptr for none.
void* storage(std::size_t count, std::size_t size)
{
    if (count == 0 || size == 0) {
        return nullptr;
    }
    // Tested by division because count * size could itself wrap around. With 8-byte elements, any
    // count above SIZE_MAX / 8 is refused.
    if (count > SIZE_MAX / size) {
        fault("array too large");
    }
    void* p = std::calloc(count, size);
    if (!p) {
        fault("out of memory");
    }
    return p;
}

// Folds an N-d array into a matrix view: dims {2, 3, 4} give 3 * 4 = 12 columns, and mxGetM then
// gives 2.
std::size_t columnsOf(const StandinArray* a)
{
    std::size_t n = 1;
    for (std::size_t k = 1; k < a->dims.size(); ++k) {
        n *= a->dims[k];
    }
    return n;
}

// Every array is made here, so registration in live and ownership by the current call cannot be
// missed. The caller supplies stored, which may be less than the product of dims (sparse and
// claimed arrays); it is not compared with dims here.
StandinArray* newArray(StandinClass c, std::vector<std::size_t> dims, bool isComplex, bool isSparse,
                       std::size_t stored)
{
    // The empty braces zero the members not set below, so inField starts false and the field and
    // sparse vectors start empty.
    auto* a = new StandinArray{};
    a->c = c;
    a->dims = std::move(dims);
    a->isComplex = isComplex;
    a->isSparse = isSparse;
    a->stored = elementSize(c) == 0 ? 0 : stored;
    a->re = storage(a->stored, elementSize(c));
    a->im = isComplex ? storage(a->stored, elementSize(c)) : nullptr;
    // Arrays made between standinBeginCall and standinEndCall belong to the plug-in and are freed
    // at the end unless kept. Those made outside, such as a test's inputs, stay until
    // standinDestroy.
    a->temporary = inCall;
    if (inCall) {
        ++createdInCall;
    }
    live.insert(a);
    return a;
}

// Takes long long so that a negative int is still negative here; converted straight to size_t it
// would look like a huge size.
std::vector<std::size_t> checkedDims(long long rows, long long columns)
{
    if (rows < 0 || columns < 0) {
        fault("negative array size");
    }
    return {static_cast<std::size_t>(rows), static_cast<std::size_t>(columns)};
}

// Looks the address up without dereferencing it, so a handle that was already destroyed stops the
// process before any freed memory is read. A null handle fails in the same way, since null is not
// in the set.
const StandinArray* checkLive(const mxArray* a)
{
    StandinArray* r = recordOf(a);
    if (live.count(r) == 0) {
        fault("call on an array that is not alive");
    }
    return r;
}

// Reads the real part only, and k counts stored elements, so k must be below stored. 64-bit
// integers beyond 2^53 may be rounded by the conversion.
double elementAsDouble(const StandinArray* a, std::size_t k)
{
    const void* p = a->re;
    switch (a->c) {
    case STANDIN_DOUBLE:
        return static_cast<const double*>(p)[k];
    case STANDIN_SINGLE:
        return static_cast<const float*>(p)[k];
    case STANDIN_INT8:
        return static_cast<const std::int8_t*>(p)[k];
    case STANDIN_UINT8:
        return static_cast<const std::uint8_t*>(p)[k];
    case STANDIN_INT16:
        return static_cast<const std::int16_t*>(p)[k];
    case STANDIN_UINT16:
        return static_cast<const std::uint16_t*>(p)[k];
    case STANDIN_INT32:
        return static_cast<const std::int32_t*>(p)[k];
    case STANDIN_UINT32:
        return static_cast<const std::uint32_t*>(p)[k];
    case STANDIN_INT64:
        return static_cast<double>(static_cast<const std::int64_t*>(p)[k]);
    case STANDIN_UINT64:
        return static_cast<double>(static_cast<const std::uint64_t*>(p)[k]);
    case STANDIN_LOGICAL:
        return static_cast<const std::uint8_t*>(p)[k];
    case STANDIN_CHAR:
        return static_cast<const std::uint16_t*>(p)[k];
    default:
        return 0;
    }
}

}  // namespace

// --- the host calls --------------------------------------------------------

extern "C" {

bool mxIsDouble(const mxArray* a) { return checkLive(a)->c == STANDIN_DOUBLE; }

bool mxIsComplex(const mxArray* a) { return checkLive(a)->isComplex; }

bool mxIsSparse(const mxArray* a) { return checkLive(a)->isSparse; }

Count mxGetM(const mxArray* a) { return static_cast<Count>(checkLive(a)->dims[0]); }

// For more than two dimensions this is the product of all but the first, not dims[1].
Count mxGetN(const mxArray* a) { return static_cast<Count>(columnsOf(checkLive(a))); }

// Gives the first stored element, or 0.0 when nothing is stored. On a sparse array that is the
// first nonzero in column order, wherever it sits: a lone 5 at row 2, column 0 gives 5, not the
// zero at the top left.
double mxGetScalar(const mxArray* a)
{
    const StandinArray* r = checkLive(a);
    return r->stored > 0 ? elementAsDouble(r, 0) : 0.0;
}

// Returns the storage whatever the class, so the pointer is to doubles only if mxIsDouble holds.
// It is null for an array with no stored elements.
double* mxGetPr(const mxArray* a) { return static_cast<double*>(checkLive(a)->re); }

mxArray* mxCreateDoubleMatrix(Size rows, Size columns, mxComplexity flag)
{
#if !defined(OSC_OWN_HOST_DECLARATIONS)
    // Counts down to the pending signal. After standinSignalAfter(2, ...), the first creation
    // leaves 1 and the second sets the flag and disarms the counter. The array is still created;
    // the plug-in learns of the signal only when it looks at the flag. Other creating calls do not
    // count.
    if (signalAfter > 0 && --signalAfter == 0) {
        octave_signal_caught = 1;
        signalAfter = -1;
    }
#endif
    std::vector<std::size_t> dims = checkedDims(rows, columns);
    const std::size_t count = dims[0] * dims[1];
    return handleOf(newArray(STANDIN_DOUBLE, std::move(dims), flag == mxCOMPLEX, false, count));
}

mxArray* mxCreateNumericArray(Size ndim, const Size* dims, mxClassID classid, mxComplexity flag)
{
    if (classid != mxDOUBLE_CLASS) {
        fault("mxCreateNumericArray: only the double class is stood in for");
    }
    if (ndim < 0 || (ndim > 0 && dims == nullptr)) {
        fault("mxCreateNumericArray: bad dimension list");
    }
    // As the host does: at least two dimensions, no trailing 1 beyond them.
    std::vector<std::size_t> d;
    for (Size k = 0; k < ndim; ++k) {
        // Has an effect only where Size is a signed type.
        if (dims[k] < 0) {
            fault("negative array size");
        }
        d.push_back(static_cast<std::size_t>(dims[k]));
    }
    // A list of {3} becomes 3-by-1 and an empty list becomes 1-by-1. The rest of the code depends
    // on this, as it reads dims[0] and dims[1] without checking the length.
    while (d.size() < 2) {
        d.push_back(1);
    }
    // {2, 3, 1, 1} shrinks to {2, 3}, while {2, 3, 1, 4} keeps its inner 1, because only the end
    // of the list is trimmed.
    while (d.size() > 2 && d.back() == 1) {
        d.pop_back();
    }
    std::size_t count = 1;
    for (const std::size_t n : d) {
        // Checked before multiplying, so the product cannot wrap to a small count. The test for
        // zero avoids a division by zero; an empty dimension just makes the count 0.
        if (n != 0 && count > SIZE_MAX / n) {
            fault("array too large");
        }
        count *= n;
    }
    return handleOf(newArray(STANDIN_DOUBLE, std::move(d), flag == mxCOMPLEX, false, count));
}

bool mxIsChar(const mxArray* a) { return checkLive(a)->c == STANDIN_CHAR; }

// Depends on the order of StandinClass: the numeric classes run from STANDIN_DOUBLE to
// STANDIN_UINT64, with logical, char and the containers after them. A class inserted in that range
// would count as numeric.
bool mxIsNumeric(const mxArray* a)
{
    const StandinClass c = checkLive(a)->c;
    return c >= STANDIN_DOUBLE && c <= STANDIN_UINT64;
}

// Returns 0 on success and 1 on failure. A wrong class or a length below 1 leaves the buffer
// untouched, while text that is too long is cut, terminated and still reported as 1: with length
// 4, "query" gives "que" and 1. mexCallMATLAB relies on this to refuse words that do not fit.
int mxGetString(const mxArray* a, char* buffer, Size length)
{
    const StandinArray* r = checkLive(a);
    if (r->c != STANDIN_CHAR || length < 1) {
        return 1;
    }
    const std::size_t room = static_cast<std::size_t>(length) - 1;
    const std::size_t n = std::min(r->stored, room);
    const std::uint16_t* chars = static_cast<const std::uint16_t*>(r->re);
    for (std::size_t k = 0; k < n; ++k) {
        buffer[k] = static_cast<char>(chars[k]);
    }
    buffer[n] = '\0';
    return r->stored > room ? 1 : 0;
}

mxArray* mxCreateString(const char* text)
{
    const std::size_t n = text ? std::strlen(text) : 0;
    // Empty or null text gives a 0-by-0 array, not 1-by-0; otherwise the text is one row of n
    // characters.
    StandinArray* a = newArray(STANDIN_CHAR, {n == 0 ? 0 : std::size_t{1}, n}, false, false, n);
    std::uint16_t* chars = static_cast<std::uint16_t*>(a->re);
    for (std::size_t k = 0; k < n; ++k) {
        // Going through unsigned char keeps bytes above 127 from being sign-extended: byte 0xE9 is
        // stored as 233, not 65513.
        chars[k] = static_cast<unsigned char>(text[k]);
    }
    return handleOf(a);
}

mxArray* mxCreateCellMatrix(Size rows, Size columns)
{
    std::vector<std::size_t> dims = checkedDims(rows, columns);
    const std::size_t count = dims[0] * dims[1];
    StandinArray* a = newArray(STANDIN_CELL, std::move(dims), false, false, 0);
    // The slots live in fieldValues, not in re, so stored is 0 for a cell whatever its size. Empty
    // slots are null.
    a->fieldValues.assign(count, nullptr);
    return handleOf(a);
}

void mxSetCell(mxArray* a, mwIndex index, mxArray* value)
{
    checkLive(a);
    StandinArray* r = recordOf(a);
    if (r->c != STANDIN_CELL) {
        fault("mxSetCell on an array that is not a cell");
    }
    if (index < 0 || static_cast<std::size_t>(index) >= r->fieldValues.size()) {
        fault("mxSetCell: element index out of range");
    }
    StandinArray* v = nullptr;
    if (value != nullptr) {
        checkLive(value);
        v = recordOf(value);
    }
    // An array may sit in one slot at most, since standinDestroy frees whatever each slot holds
    // and a shared value would be freed twice. Storing a value again in the slot it already
    // occupies is refused too; that slot must first be set to null.
    if (v != nullptr && (v->inField || v == r)) {
        fault("mxSetCell: the value already belongs to a struct or cell");
    }
    StandinArray*& slot = r->fieldValues[static_cast<std::size_t>(index)];
    // As the host does, the old value is not freed: the caller may still hold it.
    if (slot != nullptr) {
        // The detached value becomes a free-standing array again. If it was created in the current
        // call and is neither kept nor stored elsewhere, standinEndCall frees it.
        slot->inField = false;
    }
    slot = v;
    if (v != nullptr) {
        v->inField = true;
    }
}

bool mxIsCell(const mxArray* a) { return checkLive(a)->c == STANDIN_CELL; }

mxArray* mxGetCell(const mxArray* a, mwIndex index)
{
    const StandinArray* r = checkLive(a);
    if (r->c != STANDIN_CELL) {
        fault("mxGetCell on an array that is not a cell");
    }
    if (index < 0 || static_cast<std::size_t>(index) >= r->fieldValues.size()) {
        fault("mxGetCell: element index out of range");
    }
    StandinArray* v = r->fieldValues[static_cast<std::size_t>(index)];
    return v ? handleOf(v) : nullptr;
}

mxArray* mxCreateStructMatrix(Size rows, Size columns, int nfields, const char** fieldnames)
{
    if (nfields < 0 || (nfields > 0 && fieldnames == nullptr)) {
        fault("mxCreateStructMatrix: bad field list");
    }
    std::vector<std::size_t> dims = checkedDims(rows, columns);
    const std::size_t count = dims[0] * dims[1];
    StandinArray* a = newArray(STANDIN_STRUCT, std::move(dims), false, false, 0);
    for (int f = 0; f < nfields; ++f) {
        if (fieldnames[f] == nullptr) {
            fault("mxCreateStructMatrix: a null field name");
        }
        // Names must be unique because mxSetField and mxGetField stop at the first match, so a
        // second field of the same name could not be reached by name.
        for (const std::string& name : a->fieldNames) {
            if (name == fieldnames[f]) {
                fault("mxCreateStructMatrix: a repeated field name");
            }
        }
        a->fieldNames.push_back(fieldnames[f]);
    }
    // One block of nfields slots for each element. With 2 fields and 3 elements there are 6 slots,
    // and field 1 of element 2 is at 2 * 2 + 1 = 5. With no fields the list is empty.
    a->fieldValues.assign(count * static_cast<std::size_t>(nfields), nullptr);
    return handleOf(a);
}

void mxSetField(mxArray* a, mwIndex index, const char* fieldname, mxArray* value)
{
    checkLive(a);
    StandinArray* r = recordOf(a);
    if (r->c != STANDIN_STRUCT) {
        fault("mxSetField on an array that is not a struct");
    }
    const std::size_t names = r->fieldNames.size();
    std::size_t f = 0;
    // A null name matches nothing, so the search runs to the end and stops at the missing-field
    // check.
    while (f < names && (fieldname == nullptr || r->fieldNames[f] != fieldname)) {
        ++f;
    }
    if (f == names) {
        fault("mxSetField: no such field");
    }
    // names is at least 1 here, as a struct without fields has already failed the check above.
    // With 2 names and 6 slots, index 2 gives 4 and passes; index 3 gives 6 and is refused.
    if (index < 0 || static_cast<std::size_t>(index) * names >= r->fieldValues.size()) {
        fault("mxSetField: element index out of range");
    }
    StandinArray* v = nullptr;
    if (value != nullptr) {
        checkLive(value);
        v = recordOf(value);
    }
    if (v != nullptr && (v->inField || v == r)) {
        fault("mxSetField: the value already belongs to a struct");
    }
    StandinArray*& slot = r->fieldValues[static_cast<std::size_t>(index) * names + f];
    // As the host does, the old value is not freed: the caller may still hold it.
    if (slot != nullptr) {
        slot->inField = false;
    }
    slot = v;
    if (v != nullptr) {
        v->inField = true;
    }
}

// An unknown or null field name returns null, just as an empty field does, whereas mxSetField
// stops the process on one.
mxArray* mxGetField(const mxArray* a, mwIndex index, const char* fieldname)
{
    const StandinArray* r = checkLive(a);
    if (r->c != STANDIN_STRUCT) {
        fault("mxGetField on an array that is not a struct");
    }
    const std::size_t names = r->fieldNames.size();
    if (index < 0 ||
        (names > 0 && static_cast<std::size_t>(index) * names >= r->fieldValues.size())) {
        fault("mxGetField: element index out of range");
    }
    for (std::size_t f = 0; f < names; ++f) {
        if (fieldname != nullptr && r->fieldNames[f] == fieldname) {
            StandinArray* v = r->fieldValues[static_cast<std::size_t>(index) * names + f];
            return v ? handleOf(v) : nullptr;
        }
    }
    return nullptr;
}

// --- the stand-in's own API ------------------------------------------------

int standinDimensions(const mxArray* a, int* dims, int maxDims)
{
    const StandinArray* r = checkLive(a);
    const int n = static_cast<int>(r->dims.size());
    for (int k = 0; k < n && k < maxDims; ++k) {
        dims[k] = static_cast<int>(r->dims[static_cast<std::size_t>(k)]);
    }
    return n;
}

// Gives 0 for anything but a struct, since only mxCreateStructMatrix fills the names.
int standinFieldCount(const mxArray* a)
{
    return static_cast<int>(checkLive(a)->fieldNames.size());
}

const char* standinFieldName(const mxArray* a, int field)
{
    const StandinArray* r = checkLive(a);
    if (field < 0 || static_cast<std::size_t>(field) >= r->fieldNames.size()) {
        fault("standinFieldName: no such field");
    }
    // The pointer is into the record's own string and is valid until the struct is destroyed.
    return r->fieldNames[static_cast<std::size_t>(field)].c_str();
}

mxArray* standinCellValue(const mxArray* a, int k)
{
    const StandinArray* r = checkLive(a);
    if (r->c != STANDIN_CELL || k < 0 || static_cast<std::size_t>(k) >= r->fieldValues.size()) {
        fault("standinCellValue: not a cell, or no such element");
    }
    StandinArray* v = r->fieldValues[static_cast<std::size_t>(k)];
    return v ? handleOf(v) : nullptr;
}

// Addresses a field by position, for walking through a struct. Unlike mxGetField, it stops the
// process when the field does not exist, so null means only that the slot is empty.
mxArray* standinFieldValue(const mxArray* a, int element, int field)
{
    const StandinArray* r = checkLive(a);
    const std::size_t names = r->fieldNames.size();
    if (field < 0 || static_cast<std::size_t>(field) >= names || element < 0 ||
        static_cast<std::size_t>(element) * names >= r->fieldValues.size()) {
        fault("standinFieldValue: no such element or field");
    }
    StandinArray* v =
        r->fieldValues[static_cast<std::size_t>(element) * names + static_cast<std::size_t>(field)];
    return v == nullptr ? nullptr : handleOf(v);
}

mxArray* standinCreateFull(StandinClass c, int rows, int columns, bool isComplex)
{
    std::vector<std::size_t> dims = checkedDims(rows, columns);
    const std::size_t count = dims[0] * dims[1];
    return handleOf(newArray(c, std::move(dims), isComplex, false, count));
}

// Allocates just the stored elements while dims claim more. Dims {1, 3000000000} with stored 4
// take 32 bytes, yet mxGetN reports three billion where Count can hold it.
mxArray* standinCreateClaimed(const std::size_t* dims, int ndims, std::size_t stored)
{
    if (ndims < 2) {
        fault("an array has two dimensions or more");
    }
    // The row and column counts must be what this header's counts can give.
    const std::size_t countMax = static_cast<std::size_t>(std::numeric_limits<Count>::max());
    std::size_t columns = 1;
    for (int k = 1; k < ndims; ++k) {
        if (dims[k] != 0 && columns > countMax / dims[k]) {
            fault("column count beyond this host's counts");
        }
        columns *= dims[k];
    }
    if (dims[0] > countMax) {
        fault("row count beyond this host's counts");
    }
    // Compared in floating point because rows times columns, each within countMax, may still
    // overflow size_t when multiplied.
    if (static_cast<long double>(stored) >
        static_cast<long double>(dims[0]) * static_cast<long double>(columns)) {
        fault("more stored elements than the array has");
    }
    return handleOf(newArray(STANDIN_DOUBLE, std::vector<std::size_t>(dims, dims + ndims), false,
                             false, stored));
}

mxArray* standinCreateSparse(StandinClass c, int rows, int columns, bool isComplex, int nnz,
                             const int* rowIndex, const int* columnIndex, const double* re,
                             const double* im)
{
    if (c != STANDIN_DOUBLE && c != STANDIN_LOGICAL) {
        fault("sparse arrays are double or logical");
    }
    if (nnz < 0) {
        fault("negative count of nonzeros");
    }
    // Column-major order of the entries, as the host stores them.
    std::vector<int> order(static_cast<std::size_t>(nnz));
    for (int k = 0; k < nnz; ++k) {
        if (rowIndex[k] < 0 || rowIndex[k] >= rows || columnIndex[k] < 0 ||
            columnIndex[k] >= columns) {
            fault("sparse index out of range");
        }
        order[static_cast<std::size_t>(k)] = k;
    }
    std::stable_sort(order.begin(), order.end(), [&](int x, int y) {
        return columnIndex[x] != columnIndex[y] ? columnIndex[x] < columnIndex[y]
                                                : rowIndex[x] < rowIndex[y];
    });
    StandinArray* a =
        newArray(c, checkedDims(rows, columns), isComplex, true, static_cast<std::size_t>(nnz));
    a->ir.resize(static_cast<std::size_t>(nnz));
    a->jc.assign(static_cast<std::size_t>(columns) + 1, 0);
    for (std::size_t s = 0; s < order.size(); ++s) {
        const int k = order[s];
        // After sorting, equal positions are neighbours, so comparing with the previous entry
        // finds every repeat.
        if (s > 0 && columnIndex[k] == columnIndex[order[s - 1]] &&
            rowIndex[k] == rowIndex[order[s - 1]]) {
            fault("repeated sparse index");
        }
        a->ir[s] = rowIndex[k];
        // Counts each entry one place to the right of its column, ready for the running sum below.
        ++a->jc[static_cast<std::size_t>(columnIndex[k]) + 1];
        if (c == STANDIN_DOUBLE) {
            static_cast<double*>(a->re)[s] = re[k];
            if (isComplex) {
                static_cast<double*>(a->im)[s] = im[k];
            }
        } else {
            // Logical values are stored as 0 or 1, and im is not read for them. An entry whose
            // value is zero still takes a stored place, as it does for double.
            static_cast<std::uint8_t*>(a->re)[s] = re[k] != 0;
        }
    }
    // Turns the counts into starts. Entries in columns 0, 0 and 2 of 3 give {0, 2, 0, 1}, which
    // becomes {0, 2, 2, 3}: column j holds the stored values from jc[j] up to, but not including,
    // jc[j + 1].
    for (std::size_t j = 0; j < static_cast<std::size_t>(columns); ++j) {
        a->jc[j + 1] += a->jc[j];
    }
    return handleOf(a);
}

// Frees the array and, recursively, everything in its slots; null is ignored. Handles to values
// inside a struct or cell are therefore invalid once the container is gone, and destroying an
// array twice stops at checkLive.
void standinDestroy(mxArray* a)
{
    if (!a) {
        return;
    }
    StandinArray* r = recordOf(a);
    checkLive(a);
    live.erase(r);
    for (StandinArray* value : r->fieldValues) {
        if (value != nullptr) {
            value->inField = false;
            standinDestroy(handleOf(value));
        }
    }
    std::free(r->re);
    std::free(r->im);
    delete r;
}

StandinClass standinClassOf(const mxArray* a) { return checkLive(a)->c; }

// The element type follows standinClassOf, and the caller must cast to match. Null when nothing is
// stored.
void* standinRealData(mxArray* a) { return checkLive(a)->re; }

void* standinImagData(mxArray* a) { return checkLive(a)->im; }

std::size_t standinStoredCount(const mxArray* a) { return checkLive(a)->stored; }

int standinLiveArrays(void) { return static_cast<int>(live.size()); }

// Opens the bracket that standinEndCall closes. Calls cannot nest, because there is one flag and
// one counter for the whole library.
void standinBeginCall(void)
{
    if (inCall) {
        fault("nested plug-in call");
    }
    inCall = true;
    createdInCall = 0;
}

// Still readable after standinEndCall, since the count is reset only when the next call begins. It
// includes arrays put into fields and cells.
int standinCreatedInCall(void) { return createdInCall; }

#if !defined(OSC_OWN_HOST_DECLARATIONS)
// Also resets the count of handled signals, so each use starts afresh. With creations at 0 or
// below, the flag is raised at once and no countdown is armed.
void standinSignalAfter(int creations, bool isInterrupt)
{
    signalIsInterrupt = isInterrupt;
    signalsHandled = 0;
    signalAfter = creations > 0 ? creations : -1;
    if (creations <= 0) {
        octave_signal_caught = 1;
    }
}

int standinSignalsHandled(void) { return signalsHandled; }

// Returns whether the signal should end the call; octave_handle_signal unwinds on true and simply
// returns on false.
bool standinTakeSignal(void)
{
    ++signalsHandled;
    return signalIsInterrupt;
}
#endif

int standinEndCall(mxArray* const* kept, int nkept)
{
    for (int i = 0; i < nkept; ++i) {
        StandinArray* r = recordOf(kept[i]);
        // Output slots left unassigned are null, and a pointer that is not a live array is passed
        // over without being read.
        if (r && live.count(r)) {
            r->temporary = false;
        }
    }
    // The values of fields are freed with their structs, kept or not.
    std::vector<StandinArray*> unclaimed;
    // Gathered first and destroyed later, because standinDestroy erases from live and would
    // invalidate this loop. Values in fields are left out: their container frees them, and listing
    // them as well would destroy them twice.
    for (StandinArray* a : live) {
        if (a->temporary && !a->inField) {
            unclaimed.push_back(a);
        }
    }
    // A value whose container survives now belongs to the caller. If it kept its mark and was
    // detached during a later call, the end of that call would free it.
    for (StandinArray* a : live) {
        if (a->inField) {
            a->temporary = false;
        }
    }
    for (StandinArray* a : unclaimed) {
        standinDestroy(handleOf(a));
    }
    inCall = false;
    // Counts only the arrays freed directly: a dropped struct holding two strings counts as 1,
    // though three records go.
    return static_cast<int>(unclaimed.size());
}

}  // extern "C"
