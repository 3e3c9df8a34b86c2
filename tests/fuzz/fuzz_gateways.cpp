// libFuzzer target for the argument handling of both gateways, through the
// fake host. Each input makes a call: which plug-in, how many outputs and
// inputs, and for every input its class, complexity, sparsity, dimensions
// and values. The call must end in the refusal the checks give, in their
// order, with nothing created, or return exactly the core's results on the
// values the host stores; the fake stores exactly what each array holds, so
// the sanitizers see any read past it. The work is bounded here.
#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fake_host.h"
#include "fuzz_values.h"
#include "gateways.h"
#include "linear_accel_response.h"
#include "peak_response_sweep.h"

namespace {

constexpr double WORK_LIMIT = 2e5;

void require(bool holds, const char* what)
{
    if (!holds) {
        std::fprintf(stderr, "invariant failed: %s\n", what);
        std::abort();
    }
}

std::size_t rows(const mxArray* a)
{
    return fakeOf(a)->dims[0];
}

std::size_t columns(const mxArray* a)
{
    std::size_t n = 1;
    const auto& d = fakeOf(a)->dims;
    for (std::size_t i = 1; i < d.size(); ++i) {
        n *= d[i];
    }
    return n;
}

mxArray* fuzzedArray(FuzzedDataProvider& in)
{
    const int pick = in.ConsumeIntegralInRange<int>(0, 11);
    const FakeClass cls = pick < 8 ? static_cast<FakeClass>(pick) : FakeClass::Double;
    const bool complex = in.ConsumeIntegralInRange<int>(0, 7) == 0;
    const bool sparse = in.ConsumeIntegralInRange<int>(0, 7) == 0;
    std::vector<std::size_t> dims(static_cast<std::size_t>(in.ConsumeIntegralInRange<int>(2, 4)));
    std::size_t elements = 1;
    for (std::size_t& d : dims) {
        // Mostly 1, often 0 or a few.
        const int k = in.ConsumeIntegralInRange<int>(0, 7);
        d = k < 3 ? 1 : static_cast<std::size_t>(k - 3);
        elements *= d;
    }
    if (dims[0] == 1 && dims.size() == 2 && in.ConsumeBool()) {
        dims[1] = in.ConsumeIntegralInRange<std::size_t>(0, 48);  // a longer row
        elements = dims[1];
    }
    const std::size_t stored =
        sparse ? in.ConsumeIntegralInRange<std::size_t>(0, elements) : elements;
    mxArray* a = fakeArray(cls, dims, complex, sparse, stored);
    for (std::size_t i = 0; i < fakeOf(a)->stored; ++i) {
        fakeOf(a)->data[i] = fuzzedDouble(in);
    }
    return a;
}

const char* const ORDINAL[] = {"First", "Second", "Third", "Fourth"};

// The message of the first failed check, "" for a call that must compute.
std::string expectedRefusal(bool peaks, int nlhs, const std::vector<mxArray*>& prhs)
{
    if (prhs.size() != 4) {
        return "Four inputs required.";
    }
    if (nlhs != (peaks ? 1 : 3)) {
        return peaks ? "One output required." : "Three output required.";
    }
    const int scalars = peaks ? 1 : 3;
    for (int i = 0; i < scalars; ++i) {
        const FakeArray* f = fakeOf(prhs[static_cast<std::size_t>(i)]);
        if (f->cls != FakeClass::Double || f->complex || rows(f) * columns(f) != 1) {
            return "First input argument must be a scalar.";
        }
    }
    for (int i = scalars; i < 4; ++i) {
        const FakeArray* f = fakeOf(prhs[static_cast<std::size_t>(i)]);
        const std::string who = ORDINAL[i];
        if (f->cls != FakeClass::Double || f->complex || f->sparse) {
            return who + " input argument must be a real double array.";
        }
        if (columns(f) > 0 && rows(f) == 0) {
            return who + " input argument has columns but no rows.";
        }
    }
    if (peaks && columns(prhs[1]) > 0) {
        const double dt = mxGetScalar(prhs[0]);
        for (std::size_t j = 0; j < columns(prhs[2]); ++j) {
            const double r = ((dt / (fakeOf(prhs[2])->data[j] * 0.1)) + 1.0) - 0.00001;
            if (std::isfinite(r) && r >= 2147483648.0) {
                return "Period too short for the sampling step: over 2147483647 substeps.";
            }
        }
    }
    return "";
}

// The substeps oscpeaks would run, estimated from the ratio of each period.
double sweepWork(const std::vector<mxArray*>& prhs)
{
    const double dt = mxGetScalar(prhs[0]);
    double perInterval = 0.0;
    for (std::size_t j = 0; j < columns(prhs[2]); ++j) {
        const double r = dt / (fakeOf(prhs[2])->data[j] * 0.1) + 1.0;
        perInterval += (std::isfinite(r) && r > 0.0) ? r : 0.0;
    }
    const double intervals = static_cast<double>(columns(prhs[3])) - 1.0;
    return perInterval * static_cast<double>(columns(prhs[1])) * (intervals > 0 ? intervals : 0.0);
}

bool sameBits(const double* x, const double* y, std::size_t n)
{
    return n == 0 || std::memcmp(x, y, n * sizeof(double)) == 0;
}

void checkOutputs(bool peaks, const std::vector<mxArray*>& prhs, const std::vector<mxArray*>& plhs)
{
    if (!peaks) {
        const auto n = columns(prhs[3]);
        require(fakeCreatedCount() == 3, "three outputs created");
        std::vector<double> want[3] = {std::vector<double>(n), std::vector<double>(n),
                                       std::vector<double>(n)};
        if (n > 0) {
            linearAccelResponse(mxGetScalar(prhs[0]), mxGetScalar(prhs[1]), mxGetScalar(prhs[2]),
                                fakeOf(prhs[3])->data, static_cast<int>(n), want[0].data(),
                                want[1].data(), want[2].data());
        }
        for (int k = 0; k < 3; ++k) {
            const FakeArray* out = fakeOf(plhs[static_cast<std::size_t>(k)]);
            require(out->dims == std::vector<std::size_t>({1, n}) && !out->complex, "1-by-N");
            require(sameBits(out->data, want[k].data(), n), "history = core");
        }
        return;
    }
    const auto nd = columns(prhs[1]), np = columns(prhs[2]), nr = columns(prhs[3]);
    require(fakeCreatedCount() == 1, "one output created");
    const FakeArray* out = fakeOf(plhs[0]);
    require(out->dims == std::vector<std::size_t>({np, nd}) && !out->complex, "np-by-nd");
    std::vector<double> want(np * nd);
    peakResponseSweep(mxGetScalar(prhs[0]), fakeOf(prhs[1])->data, static_cast<int>(nd),
                      fakeOf(prhs[2])->data, static_cast<int>(np), fakeOf(prhs[3])->data,
                      static_cast<int>(nr), want.data());
    require(sameBits(out->data, want.data(), np * nd), "table = core");
}

char sentinelTarget;
mxArray* const SENTINEL = &sentinelTarget;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider in(data, size);
    const bool peaks = in.ConsumeBool();
    const int nlhs = in.ConsumeIntegralInRange<int>(0, 4);
    const int nrhs = in.ConsumeIntegralInRange<int>(0, 5);
    std::vector<mxArray*> prhs;
    for (int i = 0; i < nrhs; ++i) {
        prhs.push_back(fuzzedArray(in));
    }
    std::string want = expectedRefusal(peaks, nlhs, prhs);
    if (want.empty() && peaks && sweepWork(prhs) > WORK_LIMIT) {
        // Too long a run: keep the call, with a record of one sample.
        fakeDestroy(prhs[3]);
        prhs[3] = fakeRow({fuzzedDouble(in)});
        want = expectedRefusal(peaks, nlhs, prhs);
    }

    // The host gives at least one output slot, and exactly the inputs.
    std::vector<mxArray*> plhs(static_cast<std::size_t>(nlhs > 0 ? nlhs : 1), SENTINEL);
    std::vector<const mxArray*> inputs(prhs.begin(), prhs.end());
    fakeResetCreatedCount();
    std::string got;
    try {
        (peaks ? oscpeaksGateway : oscstepGateway)(nlhs, plhs.data(), nrhs, inputs.data());
    } catch (const FakeHostError& e) {
        got = e.message;
        require(!got.empty(), "a refusal has a message");
    }
    if (got != want) {
        std::fprintf(stderr, "want \"%s\", got \"%s\"\n", want.c_str(), got.c_str());
        require(false, "the refusal the checks give");
    }
    if (got.empty()) {
        checkOutputs(peaks, prhs, plhs);
        for (std::size_t k = 0; k < (peaks ? 1u : 3u); ++k) {
            fakeDestroy(plhs[k]);
        }
    } else {
        require(fakeCreatedCount() == 0, "nothing created before a refusal");
        for (mxArray* slot : plhs) {
            require(slot == SENTINEL, "no output slot written by a refused call");
        }
    }
    for (mxArray* a : prhs) {
        fakeDestroy(a);
    }
    return 0;
}
