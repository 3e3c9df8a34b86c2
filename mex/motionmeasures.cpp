// m = motionmeasures(dt, p), motionmeasures(dt, p1, p2, percentiles), each
// with 'Units', U: PGA, PGV, PGD, CAV, Arias intensity and the significant
// durations of a record, or of a pair over the rotation directions of RotD.
#include <cstdio>
#include <cstring>

#include "host_arrays.h"
#include "measures/ground_motion_measures.h"

namespace {

// The output's fields, in the order of GroundMotionMeasures; the first
// four are a pair's percentiles over the directions.
const int FIELD_COUNT = 7;
const int DIRECTIONAL = 4;
const char* const FIELDS[FIELD_COUNT] = {"PGA", "PGV", "PGD", "CAV", "AI", "D5_75", "D5_95"};

// The percentile of a pair called without a list of them: RotD50.
const double MEDIAN = 50.0;

// A pair's percentiles are taken this many to a core call, each call on the
// stack; more than that (a list no one types) repeats the call per group.
const int GROUP = 32;

const char* const UNITS = "Units must be 'g', 'cm/s^2' (or 'gal'), 'm/s^2' or 'mm/s^2'.";

// The standard gravity, 9.80665 m/s^2, in each unit readrecord names (the
// factors of its conversions, written as it writes them); 0 for any other
// text. "gal" is cm/s^2 in any case.
double gravityIn(const char* unit)
{
    static const struct {
        const char* name;
        double g;
    } TABLE[] = {{"g", 1.0}, {"m/s^2", 9.80665}, {"cm/s^2", 980.665}, {"mm/s^2", 9806.65}};
    for (const auto& u : TABLE) {
        if (std::strcmp(unit, u.name) == 0) {
            return u.g;
        }
    }
    const char* gal = "gal";
    for (int k = 0;; ++k) {
        const char c = unit[k] >= 'A' && unit[k] <= 'Z' ? static_cast<char>(unit[k] + 32) : unit[k];
        if (c != gal[k]) {
            return 0.0;
        }
        if (c == '\0') {
            return 980.665;
        }
    }
}

// A char row's text into buffer (size bytes); false for anything else, or
// for a text too long for it (no name or unit here is near that long).
bool charRow(const mxArray* a, char* buffer, int size)
{
    if (!mxIsChar(a) || (mxGetM(a) > 1) || static_cast<double>(mxGetN(a)) >= size) {
        return false;
    }
    if (mxGetM(a) == 0 || mxGetN(a) == 0) {
        buffer[0] = '\0';
        return true;
    }
    return mxGetString(a, buffer, size) == 0 && std::strlen(buffer) == std::size_t(mxGetN(a));
}

// The option pairs prhs[first..nrhs-1]: the standard gravity in the unit
// they give (g when none does). Raises the host's error, and does not
// return, at the first that fails.
double checkedGravity(int nrhs, const mxArray* prhs[], int first)
{
    if ((nrhs - first) % 2 != 0) {
        mexErrMsgTxt("Options come in pairs: 'Units', U.");
    }
    double g = 1.0;
    for (int k = first; k < nrhs; k += 2) {
        char name[64];
        if (!mxIsChar(prhs[k])) {
            mexErrMsgTxt("An option name must be text: the only option is 'Units'.");
        }
        char lowered[64];
        const bool text = charRow(prhs[k], name, sizeof name);
        for (int c = 0; text; ++c) {
            lowered[c] =
                name[c] >= 'A' && name[c] <= 'Z' ? static_cast<char>(name[c] + 32) : name[c];
            if (name[c] == '\0') {
                break;
            }
        }
        if (!text || std::strcmp(lowered, "units") != 0) {
            char message[160];
            if (text) {
                std::snprintf(message, sizeof message,
                              "Unknown option '%s': the only option is 'Units'.", name);
            } else {
                std::snprintf(message, sizeof message,
                              "Unknown option: the only option is 'Units'.");
            }
            mexErrMsgTxt(message);
        }
        char unit[64];
        g = charRow(prhs[k + 1], unit, sizeof unit) ? gravityIn(unit) : 0.0;
        if (g == 0.0) {
            mexErrMsgTxt(UNITS);
        }
    }
    return g;
}

mxArray* row(const double* values, int n, int stride)
{
    mxArray* a = mxCreateDoubleMatrix(1, n, mxREAL);
    double* out = mxGetPr(a);
    for (int k = 0; k < n; ++k) {
        out[k] = values[k * stride];
    }
    return a;
}

// The fields of one GroundMotionMeasures, in the order of FIELDS.
void fieldsOf(const GroundMotionMeasures& m, double* f)
{
    f[0] = m.pga;
    f[1] = m.pgv;
    f[2] = m.pgd;
    f[3] = m.cav;
    f[4] = m.arias;
    f[5] = m.d5_75;
    f[6] = m.d5_95;
}

}  // namespace

extern "C" void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[])
{
    if (nrhs < 2) {
        mexErrMsgTxt("Two or more inputs required.");
    }
    if (nlhs > 1) {
        mexErrMsgTxt("One output required.");
    }
    if (!isRealScalar(prhs[0])) {
        mexErrMsgTxt(NOT_A_SCALAR);
    }
    const double dt = mxGetScalar(prhs[0]);
    // False for NaN.
    if (!(dt > 0.0 && dt <= 1.7976931348623157e308)) {
        mexErrMsgTxt("First input argument must be a positive finite step.");
    }
    const int n = checkedVectorLength(prhs[1], 1);
    // The positional inputs end at the first char array: the options.
    const bool pair = nrhs > 2 && !mxIsChar(prhs[2]);
    const bool listed = pair && nrhs > 3 && !mxIsChar(prhs[3]);
    int nq = 1;
    const double* percentiles = &MEDIAN;
    if (pair) {
        if (checkedVectorLength(prhs[2], 2) != n) {
            mexErrMsgTxt("Second and third input arguments must have the same length.");
        }
    }
    if (listed) {
        nq = checkedVectorLength(prhs[3], 3);
        percentiles = mxGetPr(prhs[3]);
        for (int q = 0; q < nq; ++q) {
            // False for NaN.
            if (!(percentiles[q] >= 0.0 && percentiles[q] <= 100.0)) {
                mexErrMsgTxt("Fourth input argument must hold percentiles from 0 to 100.");
            }
        }
    }
    const double g = checkedGravity(nrhs, prhs, pair ? (listed ? 4 : 3) : 2);
    const double* p1 = mxGetPr(prhs[1]);

    plhs[0] = mxCreateStructMatrix(1, 1, FIELD_COUNT, const_cast<const char**>(FIELDS));
    double f[FIELD_COUNT];
    if (!pair) {
        GroundMotionMeasures m;
        groundMotionMeasures(dt, p1, n, g, &m);
        fieldsOf(m, f);
        for (int k = 0; k < FIELD_COUNT; ++k) {
            mxSetField(plhs[0], 0, FIELDS[k], row(f + k, 1, 1));
        }
        return;
    }
    // A pair: the directional measures 1-by-nq, one per percentile in the
    // order given; the others, the same for every percentile, once.
    const double* p2 = mxGetPr(prhs[2]);
    double* directional[DIRECTIONAL];
    for (int k = 0; k < DIRECTIONAL; ++k) {
        mxArray* values = mxCreateDoubleMatrix(1, nq, mxREAL);
        directional[k] = mxGetPr(values);
        mxSetField(plhs[0], 0, FIELDS[k], values);
    }
    GroundMotionMeasures m[GROUP];
    for (int first = 0; first == 0 || first < nq; first += GROUP) {
        const int count = nq - first < GROUP ? nq - first : GROUP;
        // With no percentile the call still gives the others, from the median's.
        const double* asked = count > 0 ? percentiles + first : &MEDIAN;
        pairMotionMeasures(dt, p1, p2, n, g, asked, count > 0 ? count : 1, m);
        for (int q = 0; q < count; ++q) {
            fieldsOf(m[q], f);
            for (int k = 0; k < DIRECTIONAL; ++k) {
                directional[k][first + q] = f[k];
            }
        }
    }
    fieldsOf(m[0], f);
    for (int k = DIRECTIONAL; k < FIELD_COUNT; ++k) {
        mxSetField(plhs[0], 0, FIELDS[k], row(f + k, 1, 1));
    }
}
