// failed = recordtable(listfile, outfile, Name, Value, ...): the spectra
// and measures of a list of records as one table, by the record-set engine
// (core/tables/).
#include <cmath>
#include <string>
#include <vector>

#include "host_api.h"
#include "table_gateway.h"
#include "tables/record_table.h"

using namespace table_gateway;

namespace {

// Passed to the shared helpers as the name of the calling function.
const char* const WHO = "recordtable";

// A vector option's values; a value that is no real double vector becomes
// a NaN, which the engine's check refuses with the option's message.
std::vector<double> values(const mxArray* a)
{
    const std::size_t rows = static_cast<std::size_t>(mxGetM(a));
    const std::size_t columns = static_cast<std::size_t>(mxGetN(a));
    // Only a nonempty, full, real double vector passes, row or column alike; a single-precision or
    // empty value becomes the NaN too.
    if (!mxIsDouble(a) || mxIsComplex(a) || mxIsSparse(a) || rows * columns == 0 ||
        (rows > 1 && columns > 1)) {
        return {std::nan("")};
    }
    const double* x = mxGetPr(a);
    return std::vector<double>(x, x + rows * columns);
}

// NaN fails the first comparison. The upper bound is the largest int, so a value that passes can
// be cast to int.
bool wholeAtLeastOne(double x) { return x >= 1 && x <= 2147483647.0 && x == std::floor(x); }

// The reader warnings the user has turned off (warning ('off', id)).
std::vector<std::string> silencedWarnings()
{
    static const char* const IDS[] = {"readrecord:peak", "readrecord:step", "readrecord:trailing"};
    std::vector<std::string> off;
    for (const char* id : IDS) {
        // Asks the host for warning('query', id), whose answer is a struct with the field state.
        // An id counts as silenced only on a clear "off"; a failed query or an unreadable answer
        // leaves it on.
        mxArray* in[2] = {mxCreateString("query"), mxCreateString(id)};
        mxArray* out[1] = {nullptr};
        if (mexCallMATLAB(1, out, 2, in, "warning") == 0 && out[0] != nullptr) {
            const mxArray* state = mxGetField(out[0], 0, "state");
            std::string text;
            if (state != nullptr && charText(state, text) && text == "off") {
                off.push_back(id);
            }
        }
    }
    return off;
}

// The options, converted, into o; a refusal where one is not of its kind.
// The engine checks the values.
void convertOptions(int nrhs, const mxArray* prhs[], TableOptions& o)
{
    // The first two inputs are the file names: five inputs leave three, an odd number, and are
    // refused.
    if ((nrhs - 2) % 2 != 0) {
        refuseArguments(WHO, "options come in pairs: a name, then its value.");
    }
    for (int k = 2; k < nrhs; k += 2) {
        std::string name;
        if (!charText(prhs[k], name)) {
            refuseArguments(WHO, "option names must be text.");
        }
        // The spelling as typed, for the unknown-option message; the loop below lowers name for
        // matching.
        const std::string given = name;
        for (char& c : name) {
            c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        }
        const mxArray* value = prhs[k + 1];
        if (name == "periods") {
            o.periods = values(value);
        } else if (name == "damping") {
            o.zetas = values(value);
        } else if (name == "percentiles") {
            o.percentiles = values(value);
        } else if (name == "units" || name == "recordunits") {
            std::string text;
            if (!charText(value, text) || text.empty()) {
                // A value that is not text, or is empty, is passed on as this nonempty marker, so
                // that it does not look like an option left out.
                text = "?";
            }
            (name == "units" ? o.units : o.recordUnits) = text;
        } else if (name == "workers") {
            const std::vector<double> w = values(value);
            // A value of the wrong kind arrives as a single NaN, which passes the size test and
            // fails wholeAtLeastOne.
            if (w.size() != 1 || !wholeAtLeastOne(w[0])) {
                refuseArguments(WHO, "Workers must be a whole number, at least 1.");
            }
            o.workers = static_cast<int>(w[0]);
        } else if (name == "shard") {
            const std::vector<double> s = values(value);
            // The size is tested first, so s[1] is read only when it exists. [2 4] gives shard 2
            // of 4; [5 4] is refused because k exceeds n.
            if (s.size() != 2 || !wholeAtLeastOne(s[0]) || !wholeAtLeastOne(s[1]) || s[0] > s[1]) {
                refuseArguments(WHO, "Shard must be [k n], whole numbers with 1 <= k <= n.");
            }
            o.shard = static_cast<int>(s[0]);
            o.shards = static_cast<int>(s[1]);
            o.sharded = true;
        } else {
            refuseArguments(WHO, ("unknown option \"" + given +
                                  "\" (Periods, Damping, Percentiles, Units, RecordUnits, "
                                  "Workers, Shard).")
                                     .c_str());
        }
    }
}

TableSummary table(int nrhs, const mxArray* prhs[], const TableOutput& output)
{
    std::string listfile;
    std::string outfile;
    if (nrhs < 2 || !charText(prhs[0], listfile) || !charText(prhs[1], outfile)) {
        // The code below relies on this call not returning, as it goes on to use both names.
        refuseArguments(WHO, "the list file and the output file must be given as names.");
    }
    TableOptions o;
    convertOptions(nrhs, prhs, o);
    // Checked before the host is queried and before writeTable is given the names, so a bad option
    // ends the call with no table begun.
    checkTableOptions(WHO, &o);
    o.silenced = silencedWarnings();
    return writeTable(WHO, listfile, outfile, o, output);
}

}  // namespace

extern "C" void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[])
{
    // The work is handed over as the function table, which serve is given along with the call's
    // own arguments.
    serve(WHO, nlhs, plhs, nrhs, prhs, table);
}
