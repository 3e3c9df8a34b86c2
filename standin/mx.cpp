// The stand-in host's array library: the mx* calls of the gateways and the
// array API of standin_host.h.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <vector>

#define STANDIN_BUILDING_MX
#include "standin_host.h"

struct mxArray_tag {
    StandinClass c;
    int rows;
    int columns;
    std::vector<int> dims;  // more than two only when made so (mxCreateNumericArray)
    bool isComplex;
    bool isSparse;
    std::size_t stored;  // elements behind re (and im)
    void* re;
    void* im;
    std::vector<int> ir;  // sparse: row of each stored value
    std::vector<int> jc;  // sparse: columns + 1 starts into the stored values
    bool temporary;       // created by a plug-in during the current call
};

namespace {

std::set<mxArray*> live;
bool inCall = false;

[[noreturn]] void fault(const char* what)
{
    std::fprintf(stderr, "stand-in host: %s\n", what);
    std::fflush(stderr);
    std::abort();
}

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
    if (count > SIZE_MAX / size) {
        fault("array too large");
    }
    void* p = std::calloc(count, size);
    if (!p) {
        fault("out of memory");
    }
    return p;
}

mxArray* newArray(StandinClass c, int rows, int columns, bool isComplex, bool isSparse,
                  std::size_t stored)
{
    if (rows < 0 || columns < 0) {
        fault("negative array size");
    }
    auto* a = new mxArray_tag{};
    a->c = c;
    a->rows = rows;
    a->columns = columns;
    a->dims = {rows, columns};
    a->isComplex = isComplex;
    a->isSparse = isSparse;
    a->stored = elementSize(c) == 0 ? 0 : stored;
    a->re = storage(a->stored, elementSize(c));
    a->im = isComplex ? storage(a->stored, elementSize(c)) : nullptr;
    a->temporary = inCall;
    live.insert(a);
    return a;
}

void checkLive(const mxArray* a)
{
    if (live.count(const_cast<mxArray*>(a)) == 0) {
        fault("call on an array that is not alive");
    }
}

double elementAsDouble(const mxArray* a, std::size_t k)
{
    const void* p = a->re;
    switch (a->c) {
    case STANDIN_DOUBLE: return static_cast<const double*>(p)[k];
    case STANDIN_SINGLE: return static_cast<const float*>(p)[k];
    case STANDIN_INT8: return static_cast<const std::int8_t*>(p)[k];
    case STANDIN_UINT8: return static_cast<const std::uint8_t*>(p)[k];
    case STANDIN_INT16: return static_cast<const std::int16_t*>(p)[k];
    case STANDIN_UINT16: return static_cast<const std::uint16_t*>(p)[k];
    case STANDIN_INT32: return static_cast<const std::int32_t*>(p)[k];
    case STANDIN_UINT32: return static_cast<const std::uint32_t*>(p)[k];
    case STANDIN_INT64: return static_cast<double>(static_cast<const std::int64_t*>(p)[k]);
    case STANDIN_UINT64: return static_cast<double>(static_cast<const std::uint64_t*>(p)[k]);
    case STANDIN_LOGICAL: return static_cast<const std::uint8_t*>(p)[k];
    case STANDIN_CHAR: return static_cast<const std::uint16_t*>(p)[k];
    default: return 0;
    }
}

}  // namespace

// --- the host calls --------------------------------------------------------

extern "C" {

bool mxIsDouble(const mxArray* a)
{
    checkLive(a);
    return a->c == STANDIN_DOUBLE;
}

bool mxIsComplex(const mxArray* a)
{
    checkLive(a);
    return a->isComplex;
}

bool mxIsSparse(const mxArray* a)
{
    checkLive(a);
    return a->isSparse;
}

int mxGetM(const mxArray* a)
{
    checkLive(a);
    return a->rows;
}

int mxGetN(const mxArray* a)
{
    checkLive(a);
    return a->columns;
}

double mxGetScalar(const mxArray* a)
{
    checkLive(a);
    return a->stored > 0 ? elementAsDouble(a, 0) : 0.0;
}

double* mxGetPr(const mxArray* a)
{
    checkLive(a);
    return static_cast<double*>(a->re);
}

mxArray* mxCreateDoubleMatrix(int rows, int columns, mxComplexity flag)
{
    const std::size_t count = static_cast<std::size_t>(rows < 0 ? 0 : rows) *
                              static_cast<std::size_t>(columns < 0 ? 0 : columns);
    return newArray(STANDIN_DOUBLE, rows, columns, flag == mxCOMPLEX, false, count);
}

mxArray* mxCreateNumericArray(mwSize ndim, const mwSize* dims, mxClassID classid,
                              mxComplexity flag)
{
    if (classid != mxDOUBLE_CLASS) {
        fault("mxCreateNumericArray: only the double class is stood in for");
    }
    if (ndim < 0 || (ndim > 0 && dims == nullptr)) {
        fault("mxCreateNumericArray: bad dimension list");
    }
    // As the host does: at least two dimensions, no trailing 1 beyond them.
    std::vector<int> d(dims, dims + ndim);
    for (const int n : d) {
        if (n < 0) {
            fault("negative array size");
        }
    }
    while (d.size() < 2) {
        d.push_back(1);
    }
    while (d.size() > 2 && d.back() == 1) {
        d.pop_back();
    }
    std::size_t columns = 1;
    for (std::size_t k = 1; k < d.size(); ++k) {
        columns *= static_cast<std::size_t>(d[k]);
    }
    if (columns > 2147483647u) {
        fault("array too large");
    }
    mxArray* a = newArray(STANDIN_DOUBLE, d[0], static_cast<int>(columns), flag == mxCOMPLEX,
                          false, static_cast<std::size_t>(d[0]) * columns);
    a->dims = d;
    return a;
}

// --- the stand-in's own API ------------------------------------------------

int standinDimensions(const mxArray* a, int* dims, int maxDims)
{
    checkLive(a);
    const int n = static_cast<int>(a->dims.size());
    for (int k = 0; k < n && k < maxDims; ++k) {
        dims[k] = a->dims[static_cast<std::size_t>(k)];
    }
    return n;
}

mxArray* standinCreateFull(StandinClass c, int rows, int columns, bool isComplex)
{
    const std::size_t count = static_cast<std::size_t>(rows < 0 ? 0 : rows) *
                              static_cast<std::size_t>(columns < 0 ? 0 : columns);
    return newArray(c, rows, columns, isComplex, false, count);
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
    mxArray* a = newArray(c, rows, columns, isComplex, true, static_cast<std::size_t>(nnz));
    a->ir.resize(static_cast<std::size_t>(nnz));
    a->jc.assign(static_cast<std::size_t>(columns) + 1, 0);
    for (std::size_t s = 0; s < order.size(); ++s) {
        const int k = order[s];
        if (s > 0 && columnIndex[k] == columnIndex[order[s - 1]] &&
            rowIndex[k] == rowIndex[order[s - 1]]) {
            fault("repeated sparse index");
        }
        a->ir[s] = rowIndex[k];
        ++a->jc[static_cast<std::size_t>(columnIndex[k]) + 1];
        if (c == STANDIN_DOUBLE) {
            static_cast<double*>(a->re)[s] = re[k];
            if (isComplex) {
                static_cast<double*>(a->im)[s] = im[k];
            }
        } else {
            static_cast<std::uint8_t*>(a->re)[s] = re[k] != 0;
        }
    }
    for (std::size_t j = 0; j < static_cast<std::size_t>(columns); ++j) {
        a->jc[j + 1] += a->jc[j];
    }
    return a;
}

void standinDestroy(mxArray* a)
{
    if (!a) {
        return;
    }
    checkLive(a);
    live.erase(a);
    std::free(a->re);
    std::free(a->im);
    delete a;
}

StandinClass standinClassOf(const mxArray* a)
{
    checkLive(a);
    return a->c;
}

void* standinRealData(mxArray* a)
{
    checkLive(a);
    return a->re;
}

void* standinImagData(mxArray* a)
{
    checkLive(a);
    return a->im;
}

std::size_t standinStoredCount(const mxArray* a)
{
    checkLive(a);
    return a->stored;
}

int standinLiveArrays(void)
{
    return static_cast<int>(live.size());
}

void standinBeginCall(void)
{
    if (inCall) {
        fault("nested plug-in call");
    }
    inCall = true;
}

int standinEndCall(mxArray* const* kept, int nkept)
{
    for (int i = 0; i < nkept; ++i) {
        if (kept[i] && live.count(kept[i])) {
            kept[i]->temporary = false;
        }
    }
    std::vector<mxArray*> unclaimed;
    for (mxArray* a : live) {
        if (a->temporary) {
            unclaimed.push_back(a);
        }
    }
    for (mxArray* a : unclaimed) {
        standinDestroy(a);
    }
    inCall = false;
    return static_cast<int>(unclaimed.size());
}

}  // extern "C"
