// The gateways built against Octave's header, driven through the stand-in
// host built the same way (64-bit counts, N-d arrays): arrays no session can
// hold, the promise that a refused call creates nothing, and outputs that are
// the core's own, bit for bit, the warnings, and the host's interrupt.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "oscillators/linear_accel_response.h"
#include "oscillators/peak_response_sweep.h"
#include "oscillators/response_peaks.h"
#include "oscillators/rotd_peaks.h"
#include "standin_host.h"

namespace {

constexpr std::size_t INT_MAX_COLUMNS = 2147483647;

// A plug-in's gateway, loaded once from the stand-in's modules.
MexFunction gateway(const char* name)
{
    const std::string path = std::string(OSC_GATEWAY_DIR) + "/" + name + ".so";
    char why[512];
    MexFunction f = standinLoad(path.c_str(), why, static_cast<int>(sizeof why));
    if (!f) {
        std::fprintf(stderr, "cannot load %s: %s\n", path.c_str(), why);
        std::abort();
    }
    return f;
}

const MexFunction oscstepGateway = gateway("oscstep");
const MexFunction oscpeaksGateway = gateway("oscpeaks");
const MexFunction rotdpeaksGateway = gateway("rotdpeaks");
const MexFunction responsepeaksGateway = gateway("responsepeaks");

// One call of a gateway: the raised message, or "" when it returned.
struct Call {
    std::string refused;
    std::vector<mxArray*> outputs;
};

// Calls `gateway` with exactly the given inputs and max(nlhs, 1) output
// slots (what a host provides); a refused call must have created no array
// and written no output slot. Takes ownership of the inputs.
Call call(MexFunction f, int nlhs, std::vector<mxArray*> inputs)
{
    const standin::Outcome r =
        standin::call(f, nlhs, std::vector<const mxArray*>(inputs.begin(), inputs.end()));
    Call c;
    if (r.interrupted) {
        // The host's interrupt ends a call wherever it is; it frees what the
        // call created.
        c.refused = "(interrupted)";
    } else if (r.raised) {
        c.refused = r.message;
        EXPECT_EQ(r.created, 0) << "refused with arrays already created: " << r.message;
        EXPECT_FALSE(r.wroteOutputsThenRaised) << "refused with an output written: " << r.message;
    } else {
        c.outputs = r.outputs;
    }
    for (mxArray* a : inputs) {
        standinDestroy(a);
    }
    return c;
}

void release(Call& c)
{
    for (mxArray* a : c.outputs) {
        standinDestroy(a);
    }
    c.outputs.clear();
}

double* data(mxArray* a) { return static_cast<double*>(standinRealData(a)); }

std::vector<double> values(mxArray* a)
{
    const double* d = data(a);
    return std::vector<double>(d, d + standinStoredCount(a));
}

std::vector<std::size_t> dims(const mxArray* a) { return {mxGetM(a), mxGetN(a)}; }

bool sameBits(const std::vector<double>& x, const std::vector<double>& y)
{
    return x.size() == y.size() &&
           (x.empty() || std::memcmp(x.data(), y.data(), x.size() * sizeof(double)) == 0);
}

// A full real double array of the given dimensions holding `values` in
// stored order (as many as it has elements).
mxArray* filled(std::vector<std::size_t> d, const std::vector<double>& v)
{
    mxArray* a = standinCreateClaimed(d.data(), static_cast<int>(d.size()), v.size());
    if (!v.empty()) {
        std::memcpy(data(a), v.data(), v.size() * sizeof(double));
    }
    return a;
}

mxArray* row(const std::vector<double>& v) { return filled({1, v.size()}, v); }

mxArray* scalar(double x) { return row({x}); }

// A full real double array claiming `d` but storing only `stored` doubles:
// it stands for an array too large to make, whose data no call may read.
mxArray* claimed(std::vector<std::size_t> d, std::size_t stored = 0)
{
    return standinCreateClaimed(d.data(), static_cast<int>(d.size()), stored);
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
            for (const MexFunction f : {oscpeaksGateway, responsepeaksGateway}) {
                std::vector<mxArray*> in = {scalar(0.01), row({0.05}), row({1.0}), row({0.0, 1.0})};
                standinDestroy(in[static_cast<std::size_t>(position)]);
                in[static_cast<std::size_t>(position)] = claimed(k.dims);
                const Call c = call(f, 1, in);
                EXPECT_EQ(c.refused, std::string(ordinal[position]) +
                                         " input argument has more than 2147483647 columns.")
                    << k.what << " at position " << position;
            }
        }
        const Call c =
            call(oscstepGateway, 3, {scalar(0.01), scalar(0.05), scalar(1.0), claimed(k.dims)});
        EXPECT_EQ(c.refused, "Fourth input argument has more than 2147483647 columns.") << k.what;
    }
    // With no rows the emptiness is reported first, whatever the column count.
    const Call c =
        call(oscstepGateway, 3, {scalar(0.01), scalar(0.05), scalar(1.0), claimed({0, beyond})});
    EXPECT_EQ(c.refused, "Fourth input argument has columns but no rows.");
}

TEST(Gateways, ExactlyThirtyTwoBitsOfColumnsStillCount)
{
    // 2^31 - 1 damping ratios and no period: a 0-by-(2^31 - 1) table and no
    // work, so neither list is read (the array stores one ratio only).
    Call c = call(oscpeaksGateway, 1,
                  {scalar(0.01), claimed({1, INT_MAX_COLUMNS}, 1), row({}), row({1.0})});
    ASSERT_EQ(c.refused, "");
    EXPECT_EQ(dims(c.outputs[0]), (std::vector<std::size_t>{0, INT_MAX_COLUMNS}));
    release(c);
    // The same count of periods with no damping ratio: (2^31 - 1)-by-0, and
    // the substep check reads no period when there is nothing to compute.
    c = call(oscpeaksGateway, 1,
             {scalar(1.0), row({}), claimed({1, INT_MAX_COLUMNS}, 1), row({1.0})});
    ASSERT_EQ(c.refused, "");
    EXPECT_EQ(dims(c.outputs[0]), (std::vector<std::size_t>{INT_MAX_COLUMNS, 0}));
    release(c);
}

TEST(Gateways, OutputsAreTheCoreResultsOnTheFirstStoredValues)
{
    const std::vector<double> p = {0.0, 0.3, -0.2, 0.9, 0.1, -0.7};
    // A 2-by-3 record counts 3 samples: the first three stored values.
    mxArray* record = filled({2, 3}, p);
    Call c = call(oscstepGateway, 3, {scalar(0.01), scalar(0.05), scalar(0.3), record});
    ASSERT_EQ(c.refused, "");
    std::vector<double> u(3), v(3), a(3);
    linearAccelResponse(0.01, 0.05, 0.3, p.data(), 3, u.data(), v.data(), a.data());
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(dims(c.outputs[static_cast<std::size_t>(k)]), (std::vector<std::size_t>{1, 3}));
    }
    EXPECT_TRUE(sameBits(values(c.outputs[0]), u));
    EXPECT_TRUE(sameBits(values(c.outputs[1]), v));
    EXPECT_TRUE(sameBits(values(c.outputs[2]), a));
    release(c);

    // Periods as an N-d 1-by-2-by-2 array: four periods, in stored order.
    const std::vector<double> zetas = {0.02, 0.05}, periods = {0.05, 0.2, 0.5, 1.0};
    mxArray* periodArray = filled({1, 2, 2}, periods);
    c = call(oscpeaksGateway, 1, {scalar(0.01), row(zetas), periodArray, row(p)});
    ASSERT_EQ(c.refused, "");
    std::vector<double> table(8);
    peakResponseSweep(0.01, zetas.data(), 2, periods.data(), 4, p.data(), 6, table.data());
    EXPECT_EQ(dims(c.outputs[0]), (std::vector<std::size_t>{4, 2}));
    EXPECT_TRUE(sameBits(values(c.outputs[0]), table));
    release(c);
}

TEST(Gateways, EveryRefusalComesBeforeAnyArrayIsCreated)
{
    // The call() helper checks, for each refusal, that no array was created
    // and no output slot written; here the refusals that come latest.
    struct Case {
        MexFunction gateway;
        int nlhs;
        std::vector<double> dt, zetaOrZetas, periods, record;
        const char* want;
    } cases[] = {
        {oscpeaksGateway,
         1,
         {1.0},
         {0.05},
         {1.0, 1e-12},
         {0.0, 1.0},
         "Period too short for the sampling step: over 2147483647 substeps."},
        {oscpeaksGateway,
         1,
         {-1.0},
         {0.05, 0.1},
         {-1e-12},
         {0.0},
         "Period too short for the sampling step: over 2147483647 substeps."},
        {oscstepGateway,
         3,
         {0.01},
         {0.05},
         {1.0, 2.0},
         {0.0, 1.0},
         "First input argument must be a scalar."},
    };
    for (const Case& k : cases) {
        const Call c =
            call(k.gateway, k.nlhs, {row(k.dt), row(k.zetaOrZetas), row(k.periods), row(k.record)});
        EXPECT_EQ(c.refused, k.want);
    }
    // Sparse and claimed-empty lists are refused before their data is asked for.
    const int at[] = {0};
    const double zero[] = {0.0};
    Call c = call(
        oscpeaksGateway, 1,
        {scalar(0.01), standinCreateSparse(STANDIN_DOUBLE, 1, 3, false, 1, at, at, zero, nullptr),
         row({1.0}), row({0.0})});
    EXPECT_EQ(c.refused, "Second input argument must be a real double array.");
    c = call(oscpeaksGateway, 1, {scalar(0.01), row({0.05}), row({1.0}), claimed({0, 3})});
    EXPECT_EQ(c.refused, "Fourth input argument has columns but no rows.");
}

TEST(Gateways, RotdpeaksTakesVectorsEitherWayAndChecksItsSizes)
{
    // Columns and rows alike; the result is np-by-nd-by-nq, the core's bits.
    const std::vector<double> p1 = {0.0, 0.3, -0.2, 0.9, 0.1, -0.7};
    const std::vector<double> p2 = {0.5, 0.0, 0.2, -0.4, 0.3, 0.0};
    const std::vector<double> zetas = {0.02, 0.05}, periods = {0.05, 0.2, 0.5}, nn = {50.0, 100.0};
    Call c = call(
        rotdpeaksGateway, 1,
        {scalar(0.01), row(zetas), filled({3, 1}, periods), row(p1), filled({6, 1}, p2), row(nn)});
    ASSERT_EQ(c.refused, "");
    std::vector<double> table(12), scratch(static_cast<std::size_t>(ROTD_SCRATCH));
    rotdPeaks(0.01, zetas.data(), 2, periods.data(), 3, p1.data(), p2.data(), 6, nn.data(), 2,
              table.data(), scratch.data());
    int d[4] = {0, 0, 0, 0};
    ASSERT_EQ(standinDimensions(c.outputs[0], d, 4), 3);
    EXPECT_EQ(std::vector<int>(d, d + 3), (std::vector<int>{3, 2, 2}));
    EXPECT_TRUE(sameBits(values(c.outputs[0]), table));
    release(c);

    // Beyond 2^31 - 1 elements, in either orientation, each list is refused
    // without its data being read; a matrix is not a vector.
    const std::size_t beyond = INT_MAX_COLUMNS + 1;
    const char* const ordinal[] = {"", "Second", "Third", "Fourth", "Fifth", "Sixth"};
    for (int position = 1; position <= 5; ++position) {
        for (const std::vector<std::size_t>& shape :
             {std::vector<std::size_t>{1, beyond}, std::vector<std::size_t>{beyond, 1},
              std::vector<std::size_t>{2, 3}}) {
            std::vector<mxArray*> in = {scalar(0.01),    row({0.05}),     row({1.0}),
                                        row({0.0, 1.0}), row({1.0, 0.0}), row({50.0})};
            standinDestroy(in[static_cast<std::size_t>(position)]);
            in[static_cast<std::size_t>(position)] = claimed(shape, shape[0] == 2 ? 6 : 0);
            const Call k = call(rotdpeaksGateway, 1, in);
            EXPECT_EQ(k.refused,
                      std::string(ordinal[position]) +
                          (shape[0] == 2 ? " input argument must be a vector."
                                         : " input argument has more than 2147483647 elements."))
                << "position " << position;
        }
    }
    // Each count fits, their product does not: refused before any array is
    // made or any period read.
    c = call(
        rotdpeaksGateway, 1,
        {scalar(0.01), claimed({1, 65536}), claimed({65536, 1}), row({}), row({}), row({50.0})});
    EXPECT_EQ(c.refused, "Result would have more than 2147483647 elements.");
}

TEST(Gateways, TablesBeyondTheAddressSpaceAreRefused)
{
    // 2^31 - 1 periods by 2^31 - 1 damping ratios: 2^62 entries, whose size
    // in bytes no 64-bit size_t holds. Refused before any list is read (the
    // stand-in stores one value of each) and before anything is created.
    const Call c = call(oscpeaksGateway, 1,
                        {scalar(0.01), claimed({1, INT_MAX_COLUMNS}, 1),
                         claimed({1, INT_MAX_COLUMNS}, 1), row({0.0, 1.0})});
    EXPECT_EQ(c.refused, "Table of periods by damping ratios too large for this build to address.");
}

// The warnings a call gave: id, then message.
std::vector<std::pair<std::string, std::string>> warningsShown()
{
    std::vector<std::pair<std::string, std::string>> shown;
    for (int k = 0; k < standinWarningCount(); ++k) {
        char id[128], message[512];
        standinWarning(k, id, static_cast<int>(sizeof id), message,
                       static_cast<int>(sizeof message));
        shown.emplace_back(id, message);
    }
    return shown;
}

TEST(Gateways, ListsWithMoreThanOneRowAndUnstableStepsWarn)
{
    struct Case {
        MexFunction gateway;
        int position;  // the input replaced by `dims` (zeros), or 0 for none
        std::vector<std::size_t> dims;
        double dt, T;    // of oscstep
        const char* id;  // "" for no warning
        const char* message;
    } cases[] = {
        {oscstepGateway,
         3,
         {5, 1},
         0.01,
         1.0,
         "oscspectra:columnList",
         "Fourth input argument is 5-by-1: lists and records are counted by their columns, so "
         "only its first 1 stored value is used; pass a row vector."},
        {oscstepGateway,
         3,
         {2, 3},
         0.01,
         1.0,
         "oscspectra:columnList",
         "Fourth input argument is 2-by-3: lists and records are counted by their columns, so "
         "only its first 3 stored values are used; pass a row vector."},
        {oscpeaksGateway,
         1,
         {3, 1},
         0.01,
         0,
         "oscspectra:columnList",
         "Second input argument is 3-by-1: lists and records are counted by their columns, so "
         "only its first 1 stored value is used; pass a row vector."},
        {oscpeaksGateway,
         2,
         {2, 2, 2},
         0.01,
         0,
         "oscspectra:columnList",
         "Third input argument is 2-by-4: lists and records are counted by their columns, so "
         "only its first 4 stored values are used; pass a row vector."},
        {oscpeaksGateway,
         3,
         {4, 1},
         0.01,
         0,
         "oscspectra:columnList",
         "Fourth input argument is 4-by-1: lists and records are counted by their columns, so "
         "only its first 1 stored value is used; pass a row vector."},
        // Rows of one, N-d rows and lists with no value leave nothing unused.
        {oscpeaksGateway, 3, {1, 4}, 0.01, 0, "", ""},
        {oscpeaksGateway, 2, {1, 2, 2}, 0.01, 0, "", ""},
        {oscpeaksGateway, 1, {3, 0}, 0.01, 0, "", ""},
        // The stability limit of linear acceleration, dt/T = sqrt(3)/pi.
        {oscstepGateway,
         0,
         {},
         0.5514,
         1.0,
         "oscspectra:unstableStep",
         "dt/T = 0.5514 exceeds sqrt(3)/pi = 0.5513, the stability limit of linear "
         "acceleration: the history grows without bound and is wrong."},
        {oscstepGateway,
         0,
         {},
         -0.01,
         0.01,
         "oscspectra:unstableStep",
         "dt/T = -1 exceeds sqrt(3)/pi = 0.5513, the stability limit of linear "
         "acceleration: the history grows without bound and is wrong."},
        {oscstepGateway, 0, {}, 0.5513, 1.0, "", ""},
        {oscstepGateway, 0, {}, 0.01, -1.0, "", ""},
        {oscstepGateway, 0, {}, std::nan(""), 1.0, "", ""},
    };
    for (const Case& k : cases) {
        std::vector<mxArray*> in;
        if (k.gateway == oscstepGateway) {
            in = {scalar(k.dt), scalar(0.05), scalar(k.T), row({0.0, 1.0, 0.5})};
        } else {
            in = {scalar(0.01), row({0.05}), row({1.0}), row({0.0, 1.0})};
        }
        if (k.position > 0) {
            std::size_t count = 1;
            for (const std::size_t d : k.dims) {
                count *= d;
            }
            standinDestroy(in[static_cast<std::size_t>(k.position)]);
            in[static_cast<std::size_t>(k.position)] =
                filled(k.dims, std::vector<double>(count, 0.5));
        }
        standinClearWarnings();
        Call c = call(k.gateway, k.gateway == oscstepGateway ? 3 : 1, in);
        ASSERT_EQ(c.refused, "");
        const auto shown = warningsShown();
        if (*k.id == '\0') {
            EXPECT_TRUE(shown.empty()) << shown[0].second;
        } else {
            ASSERT_EQ(shown.size(), 1u) << k.message;
            EXPECT_EQ(shown[0].first, k.id);
            EXPECT_EQ(shown[0].second, k.message);
        }
        release(c);
    }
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
    standinSignalAfter(1, true);
    Call c = call(oscpeaksGateway, 1, {scalar(1.0), row({0.05}), row({1e-8}), row(shortRecord)});
    EXPECT_EQ(c.refused, "(interrupted)");
    EXPECT_EQ(standinSignalsHandled(), 1);
    EXPECT_TRUE(standinRaisedInterrupt());
    EXPECT_EQ(standinLiveArrays(), 0) << "the interrupted call left an array behind";
    standinSignalAfter(1, true);
    c = call(oscstepGateway, 3, {scalar(0.01), scalar(0.05), scalar(1.0), row(longRecord)});
    EXPECT_EQ(c.refused, "(interrupted)");
    EXPECT_EQ(standinSignalsHandled(), 1);
    EXPECT_TRUE(standinRaisedInterrupt());
    EXPECT_EQ(standinLiveArrays(), 0) << "the interrupted call left an array behind";

    // Another signal (the host handles it and goes on): the work is cut
    // short, runs again, and the outputs are the core's, bit for bit. 10^6
    // substeps per interval reach the check.
    const int n = static_cast<int>(longRecord.size());
    standinSignalAfter(1, false);
    c = call(oscpeaksGateway, 1, {scalar(1.0), row({0.05}), row({1e-5}), row(shortRecord)});
    ASSERT_EQ(c.refused, "");
    EXPECT_EQ(standinSignalsHandled(), 1);
    double entry = 0;
    const double zeta = 0.05, T = 1e-5;
    peakResponseSweep(1.0, &zeta, 1, &T, 1, shortRecord.data(), 4, &entry);
    EXPECT_TRUE(sameBits(values(c.outputs[0]), {entry}));
    release(c);

    standinSignalAfter(1, false);
    c = call(oscstepGateway, 3, {scalar(0.01), scalar(0.05), scalar(1.0), row(longRecord)});
    ASSERT_EQ(c.refused, "");
    EXPECT_EQ(standinSignalsHandled(), 1);
    std::vector<double> u(longRecord.size()), v(u.size()), a(u.size());
    linearAccelResponse(0.01, 0.05, 1.0, longRecord.data(), n, u.data(), v.data(), a.data());
    EXPECT_TRUE(sameBits(values(c.outputs[0]), u));
    EXPECT_TRUE(sameBits(values(c.outputs[1]), v));
    EXPECT_TRUE(sameBits(values(c.outputs[2]), a));
    release(c);
}

}  // namespace

TEST(Gateways, ResponsepeaksGivesAStructOfTheFiveCoreTables)
{
    // Periods as an N-d array, damping ratios as a row: five 4-by-2 tables,
    // the core's bit for bit, in fields named in its order.
    const std::vector<double> p = {0.0, 0.3, -0.2, 0.9, 0.1, -0.7};
    const std::vector<double> zetas = {0.02, 0.05}, periods = {0.05, 0.2, 0.5, 1.0};
    Call c = call(responsepeaksGateway, 1,
                  {scalar(0.01), row(zetas), filled({1, 2, 2}, periods), row(p)});
    ASSERT_EQ(c.refused, "");
    mxArray* s = c.outputs[0];
    ASSERT_EQ(standinClassOf(s), STANDIN_STRUCT);
    EXPECT_EQ(dims(s), (std::vector<std::size_t>{1, 1}));
    std::vector<double> want(5 * 8);
    double* tables[5];
    for (int k = 0; k < 5; ++k) {
        tables[k] = want.data() + 8 * k;
    }
    responseSpectra(0.01, zetas.data(), 2, periods.data(), 4, p.data(), 6, tables);
    const char* const names[] = {"SD", "PSV", "PSA", "SV", "SA"};
    ASSERT_EQ(standinFieldCount(s), 5);
    for (int k = 0; k < 5; ++k) {
        EXPECT_STREQ(standinFieldName(s, k), names[k]);
        mxArray* table = standinFieldValue(s, 0, k);
        ASSERT_NE(table, nullptr) << names[k];
        EXPECT_EQ(dims(table), (std::vector<std::size_t>{4, 2})) << names[k];
        EXPECT_TRUE(sameBits(values(table), std::vector<double>(tables[k], tables[k] + 8)))
            << names[k];
    }
    release(c);
    EXPECT_EQ(standinLiveArrays(), 0) << "the struct's tables outlived it";

    // 2^31 - 1 damping ratios and no period: five 0-by-(2^31 - 1) tables.
    c = call(responsepeaksGateway, 1,
             {scalar(0.01), claimed({1, INT_MAX_COLUMNS}, 1), row({}), row({1.0})});
    ASSERT_EQ(c.refused, "");
    EXPECT_EQ(dims(standinFieldValue(c.outputs[0], 0, 4)),
              (std::vector<std::size_t>{0, INT_MAX_COLUMNS}));
    release(c);

    // The latest refusals come before any array is made (call() checks).
    c = call(responsepeaksGateway, 1,
             {scalar(1.0), row({0.05}), row({1.0, 1e-12}), row({0.0, 1.0})});
    EXPECT_EQ(c.refused, "Period too short for the sampling step: over 2147483647 substeps.");
    c = call(responsepeaksGateway, 2, {scalar(0.01), row({0.05}), row({1.0}), row({0.0, 1.0})});
    EXPECT_EQ(c.refused, "One output required.");

    // The host's interrupt during the work frees the struct and its tables.
    standinSignalAfter(1, true);
    c = call(responsepeaksGateway, 1,
             {scalar(1.0), row({0.05}), row({1e-8}), row({0.0, 1.0, 0.0, 1.0})});
    EXPECT_EQ(c.refused, "(interrupted)");
    EXPECT_EQ(standinLiveArrays(), 0) << "the interrupted call left an array behind";
}
