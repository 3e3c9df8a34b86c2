// libFuzzer target for the argument handling of the gateways, built as
// modules against the stand-in host (standin/) and driven through it. Each
// input makes a call: which plug-in, how many outputs and inputs, and for
// every input its class, complexity, sparsity, size and values. The call must
// end in the refusal the checks give, in their order, or return exactly the
// core's results on the values the host stores; the stand-in stores exactly
// what each array holds, so the sanitizers see any read past it. The work of
// a call is bounded here, so that no input can make a run hang.
#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_values.h"
#include "oscillators/linear_accel_response.h"
#include "measures/ground_motion_measures.h"
#include "oscillators/peak_response_sweep.h"
#include "oscillators/rotd_peaks.h"
#include "standin_host.h"

namespace {

// Compared with the estimates of sweepWork and rotdWork, which count substeps. The test is
// strictly greater, so an estimate of exactly 200000 still runs with its full record.
constexpr double WORK_LIMIT = 2e5;

// Set once in LLVMFuzzerInitialize and only read afterwards. load aborts on failure, so none of
// these is null once inputs start to arrive.
MexFunction oscstepGateway = nullptr;
MexFunction oscpeaksGateway = nullptr;
MexFunction responsepeaksGateway = nullptr;
MexFunction rotdpeaksGateway = nullptr;
MexFunction motionmeasuresGateway = nullptr;

// Aborting, rather than returning an error, is what makes libFuzzer count the input as a crash and
// save it for replay.
void require(bool holds, const char* what)
{
    if (!holds) {
        std::fprintf(stderr, "invariant failed: %s\n", what);
        std::abort();
    }
}

MexFunction load(const char* path)
{
    char why[512];
    MexFunction f = standinLoad(path, why, static_cast<int>(sizeof why));
    if (!f) {
        std::fprintf(stderr, "cannot load %s: %s\n", path, why);
        std::abort();
    }
    return f;
}

const double* realData(const mxArray* a)
{
    return static_cast<const double*>(standinRealData(const_cast<mxArray*>(a)));
}

// The caller owns the array returned and must pass it to standinDestroy. The order of the draws
// from the provider is part of what a saved input means: adding or moving one changes how existing
// corpus files decode.
mxArray* fuzzedArray(FuzzedDataProvider& in)
{
    // Mostly double; every class the host has otherwise.
    const int pick = in.ConsumeIntegralInRange<int>(0, 2 * STANDIN_FUNCTION);
    // Picks above STANDIN_FUNCTION fold back to double, so with F as that constant, F + 1 of the
    // 2F + 1 picks give a double array.
    const auto cls = pick <= STANDIN_FUNCTION ? static_cast<StandinClass>(pick) : STANDIN_DOUBLE;
    // Relies on the order of the enumerators: classes after STANDIN_CHAR count as non-numeric. The
    // && chains below also decide whether a byte is drawn at all, as the draw happens only for a
    // class that may be complex or sparse.
    const bool numeric = cls <= STANDIN_CHAR;
    const bool complex = numeric && cls != STANDIN_LOGICAL && cls != STANDIN_CHAR &&
                         in.ConsumeIntegralInRange<int>(0, 7) == 0;
    const bool sparse = (cls == STANDIN_DOUBLE || cls == STANDIN_LOGICAL) &&
                        in.ConsumeIntegralInRange<int>(0, 7) == 0;
    // Mostly 1, often 0 or a few, sometimes a longer row.
    auto extent = [&in]() {
        const int k = in.ConsumeIntegralInRange<int>(0, 7);
        // Of the eight values of k, 0, 1, 2 and 4 give 1, 3 gives 0, and 5, 6 and 7 give 2, 3 and
        // 4.
        return k < 3 ? 1 : k - 3;
    };
    const int rows = extent();
    int columns = extent();
    // Only a single row can be lengthened, up to 48 columns. The column count already drawn is
    // then thrown away.
    if (rows == 1 && in.ConsumeBool()) {
        columns = in.ConsumeIntegralInRange<int>(0, 48);
    }
    if (sparse) {
        // With no rows or no columns this is 0, which forces nnz to 0. The loop below then never
        // runs, so k % rows cannot divide by zero.
        const int cells = rows * columns;
        const int nnz = in.ConsumeIntegralInRange<int>(0, cells);
        std::vector<int> ri, ci;
        std::vector<double> re, im;
        for (int k = 0; k < nnz; ++k) {
            // Entries fill the array column by column with zero-based indices, so positions are
            // distinct and sorted by column. With 3 rows, k = 5 gives row 2, column 1.
            ri.push_back(k % rows);
            ci.push_back(k / rows);
            re.push_back(fuzzedDouble(in));
            // Drawn for a real array too, so im has nnz entries like the other three vectors
            // whatever the complexity.
            im.push_back(fuzzedDouble(in));
        }
        return standinCreateSparse(cls, rows, columns, complex, nnz, ri.data(), ci.data(),
                                   re.data(), im.data());
    }
    mxArray* a = standinCreateFull(cls, rows, columns, complex);
    // Other classes keep the contents they were created with. For a complex double only the real
    // part is filled, which is enough because the checks refuse complex inputs before looking at
    // values.
    if (cls == STANDIN_DOUBLE) {
        auto* re = static_cast<double*>(standinRealData(a));
        for (std::size_t k = 0; k < standinStoredCount(a); ++k) {
            re[k] = fuzzedDouble(in);
        }
    }
    return a;
}

const char* const ORDINAL[] = {"First", "Second", "Third", "Fourth"};

// The message of the first failed check, "" for a call that must compute.
std::string expectedRefusal(bool peaks, int nlhs, const std::vector<mxArray*>& prhs)
{
    // Has to come first, since the checks below index prhs up to 3.
    if (prhs.size() != 4) {
        return "Four inputs required.";
    }
    if (nlhs != (peaks ? 1 : 3)) {
        return peaks ? "One output required." : "Three output required.";
    }
    // oscpeaks takes one scalar and then three arrays, oscstep three scalars and then one array.
    // The same number ends the scalar loop and starts the array loop.
    const int scalars = peaks ? 1 : 3;
    for (int i = 0; i < scalars; ++i) {
        const mxArray* a = prhs[static_cast<std::size_t>(i)];
        // Sparsity is not tested here, unlike for the arrays below, so a 1-by-1 sparse double
        // passes as a scalar.
        if (standinClassOf(a) != STANDIN_DOUBLE || mxIsComplex(a) || mxGetM(a) * mxGetN(a) != 1) {
            return "First input argument must be a scalar.";
        }
    }
    for (int i = scalars; i < 4; ++i) {
        const mxArray* a = prhs[static_cast<std::size_t>(i)];
        const std::string who = ORDINAL[i];
        if (standinClassOf(a) != STANDIN_DOUBLE || mxIsComplex(a) || mxIsSparse(a)) {
            return who + " input argument must be a real double array.";
        }
        // The length of an array is taken from its columns, and its first N stored values are
        // read. With at least one row M*N is no less than N, so they exist; a 0-by-3 array would
        // hold none of the three. An array with no columns passes.
        if (mxGetN(a) > 0 && mxGetM(a) == 0) {
            return who + " input argument has columns but no rows.";
        }
    }
    // With no columns in the second input the table is empty and no substeps run, so even a very
    // short period is not refused.
    if (peaks && mxGetN(prhs[1]) > 0) {
        const double dt = mxGetScalar(prhs[0]);
        for (int j = 0; j < mxGetN(prhs[2]); ++j) {
            // The substep count before truncation. With dt = 0.01 and a period of 0.5 it is 0.01 /
            // 0.05 + 1 - 0.00001 = 1.19999, which passes; with dt = 1 and a period of 1e-9 it is
            // about 1e10, past the 2147483647 an int can hold. A zero period gives infinity or
            // NaN, which the isfinite test lets through.
            const double r = ((dt / (realData(prhs[2])[j] * 0.1)) + 1.0) - 0.00001;
            if (std::isfinite(r) && r >= 2147483648.0) {
                return "Period too short for the sampling step: over 2147483647 substeps.";
            }
        }
    }
    return "";
}

// Declared ahead of its definition because checkRotdOutput uses it first.
bool sameBits(const double* x, const double* y, std::size_t n);

const char* const ORDINAL6[] = {"First", "Second", "Third", "Fourth", "Fifth", "Sixth"};

// rotdpeaks: the message of the first failed check, "" for a call that must compute.
std::string expectedRotdRefusal(int nlhs, const std::vector<mxArray*>& prhs)
{
    if (prhs.size() != 5 && prhs.size() != 6) {
        return "Five or six inputs required.";
    }
    if (nlhs != 1) {
        return "One output required.";
    }
    const mxArray* s = prhs[0];
    if (standinClassOf(s) != STANDIN_DOUBLE || mxIsComplex(s) || mxGetM(s) * mxGetN(s) != 1) {
        return "First input argument must be a scalar.";
    }
    // The last entry starts at 1 because an absent sixth input means one percentile, the median.
    // Left at 0, it would switch off the substep check below for five-input calls.
    int length[6] = {1, 0, 0, 0, 0, 1};
    for (std::size_t i = 1; i < prhs.size(); ++i) {
        const mxArray* a = prhs[i];
        const std::string who = ORDINAL6[i];
        if (standinClassOf(a) != STANDIN_DOUBLE || mxIsComplex(a) || mxIsSparse(a)) {
            return who + " input argument must be a real double array.";
        }
        // Rows, columns and arrays with a zero extent pass. A 0-by-3 array is accepted here and
        // counts as length 0.
        if (mxGetM(a) > 1 && mxGetN(a) > 1) {
            return who + " input argument must be a vector.";
        }
        length[i] = mxGetM(a) * mxGetN(a);
    }
    if (length[3] != length[4]) {
        return "Fourth and fifth input arguments must have the same length.";
    }
    for (int q = 0; prhs.size() == 6 && q < length[5]; ++q) {
        const double nn = realData(prhs[5])[q];
        // Written as a negated range so that NaN, for which both comparisons are false, is refused
        // too.
        if (!(nn >= 0.0 && nn <= 100.0)) {
            return "Sixth input argument must hold percentiles from 0 to 100.";
        }
    }
    // An empty second input or an empty percentile list leaves nothing to compute, so short
    // periods are then not refused.
    if (length[1] > 0 && length[5] > 0) {
        const double dt = mxGetScalar(prhs[0]);
        for (int j = 0; j < length[2]; ++j) {
            const double r = ((dt / (realData(prhs[2])[j] * 0.1)) + 1.0) - 0.00001;
            if (std::isfinite(r) && r >= 2147483648.0) {
                return "Period too short for the sampling step: over 2147483647 substeps.";
            }
        }
    }
    return "";
}

int vectorLength(const mxArray* a) { return mxGetM(a) * mxGetN(a); }

// The substeps rotdpeaks would run, both components counted.
double rotdWork(const std::vector<mxArray*>& prhs)
{
    const double dt = mxGetScalar(prhs[0]);
    double perInterval = 0.0;
    for (int j = 0; j < vectorLength(prhs[2]); ++j) {
        const double r = dt / (realData(prhs[2])[j] * 0.1) + 1.0;
        // Infinite, NaN and negative ratios add nothing, so one odd period cannot turn the whole
        // sum into NaN or cancel the work of the others.
        perInterval += (std::isfinite(r) && r > 0.0) ? r : 0.0;
    }
    // An empty record would give -1 interval; the clamp in the next line makes that 0.
    const double intervals = vectorLength(prhs[3]) - 1.0;
    return 2.0 * perInterval * vectorLength(prhs[1]) * (intervals > 0 ? intervals : 0.0);
}

// Runs the core directly on the same stored values and demands identical bits from the gateway.
// Valid only for a call that was not refused, since shapes and lengths are taken from prhs without
// checks.
void checkRotdOutput(const std::vector<mxArray*>& prhs, const std::vector<mxArray*>& plhs)
{
    const int nd = vectorLength(prhs[1]), np = vectorLength(prhs[2]), nr = vectorLength(prhs[3]);
    const double median = 50.0;
    const int nq = prhs.size() == 6 ? vectorLength(prhs[5]) : 1;
    // Without a sixth input this points at the local median, so the core always gets a list of nq
    // values.
    const double* nn = prhs.size() == 6 ? realData(prhs[5]) : &median;
    const mxArray* S = plhs[0];
    require(S && standinClassOf(S) == STANDIN_DOUBLE && !mxIsComplex(S) && !mxIsSparse(S),
            "a real double array");
    int dims[4] = {0, 0, 0, 0};
    const int ndim = standinDimensions(S, dims, 4);
    // A single percentile must give a plain matrix, with no third dimension reported. An empty
    // list gives three dimensions with the last one 0.
    require(dims[0] == np && dims[1] == nd && (nq == 1 ? ndim == 2 : (ndim == 3 && dims[2] == nq)),
            "np-by-nd-by-nq");
    std::vector<double> want(static_cast<std::size_t>(np) * static_cast<std::size_t>(nd) *
                             static_cast<std::size_t>(nq));
    std::vector<double> scratch(static_cast<std::size_t>(ROTD_SCRATCH));
    rotdPeaks(mxGetScalar(prhs[0]), realData(prhs[1]), nd, realData(prhs[2]), np, realData(prhs[3]),
              realData(prhs[4]), nr, nn, nq, want.data(), scratch.data());
    require(sameBits(realData(S), want.data(), want.size()), "RotD table = core");
}

// The substeps oscpeaks would run, estimated from the ratio of each period.
double sweepWork(const std::vector<mxArray*>& prhs)
{
    const double dt = mxGetScalar(prhs[0]);
    double perInterval = 0.0;
    for (int j = 0; j < mxGetN(prhs[2]); ++j) {
        const double r = dt / (realData(prhs[2])[j] * 0.1) + 1.0;
        perInterval += (std::isfinite(r) && r > 0.0) ? r : 0.0;
    }
    const double intervals = mxGetN(prhs[3]) - 1.0;
    return perInterval * mxGetN(prhs[1]) * (intervals > 0 ? intervals : 0.0);
}

// Comparing bytes treats equal NaN patterns as a match and tells +0 from -0, neither of which ==
// would do. The n == 0 case keeps memcmp away from the null pointers that empty vectors may give.
bool sameBits(const double* x, const double* y, std::size_t n)
{
    return n == 0 || std::memcmp(x, y, n * sizeof(double)) == 0;
}

// Accepts a null array and answers false, so an output that was never set fails the caller's
// require instead of crashing.
bool isRealDouble(const mxArray* a, int rows, int columns)
{
    return a && standinClassOf(a) == STANDIN_DOUBLE && !mxIsComplex(a) && !mxIsSparse(a) &&
           mxGetM(a) == rows && mxGetN(a) == columns;
}

// Recomputes the result with the core and compares it bit for bit: three 1-by-N rows for oscstep,
// one np-by-nd table for oscpeaks. Call it only when the gateway did not refuse.
void checkOutputs(bool peaks, const std::vector<mxArray*>& prhs, const std::vector<mxArray*>& plhs)
{
    if (!peaks) {
        const int n = mxGetN(prhs[3]);
        const auto size = static_cast<std::size_t>(n);
        std::vector<double> want[3] = {std::vector<double>(size), std::vector<double>(size),
                                       std::vector<double>(size)};
        // The core is skipped for an empty record, yet the loop below still requires three outputs
        // of size 1-by-0.
        if (n > 0) {
            linearAccelResponse(mxGetScalar(prhs[0]), mxGetScalar(prhs[1]), mxGetScalar(prhs[2]),
                                realData(prhs[3]), n, want[0].data(), want[1].data(),
                                want[2].data());
        }
        for (std::size_t k = 0; k < 3; ++k) {
            require(isRealDouble(plhs[k], 1, n), "1-by-N real double");
            require(sameBits(realData(plhs[k]), want[k].data(), size), "history = core");
        }
        return;
    }
    const int nd = mxGetN(prhs[1]), np = mxGetN(prhs[2]), nr = mxGetN(prhs[3]);
    require(isRealDouble(plhs[0], np, nd), "np-by-nd real double");
    std::vector<double> want(static_cast<std::size_t>(np) * static_cast<std::size_t>(nd));
    peakResponseSweep(mxGetScalar(prhs[0]), realData(prhs[1]), nd, realData(prhs[2]), np,
                      realData(prhs[3]), nr, want.data());
    require(sameBits(realData(plhs[0]), want.data(), want.size()), "table = core");
}

// motionmeasures: a char row its options may hold, a name or unit it knows,
// one it does not, or the input's bytes (made by the host's call, as a
// session's text is).
mxArray* fuzzedText(FuzzedDataProvider& in)
{
    static const char* const WORDS[] = {"Units", "units",  "UNITS",  "g",      "gal",
                                        "GAL",   "cm/s^2", "m/s^2",  "mm/s^2", "counts",
                                        "",      "Unit",   "Channel"};
    const int count = static_cast<int>(sizeof WORDS / sizeof WORDS[0]);
    // The range includes count itself, so 13 of the 14 picks take a listed word and the last one
    // takes raw bytes.
    const int pick = in.ConsumeIntegralInRange<int>(0, count);
    if (pick < count) {
        return mxCreateString(WORDS[pick]);
    }
    // Up to 80 characters, so names past the 63 that optionText accepts can turn up. c_str() ends
    // the text at the first NUL among the bytes.
    return mxCreateString(in.ConsumeRandomLengthString(80).c_str());
}

// A char array's text where it is one row (or empty) of fewer than 64
// characters with no NUL, as motionmeasures reads names and units.
bool optionText(const mxArray* a, std::string& text)
{
    if (standinClassOf(a) != STANDIN_CHAR || mxGetM(a) > 1 || mxGetN(a) >= 64) {
        return false;
    }
    // Zero rows or zero columns give n = 0, which yields an empty text and true.
    const int n = mxGetM(a) * mxGetN(a);
    std::vector<char> buffer(static_cast<std::size_t>(n) + 1, '\0');
    if (n > 0) {
        mxGetString(a, buffer.data(), n + 1);
    }
    text = buffer.data();
    // Assigning from a char pointer stops at the first NUL, so a text shorter than n shows that
    // the array held one.
    return static_cast<int>(text.size()) == n;
}

// The standard gravity in a unit's name; 0 for a name it does not know.
double gravityOf(const std::string& unit)
{
    std::string lowered = unit;
    for (char& c : lowered) {
        c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return unit == "g"        ? 1.0
           : unit == "m/s^2"  ? 9.80665
           : unit == "cm/s^2" ? 980.665
           : unit == "mm/s^2" ? 9806.65
           : lowered == "gal" ? 980.665
                              : 0.0;
}

// The positional inputs of motionmeasures: (dt, p), (dt, p1, p2) or (dt, p1,
// p2, percentiles), ending at the first char array from the third on.
std::size_t measuresPositional(const std::vector<mxArray*>& prhs)
{
    const bool pair = prhs.size() > 2 && standinClassOf(prhs[2]) != STANDIN_CHAR;
    const bool listed = pair && prhs.size() > 3 && standinClassOf(prhs[3]) != STANDIN_CHAR;
    return listed ? 4 : (pair ? 3 : 2);
}

// The index i is zero-based and picks the ordinal in the message. An empty string means the input
// passed.
std::string vectorRefusal(const mxArray* a, std::size_t i)
{
    const std::string who = ORDINAL6[i];
    if (standinClassOf(a) != STANDIN_DOUBLE || mxIsComplex(a) || mxIsSparse(a)) {
        return who + " input argument must be a real double array.";
    }
    if (mxGetM(a) > 1 && mxGetN(a) > 1) {
        return who + " input argument must be a vector.";
    }
    return "";
}

// motionmeasures: the message of the first failed check, "" for a call that
// must compute (*g then the options' standard gravity).
std::string expectedMeasuresRefusal(int nlhs, const std::vector<mxArray*>& prhs, double* g)
{
    if (prhs.size() < 2) {
        return "Two or more inputs required.";
    }
    if (nlhs > 1) {
        return "One output required.";
    }
    const mxArray* s = prhs[0];
    if (standinClassOf(s) != STANDIN_DOUBLE || mxIsComplex(s) || mxGetM(s) * mxGetN(s) != 1) {
        return "First input argument must be a scalar.";
    }
    const double dt = mxGetScalar(s);
    // The upper bound is the largest finite double, so infinity fails. NaN fails both comparisons
    // and is refused as well.
    if (!(dt > 0.0 && dt <= 1.7976931348623157e308)) {
        return "First input argument must be a positive finite step.";
    }
    const std::size_t positional = measuresPositional(prhs);
    // The first message found stays in why: each later check runs only while it is empty, which
    // keeps the order of refusals.
    std::string why = vectorRefusal(prhs[1], 1);
    if (why.empty() && positional > 2) {
        why = vectorRefusal(prhs[2], 2);
        // Compares element counts, not shapes, so a 1-by-5 row and a 5-by-1 column pair up.
        if (why.empty() && vectorLength(prhs[1]) != vectorLength(prhs[2])) {
            why = "Second and third input arguments must have the same length.";
        }
    }
    if (why.empty() && positional > 3) {
        why = vectorRefusal(prhs[3], 3);
        for (int q = 0; why.empty() && q < vectorLength(prhs[3]); ++q) {
            const double nn = realData(prhs[3])[q];
            if (!(nn >= 0.0 && nn <= 100.0)) {
                why = "Fourth input argument must hold percentiles from 0 to 100.";
            }
        }
    }
    if (!why.empty()) {
        return why;
    }
    // The parity test makes reading prhs[k + 1] in the loop below valid. Five inputs with two
    // positional leave three, which is refused.
    if ((prhs.size() - positional) % 2 != 0) {
        return "Options come in pairs: 'Units', U.";
    }
    *g = 1.0;
    // Each pair is judged completely before the next one. When 'Units' is given twice, both must
    // be valid and the last one sets *g.
    for (std::size_t k = positional; k < prhs.size(); k += 2) {
        if (standinClassOf(prhs[k]) != STANDIN_CHAR) {
            return "An option name must be text: the only option is 'Units'.";
        }
        std::string name, unit;
        if (!optionText(prhs[k], name)) {
            return "Unknown option: the only option is 'Units'.";
        }
        std::string lowered = name;
        for (char& c : lowered) {
            c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        }
        if (lowered != "units") {
            // Quotes the name as it was passed, not the lowered copy used for the comparison.
            return "Unknown option '" + name + "': the only option is 'Units'.";
        }
        *g = optionText(prhs[k + 1], unit) ? gravityOf(unit) : 0.0;
        if (*g == 0.0) {
            return "Units must be 'g', 'cm/s^2' (or 'gal'), 'm/s^2' or 'mm/s^2'.";
        }
    }
    return "";
}

// The order must match NAMES in checkMeasuresOutput, as both are indexed by the same f from 0 to
// 6.
double measureOf(const GroundMotionMeasures& m, int f)
{
    const double all[] = {m.pga, m.pgv, m.pgd, m.cav, m.arias, m.d5_75, m.d5_95};
    return all[f];
}

// A 1-by-1 struct of the seven measures in their order, each the core's bit
// for bit: 1-by-1, or for a pair the first four 1-by-nq, one per percentile.
void checkMeasuresOutput(const std::vector<mxArray*>& prhs, double g, const mxArray* m)
{
    static const char* const NAMES[] = {"PGA", "PGV", "PGD", "CAV", "AI", "D5_75", "D5_95"};
    require(m && standinClassOf(m) == STANDIN_STRUCT && mxGetM(m) == 1 && mxGetN(m) == 1 &&
                standinFieldCount(m) == 7,
            "motionmeasures gives a 1-by-1 struct of seven fields");
    const std::size_t positional = measuresPositional(prhs);
    const double dt = mxGetScalar(prhs[0]);
    const int n = vectorLength(prhs[1]);
    const double median = 50.0;
    const int nq = positional > 3 ? vectorLength(prhs[3]) : 1;
    // An empty percentile list still needs one run of the core, because the last three fields stay
    // 1-by-1. The median is used for that run, and the first four fields are then expected as
    // 1-by-0.
    const double* nn = positional > 3 && nq > 0 ? realData(prhs[3]) : &median;
    std::vector<GroundMotionMeasures> want(static_cast<std::size_t>(nq > 0 ? nq : 1));
    if (positional == 2) {
        groundMotionMeasures(dt, realData(prhs[1]), n, g, want.data());
    } else {
        pairMotionMeasures(dt, realData(prhs[1]), realData(prhs[2]), n, g, nn, nq > 0 ? nq : 1,
                           want.data());
    }
    for (int f = 0; f < 7; ++f) {
        require(std::strcmp(standinFieldName(m, f), NAMES[f]) == 0, "the measures' field names");
        // Fields 4 to 6 do not vary with the percentile, so for them only want[0] is compared.
        const int count = positional > 2 && f < 4 ? nq : 1;
        const mxArray* x = standinFieldValue(m, 0, f);
        require(isRealDouble(x, 1, count), "each measure a real double row");
        for (int q = 0; q < count; ++q) {
            const double w = measureOf(want[static_cast<std::size_t>(q)], f);
            require(sameBits(realData(x) + q, &w, 1), "measures = core");
        }
    }
}

}  // namespace

// libFuzzer calls this once before the first input. OSC_STANDIN_DIR has to be a string literal,
// since it is joined to the file names at compile time.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    oscstepGateway = load(OSC_STANDIN_DIR "/oscstep.so");
    oscpeaksGateway = load(OSC_STANDIN_DIR "/oscpeaks.so");
    responsepeaksGateway = load(OSC_STANDIN_DIR "/responsepeaks.so");
    rotdpeaksGateway = load(OSC_STANDIN_DIR "/rotdpeaks.so");
    motionmeasuresGateway = load(OSC_STANDIN_DIR "/motionmeasures.so");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider in(data, size);
    // 0 drives oscstep, 1 oscpeaks and 2 rotdpeaks. responsepeaks runs along with oscpeaks, and
    // motionmeasures runs after each of the three.
    const int which = in.ConsumeIntegralInRange<int>(0, 2);
    const bool peaks = which == 1;
    const bool rotd = which == 2;
    const int nlhs = in.ConsumeIntegralInRange<int>(0, 4);
    // The upper end is one more than the gateway accepts (six for rotdpeaks, four for the others),
    // so both too few and too many inputs occur.
    const int nrhs = in.ConsumeIntegralInRange<int>(0, rotd ? 7 : 5);
    std::vector<mxArray*> prhs;
    for (int i = 0; i < nrhs; ++i) {
        prhs.push_back(fuzzedArray(in));
    }
    std::string want = rotd ? expectedRotdRefusal(nlhs, prhs) : expectedRefusal(peaks, nlhs, prhs);
    // want must be empty before sweepWork is called, because only then are there four inputs of
    // the right class to read.
    if (want.empty() && peaks && sweepWork(prhs) > WORK_LIMIT) {
        // Too long a run: keep the call, with a record of one sample.
        standinDestroy(prhs[3]);
        // One sample has no intervals, which brings the estimate to 0. The expectation is worked
        // out again below because prhs has changed.
        prhs[3] = standinCreateFull(STANDIN_DOUBLE, 1, 1, false);
        want = expectedRefusal(peaks, nlhs, prhs);
    }
    if (want.empty() && rotd && rotdWork(prhs) > WORK_LIMIT) {
        // Likewise with both components of one sample.
        for (std::size_t i = 3; i < 5; ++i) {
            standinDestroy(prhs[i]);
            // Both are replaced together, otherwise their lengths would differ and the call would
            // turn into a refusal.
            prhs[i] = standinCreateFull(STANDIN_DOUBLE, 1, 1, false);
        }
        want = expectedRotdRefusal(nlhs, prhs);
    }

    // Counted after the inputs are built and any record is replaced, so a later difference can
    // come only from the calls themselves.
    const int live = standinLiveArrays();
    const MexFunction gateway =
        rotd ? rotdpeaksGateway : (peaks ? oscpeaksGateway : oscstepGateway);
    const standin::Outcome got =
        standin::call(gateway, nlhs, std::vector<const mxArray*>(prhs.begin(), prhs.end()));
    const std::string message = got.raised ? got.message : "";
    // The second condition catches a refusal raised with an empty message, which would otherwise
    // look the same as the "" of a call that computes.
    if (message != want || (got.raised && message.empty())) {
        std::fprintf(stderr, "want \"%s\", got \"%s\"\n", want.c_str(), message.c_str());
        require(false, "the refusal the checks give");
    }
    if (!got.raised && rotd) {
        checkRotdOutput(prhs, got.outputs);
    } else if (!got.raised) {
        checkOutputs(peaks, prhs, got.outputs);
    }
    if (peaks) {
        // responsepeaks on the same inputs: oscpeaks's refusal, or a 1-by-1
        // struct of five tables of its table's size, PSA its table bit for bit.
        const std::vector<const mxArray*> same(prhs.begin(), prhs.end());
        const standin::Outcome spectra = standin::call(responsepeaksGateway, nlhs, same);
        // Agreement on raised is required first, so reading got.outputs[0] below is valid whenever
        // the spectra were returned.
        require(spectra.raised == got.raised && (!got.raised || spectra.message == got.message),
                "responsepeaks refuses as oscpeaks does");
        if (!spectra.raised) {
            const mxArray* S = spectra.outputs[0];
            require(S && standinClassOf(S) == STANDIN_STRUCT && mxGetM(S) == 1 && mxGetN(S) == 1 &&
                        standinFieldCount(S) == 5 &&
                        std::strcmp(standinFieldName(S, 2), "PSA") == 0,
                    "responsepeaks gives a 1-by-1 struct of five fields");
            const mxArray* table = got.outputs[0];
            for (int f = 0; f < 5; ++f) {
                const mxArray* T = standinFieldValue(S, 0, f);
                require(T && mxGetM(T) == mxGetM(table) && mxGetN(T) == mxGetN(table),
                        "each responsepeaks table is oscpeaks's size");
            }
            const mxArray* psa = standinFieldValue(S, 0, 2);
            require(sameBits(realData(psa), realData(table), standinStoredCount(table)),
                    "responsepeaks's PSA = oscpeaks's table");
        }
        for (mxArray* a : spectra.outputs) {
            if (a) {
                standinDestroy(a);
            }
        }
    }
    // Outputs are released before the live count is compared, so whatever is still above the
    // earlier count was left by a gateway.
    for (mxArray* a : got.outputs) {
        if (a) {
            standinDestroy(a);
        }
    }
    // A refused call leaves nothing behind; a returned one only its outputs.
    require(standinLiveArrays() == live, "arrays left behind");

    // motionmeasures on the same arrays, what the input has left turning
    // some from the third on into text (options, names and units), with
    // at most two outputs asked.
    std::vector<mxArray*> texts;
    // Copies pointers only. Arrays replaced below remain in prhs, and their replacements are held
    // in texts.
    std::vector<mxArray*> margs = prhs;
    for (std::size_t i = 2; i < margs.size(); ++i) {
        // An exhausted provider returns the low end of the range, 0, which would turn each
        // remaining input into text. The check on remaining bytes prevents that.
        if (in.remaining_bytes() > 0 && in.ConsumeIntegralInRange<int>(0, 2) == 0) {
            texts.push_back(fuzzedText(in));
            margs[i] = texts.back();
        }
    }
    const int mlhs = in.ConsumeIntegralInRange<int>(0, 2);
    double g = 0.0;
    const std::string mwant = expectedMeasuresRefusal(mlhs, margs, &g);
    // Taken after the texts are created, so they are part of the baseline.
    const int mlive = standinLiveArrays();
    const standin::Outcome measures = standin::call(
        motionmeasuresGateway, mlhs, std::vector<const mxArray*>(margs.begin(), margs.end()));
    const std::string mgot = measures.raised ? measures.message : "";
    if (mgot != mwant || (measures.raised && mgot.empty())) {
        std::fprintf(stderr, "motionmeasures: want \"%s\", got \"%s\"\n", mwant.c_str(),
                     mgot.c_str());
        require(false, "the refusal motionmeasures's checks give");
    }
    // Reaching this with raised false means mwant was "", so g holds the gravity the options asked
    // for.
    if (!measures.raised) {
        checkMeasuresOutput(margs, g, measures.outputs[0]);
    }
    for (mxArray* a : measures.outputs) {
        if (a) {
            standinDestroy(a);
        }
    }
    require(standinLiveArrays() == mlive, "arrays left behind by motionmeasures");
    // Freeing texts and prhs, and not margs, releases each array exactly once, including those
    // that margs no longer points to.
    for (mxArray* a : texts) {
        standinDestroy(a);
    }
    for (mxArray* a : prhs) {
        standinDestroy(a);
    }
    return 0;
}
