// The two gateways driven through the fake host: arrays no session can hold,
// the promise that a refused call creates nothing, outputs that are the
// core's own, bit for bit, the warnings, and the host's interrupt.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "fake_host.h"
#include "gateways.h"
#include "linear_accel_response.h"
#include "peak_response_sweep.h"

namespace {

constexpr std::size_t INT_MAX_COLUMNS = 2147483647;

// What every output slot holds before a call: a refused call must leave it.
char sentinelTarget;
mxArray* const SENTINEL = &sentinelTarget;

// One call of a gateway: the raised message, or "" when it returned.
struct Call {
    std::string refused;
    std::vector<mxArray*> outputs;
};

// Calls `gateway` with exactly nrhs input slots and max(nlhs, 1) output slots
// (what a host provides), each output slot primed with a sentinel that a
// refused call must leave alone. Takes ownership of the inputs.
Call call(Gateway gateway, int nlhs, std::vector<mxArray*> inputs)
{
    fakeResetCreatedCount();
    const std::size_t slots = nlhs > 0 ? static_cast<std::size_t>(nlhs) : 1;
    std::vector<mxArray*> plhs(slots, SENTINEL);
    std::vector<const mxArray*> prhs(inputs.begin(), inputs.end());
    Call c;
    try {
        gateway(nlhs, plhs.data(), static_cast<int>(prhs.size()), prhs.data());
        c.outputs = plhs;
    } catch (const FakeHostError& e) {
        c.refused = e.message;
        EXPECT_EQ(fakeCreatedCount(), 0u) << "refused with arrays already created: " << e.message;
        for (mxArray* slot : plhs) {
            EXPECT_EQ(slot, SENTINEL) << e.message;
        }
    }
    for (mxArray* a : inputs) {
        fakeDestroy(a);
    }
    return c;
}

void release(Call& c)
{
    for (mxArray* a : c.outputs) {
        fakeDestroy(a);
    }
    c.outputs.clear();
}

std::vector<double> values(const mxArray* a)
{
    const FakeArray* f = fakeOf(a);
    return std::vector<double>(f->data, f->data + f->stored);
}

bool sameBits(const std::vector<double>& x, const std::vector<double>& y)
{
    return x.size() == y.size() &&
           (x.empty() || std::memcmp(x.data(), y.data(), x.size() * sizeof(double)) == 0);
}

mxArray* scalar(double x)
{
    return fakeRow({x});
}

// A full real double array claiming `dims` but storing only `stored` doubles:
// it stands for an array too large to make, whose data no call may read.
mxArray* claimed(std::vector<std::size_t> dims, std::size_t stored = 0)
{
    return fakeArray(FakeClass::Double, std::move(dims), false, false, stored);
}

TEST(Gateways, ListsBeyondThirtyTwoBitsOfColumnsAreRefused)
{
    const std::size_t beyond = INT_MAX_COLUMNS + 1;
    const char* const ordinal[] = {"", "Second", "Third", "Fourth"};
    struct Case {
        std::vector<std::size_t> dims;
        const char* what;
    } cases[] = {
        {{1, beyond}, "1-by-2^31"},
        {{3, beyond}, "3-by-2^31"},
        {{1, 65536, 32768}, "N-d whose trailing dimensions multiply to 2^31"},
        {{2, 4294967296u}, "2-by-2^32"},
    };
    for (const Case& k : cases) {
        for (int position = 1; position <= 3; ++position) {
            std::vector<mxArray*> in = {scalar(0.01), fakeRow({0.05}), fakeRow({1.0}),
                                        fakeRow({0.0, 1.0})};
            fakeDestroy(in[static_cast<std::size_t>(position)]);
            in[static_cast<std::size_t>(position)] = claimed(k.dims);
            const Call c = call(oscpeaksGateway, 1, in);
            EXPECT_EQ(c.refused, std::string(ordinal[position]) +
                                     " input argument has more than 2147483647 columns.")
                << k.what << " at position " << position;
        }
        const Call c = call(oscstepGateway, 3,
                            {scalar(0.01), scalar(0.05), scalar(1.0), claimed(k.dims)});
        EXPECT_EQ(c.refused, "Fourth input argument has more than 2147483647 columns.") << k.what;
    }
    // With no rows the emptiness is reported first, whatever the column count.
    const Call c = call(oscstepGateway, 3,
                        {scalar(0.01), scalar(0.05), scalar(1.0), claimed({0, beyond})});
    EXPECT_EQ(c.refused, "Fourth input argument has columns but no rows.");
}

TEST(Gateways, ExactlyThirtyTwoBitsOfColumnsStillCount)
{
    // 2^31 - 1 damping ratios and no period: a 0-by-(2^31 - 1) table and no
    // work, so neither list is read (the fake stores one ratio only).
    Call c = call(oscpeaksGateway, 1,
                  {scalar(0.01), claimed({1, INT_MAX_COLUMNS}, 1), fakeRow({}), fakeRow({1.0})});
    ASSERT_EQ(c.refused, "");
    EXPECT_EQ(fakeOf(c.outputs[0])->dims, (std::vector<std::size_t>{0, INT_MAX_COLUMNS}));
    release(c);
    // The same count of periods with no damping ratio: (2^31 - 1)-by-0, and
    // the substep check reads no period when there is nothing to compute.
    c = call(oscpeaksGateway, 1,
             {scalar(1.0), fakeRow({}), claimed({1, INT_MAX_COLUMNS}, 1), fakeRow({1.0})});
    ASSERT_EQ(c.refused, "");
    EXPECT_EQ(fakeOf(c.outputs[0])->dims, (std::vector<std::size_t>{INT_MAX_COLUMNS, 0}));
    release(c);
}

TEST(Gateways, OutputsAreTheCoreResultsOnTheFirstStoredValues)
{
    const std::vector<double> p = {0.0, 0.3, -0.2, 0.9, 0.1, -0.7};
    // A 2-by-3 record counts 3 samples: the first three stored values.
    mxArray* record = fakeArray(FakeClass::Double, {2, 3});
    std::memcpy(fakeOf(record)->data, p.data(), p.size() * sizeof(double));
    Call c = call(oscstepGateway, 3, {scalar(0.01), scalar(0.05), scalar(0.3), record});
    ASSERT_EQ(c.refused, "");
    std::vector<double> u(3), v(3), a(3);
    linearAccelResponse(0.01, 0.05, 0.3, p.data(), 3, u.data(), v.data(), a.data());
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(fakeOf(c.outputs[static_cast<std::size_t>(k)])->dims,
                  (std::vector<std::size_t>{1, 3}));
    }
    EXPECT_TRUE(sameBits(values(c.outputs[0]), u));
    EXPECT_TRUE(sameBits(values(c.outputs[1]), v));
    EXPECT_TRUE(sameBits(values(c.outputs[2]), a));
    release(c);

    // Periods as an N-d 1-by-2-by-2 array: four periods, in stored order.
    const std::vector<double> zetas = {0.02, 0.05}, periods = {0.05, 0.2, 0.5, 1.0};
    mxArray* periodArray = fakeArray(FakeClass::Double, {1, 2, 2});
    std::memcpy(fakeOf(periodArray)->data, periods.data(), periods.size() * sizeof(double));
    c = call(oscpeaksGateway, 1, {scalar(0.01), fakeRow(zetas), periodArray, fakeRow(p)});
    ASSERT_EQ(c.refused, "");
    std::vector<double> table(8);
    peakResponseSweep(0.01, zetas.data(), 2, periods.data(), 4, p.data(), 6, table.data());
    EXPECT_EQ(fakeOf(c.outputs[0])->dims, (std::vector<std::size_t>{4, 2}));
    EXPECT_TRUE(sameBits(values(c.outputs[0]), table));
    release(c);
}

TEST(Gateways, EveryRefusalComesBeforeAnyArrayIsCreated)
{
    // The call() helper checks, for each refusal, that no array was created
    // and no output slot written; here the refusals that come latest.
    struct Case {
        Gateway gateway;
        int nlhs;
        std::vector<double> dt, zetaOrZetas, periods, record;
        const char* want;
    } cases[] = {
        {oscpeaksGateway, 1, {1.0}, {0.05}, {1.0, 1e-12}, {0.0, 1.0},
         "Period too short for the sampling step: over 2147483647 substeps."},
        {oscpeaksGateway, 1, {-1.0}, {0.05, 0.1}, {-1e-12}, {0.0},
         "Period too short for the sampling step: over 2147483647 substeps."},
        {oscstepGateway, 3, {0.01}, {0.05}, {1.0, 2.0}, {0.0, 1.0},
         "First input argument must be a scalar."},
    };
    for (const Case& k : cases) {
        const Call c = call(k.gateway, k.nlhs,
                            {fakeRow(k.dt), fakeRow(k.zetaOrZetas), fakeRow(k.periods),
                             fakeRow(k.record)});
        EXPECT_EQ(c.refused, k.want);
    }
    // Sparse and claimed-empty lists are refused before their data is asked for.
    Call c = call(oscpeaksGateway, 1,
                  {scalar(0.01), fakeArray(FakeClass::Double, {1, 3}, false, true, 1),
                   fakeRow({1.0}), fakeRow({0.0})});
    EXPECT_EQ(c.refused, "Second input argument must be a real double array.");
    c = call(oscpeaksGateway, 1,
             {scalar(0.01), fakeRow({0.05}), fakeRow({1.0}), claimed({0, 3})});
    EXPECT_EQ(c.refused, "Fourth input argument has columns but no rows.");
}

TEST(Gateways, TablesBeyondTheAddressSpaceAreRefused)
{
    // 2^31 - 1 periods by 2^31 - 1 damping ratios: 2^62 entries, whose size
    // in bytes no 64-bit size_t holds. Refused before any list is read (the
    // fake stores one value of each) and before anything is created.
    const Call c = call(oscpeaksGateway, 1,
                        {scalar(0.01), claimed({1, INT_MAX_COLUMNS}, 1),
                         claimed({1, INT_MAX_COLUMNS}, 1), fakeRow({0.0, 1.0})});
    EXPECT_EQ(c.refused, "Table of periods by damping ratios too large for this build to address.");
}

TEST(Gateways, ListsWithMoreThanOneRowAndUnstableStepsWarn)
{
    struct Case {
        Gateway gateway;
        int position;  // the input replaced by `dims` (zeros), or 0 for none
        std::vector<std::size_t> dims;
        double dt, T;  // of oscstep
        const char* id;  // "" for no warning
        const char* message;
    } cases[] = {
        {oscstepGateway, 3, {5, 1}, 0.01, 1.0, "oscspectra:columnList",
         "Fourth input argument is 5-by-1: lists and records are counted by their columns, so "
         "only its first 1 stored value is used; pass a row vector."},
        {oscstepGateway, 3, {2, 3}, 0.01, 1.0, "oscspectra:columnList",
         "Fourth input argument is 2-by-3: lists and records are counted by their columns, so "
         "only its first 3 stored values are used; pass a row vector."},
        {oscpeaksGateway, 1, {3, 1}, 0.01, 0, "oscspectra:columnList",
         "Second input argument is 3-by-1: lists and records are counted by their columns, so "
         "only its first 1 stored value is used; pass a row vector."},
        {oscpeaksGateway, 2, {2, 2, 2}, 0.01, 0, "oscspectra:columnList",
         "Third input argument is 2-by-4: lists and records are counted by their columns, so "
         "only its first 4 stored values are used; pass a row vector."},
        {oscpeaksGateway, 3, {4, 1}, 0.01, 0, "oscspectra:columnList",
         "Fourth input argument is 4-by-1: lists and records are counted by their columns, so "
         "only its first 1 stored value is used; pass a row vector."},
        // Rows of one, N-d rows and lists with no value leave nothing unused.
        {oscpeaksGateway, 3, {1, 4}, 0.01, 0, "", ""},
        {oscpeaksGateway, 2, {1, 2, 2}, 0.01, 0, "", ""},
        {oscpeaksGateway, 1, {3, 0}, 0.01, 0, "", ""},
        // The stability limit of linear acceleration, dt/T = sqrt(3)/pi.
        {oscstepGateway, 0, {}, 0.5514, 1.0, "oscspectra:unstableStep",
         "dt/T = 0.5514 exceeds sqrt(3)/pi = 0.5513, the stability limit of linear "
         "acceleration: the history grows without bound and is wrong."},
        {oscstepGateway, 0, {}, -0.01, 0.01, "oscspectra:unstableStep",
         "dt/T = -1 exceeds sqrt(3)/pi = 0.5513, the stability limit of linear "
         "acceleration: the history grows without bound and is wrong."},
        {oscstepGateway, 0, {}, 0.5513, 1.0, "", ""},
        {oscstepGateway, 0, {}, 0.01, -1.0, "", ""},
        {oscstepGateway, 0, {}, std::nan(""), 1.0, "", ""},
    };
    for (const Case& k : cases) {
        std::vector<mxArray*> in;
        if (k.gateway == oscstepGateway) {
            in = {scalar(k.dt), scalar(0.05), scalar(k.T), fakeRow({0.0, 1.0, 0.5})};
        } else {
            in = {scalar(0.01), fakeRow({0.05}), fakeRow({1.0}), fakeRow({0.0, 1.0})};
        }
        if (k.position > 0) {
            fakeDestroy(in[static_cast<std::size_t>(k.position)]);
            in[static_cast<std::size_t>(k.position)] = fakeArray(FakeClass::Double, k.dims);
        }
        fakeWarnings().clear();
        Call c = call(k.gateway, k.gateway == oscstepGateway ? 3 : 1, in);
        ASSERT_EQ(c.refused, "");
        const std::string what = std::string(k.id) + " " + k.message;
        if (*k.id == '\0') {
            EXPECT_TRUE(fakeWarnings().empty()) << fakeWarnings()[0].message;
        } else {
            ASSERT_EQ(fakeWarnings().size(), 1u) << what;
            EXPECT_EQ(fakeWarnings()[0].id, k.id);
            EXPECT_EQ(fakeWarnings()[0].message, k.message);
        }
        release(c);
    }
}

// A call that ends with the host's interrupt: the outputs created by then
// are the host's to free (here the test's).
bool interrupted(Gateway gateway, int nlhs, std::vector<mxArray*> inputs)
{
    std::vector<mxArray*> plhs(static_cast<std::size_t>(nlhs), nullptr);
    std::vector<const mxArray*> prhs(inputs.begin(), inputs.end());
    bool thrown = false;
    try {
        gateway(nlhs, plhs.data(), static_cast<int>(prhs.size()), prhs.data());
    } catch (const FakeHostInterrupt&) {
        thrown = true;
    }
    for (mxArray* a : plhs) {
        fakeDestroy(a);
    }
    for (mxArray* a : inputs) {
        fakeDestroy(a);
    }
    return thrown;
}

TEST(Gateways, TheHostsInterruptEndsALongCallAndOtherSignalsChangeNothing)
{
    // One oscillator of 10^9 substeps per interval over three intervals
    // (minutes of work), and a record of 3 * 2^18 + 1 samples; the signal
    // comes as the first output is created, during the call.
    const std::vector<double> shortRecord = {0.0, 1.0, 0.0, 1.0};
    std::vector<double> longRecord(3 * STOP_CHECK_SUBSTEPS + 1);
    for (std::size_t i = 0; i < longRecord.size(); ++i) {
        longRecord[i] = static_cast<double>((i * 7919) % 211) / 105.0 - 1.0;
    }
    fakeRaiseSignalAfter(1, true);
    EXPECT_TRUE(interrupted(oscpeaksGateway, 1,
                            {scalar(1.0), fakeRow({0.05}), fakeRow({1e-8}), fakeRow(shortRecord)}));
    EXPECT_EQ(fakeSignalsHandled(), 1);
    fakeRaiseSignalAfter(1, true);
    EXPECT_TRUE(interrupted(oscstepGateway, 3,
                            {scalar(0.01), scalar(0.05), scalar(1.0), fakeRow(longRecord)}));
    EXPECT_EQ(fakeSignalsHandled(), 1);

    // Another signal (the host handles it and goes on): the work is cut
    // short, runs again, and the outputs are the core's, bit for bit. 10^6
    // substeps per interval reach the check.
    const int n = static_cast<int>(longRecord.size());
    fakeRaiseSignalAfter(1, false);
    Call c = call(oscpeaksGateway, 1,
                  {scalar(1.0), fakeRow({0.05}), fakeRow({1e-5}), fakeRow(shortRecord)});
    ASSERT_EQ(c.refused, "");
    EXPECT_EQ(fakeSignalsHandled(), 1);
    double entry = 0;
    const double zeta = 0.05, T = 1e-5;
    peakResponseSweep(1.0, &zeta, 1, &T, 1, shortRecord.data(), 4, &entry);
    EXPECT_TRUE(sameBits(values(c.outputs[0]), {entry}));
    release(c);

    fakeRaiseSignalAfter(1, false);
    c = call(oscstepGateway, 3, {scalar(0.01), scalar(0.05), scalar(1.0), fakeRow(longRecord)});
    ASSERT_EQ(c.refused, "");
    EXPECT_EQ(fakeSignalsHandled(), 1);
    std::vector<double> u(longRecord.size()), v(u.size()), a(u.size());
    linearAccelResponse(0.01, 0.05, 1.0, longRecord.data(), n, u.data(), v.data(), a.data());
    EXPECT_TRUE(sameBits(values(c.outputs[0]), u));
    EXPECT_TRUE(sameBits(values(c.outputs[1]), v));
    EXPECT_TRUE(sameBits(values(c.outputs[2]), a));
    release(c);
}

}  // namespace
