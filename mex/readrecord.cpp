// [p, dt, info] = readrecord(file, dt, 'Channel', k, 'Units', u): a record
// file of any format the core's registry knows (core/records/).
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "host_api.h"
#include "records/read_record.h"

namespace {

// What a call leaves for the host once every object of the work is gone:
// the host's error, and the warnings that come before it.
struct Pending {
    // Warnings past the eighth are dropped by keepWarnings. The texts sit in plain arrays rather
    // than strings, so nothing in here needs a destructor when the host unwinds the call.
    static const int MAX_WARNINGS = 8;
    char errorId[64];
    char error[2048];
    bool failed;
    int warnings;
    char warningId[MAX_WARNINGS][64];
    char warning[MAX_WARNINGS][1024];
};
// Static storage, so its contents outlast a call: mexFunction resets failed and warnings before
// each run. The text arrays need no clearing, as they are read only where those two say so.
Pending pending;

// Cuts text to size - 1 bytes and always ends it with a NUL: a 70-character id keeps 63 in a
// 64-byte array. size must be at least 1, since size - 1 is unsigned.
void copyText(char* out, std::size_t size, const std::string& text)
{
    const std::size_t n = text.size() < size - 1 ? text.size() : size - 1;
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
}

// Only records the refusal and returns, so the caller has to leave by itself. An empty id makes
// raise use the host's call without an identifier.
void refuse(const char* id, const std::string& text)
{
    pending.failed = true;
    copyText(pending.errorId, sizeof pending.errorId, id);
    copyText(pending.error, sizeof pending.error, text);
}

void keepWarnings(const std::vector<RecordWarning>& warnings)
{
    for (const RecordWarning& w : warnings) {
        if (pending.warnings < Pending::MAX_WARNINGS) {
            copyText(pending.warningId[pending.warnings], sizeof pending.warningId[0], w.id);
            copyText(pending.warning[pending.warnings], sizeof pending.warning[0], w.text);
            ++pending.warnings;
        }
    }
}

// A char row's text; false for anything else.
bool charRow(const mxArray* a, std::string& text)
{
    if (!mxIsChar(a)) {
        return false;
    }
    // Multiplied as doubles because the product of two int counts can pass the range of int.
    const double count = static_cast<double>(mxGetM(a)) * static_cast<double>(mxGetN(a));
    // One byte more than the characters, for the terminating NUL; the zero fill makes an empty
    // array read as empty text.
    std::vector<char> buffer(static_cast<std::size_t>(count) + 1, '\0');
    mxGetString(a, buffer.data(), static_cast<mwSize>(buffer.size()));
    text.assign(buffer.data(), static_cast<std::size_t>(count));
    // The text ends at its first NUL: the characters a, b, NUL, c give "ab".
    const std::size_t nul = text.find('\0');
    if (nul != std::string::npos) {
        text.resize(nul);
    }
    return true;
}

// Single and integer classes pass too, so int32(2) is as good a channel as 2; mxGetScalar turns
// either into a double.
bool realScalar(const mxArray* a)
{
    return mxIsNumeric(a) && !mxIsComplex(a) && mxGetM(a) == 1 && mxGetN(a) == 1;
}

mxArray* stringArray(const std::string& s) { return mxCreateString(s.c_str()); }

// row chooses 1-by-n over n-by-1. Each cell takes ownership of its string.
mxArray* cellColumn(const std::vector<std::string>& lines, bool row)
{
    const mwSize n = static_cast<mwSize>(lines.size());
    mxArray* c = row ? mxCreateCellMatrix(1, n) : mxCreateCellMatrix(n, 1);
    for (std::size_t k = 0; k < lines.size(); ++k) {
        mxSetCell(c, static_cast<mwIndex>(k), stringArray(lines[k]));
    }
    return c;
}

mxArray* number(double x)
{
    mxArray* a = mxCreateDoubleMatrix(1, 1, mxREAL);
    *mxGetPr(a) = x;
    return a;
}

mxArray* row(const std::vector<double>& v)
{
    mxArray* a = mxCreateDoubleMatrix(1, static_cast<mwSize>(v.size()), mxREAL);
    // An empty vector gives a 1-by-0 array; its data pointer may be null, so the copy is skipped.
    if (!v.empty()) {
        std::memcpy(mxGetPr(a), v.data(), v.size() * sizeof(double));
    }
    return a;
}

mxArray* infoStruct(const RecordInfo& info)
{
    static const char* NAMES[] = {"format",   "units",      "npts",    "dt",
                                  "channel",  "component",  "station", "start",
                                  "channels", "horizontal", "peak",    "header"};
    // The 12 is the length of NAMES, and mxSetField needs the field to exist: a new field takes a
    // name above, a higher count here and a line below.
    mxArray* s = mxCreateStructMatrix(1, 1, 12, NAMES);
    mxSetField(s, 0, "format", stringArray(info.format));
    mxSetField(s, 0, "units", stringArray(info.units));
    mxSetField(s, 0, "npts", number(info.npts));
    mxSetField(s, 0, "dt", number(info.dt));
    mxSetField(s, 0, "channel", number(info.channel));
    mxSetField(s, 0, "component", stringArray(info.component));
    mxSetField(s, 0, "station", stringArray(info.station));
    mxSetField(s, 0, "start", stringArray(info.start));
    mxSetField(s, 0, "channels", cellColumn(info.channels, true));
    mxSetField(s, 0, "horizontal", row(info.horizontal));
    mxSetField(s, 0, "peak", number(info.peak));
    mxSetField(s, 0, "header", cellColumn(info.header, false));
    return s;
}

// The checks of the inputs, as the options' messages give them; false
// (with the refusal pending) where one fails.
bool options(int nrhs, const mxArray* prhs[], std::string& file, RecordOptions& o)
{
    // The count is tested first, so prhs[0] is not read when there is no input. charRow takes a
    // char array of any shape, hence the separate test for one row.
    if (nrhs < 1 || !charRow(prhs[0], file) || file.empty() || mxGetM(prhs[0]) != 1) {
        refuse("", RECORD_FIRST_ARGUMENT);
        return false;
    }
    // k is the position of the first option name: 1, or 2 when a step comes second. With (file,
    // 0.01, 'Units', 'g'), k is 2 and two inputs remain, one pair; without the 'g' one remains and
    // the call is refused.
    int k = 1;
    if (nrhs > 1 && !mxIsChar(prhs[1])) {
        // Anything but a real scalar becomes 0, which the range test below refuses with the same
        // message.
        const double step = realScalar(prhs[1]) ? mxGetScalar(prhs[1]) : 0;
        // Finite and positive (NaN fails both tests).
        if (!(step > 0 && step <= 1.7976931348623157e308)) {
            refuse("", RECORD_STEP);
            return false;
        }
        o.step = step;
        k = 2;
    }
    if ((nrhs - k) % 2 != 0) {
        refuse("", RECORD_PAIRS);
        return false;
    }
    for (; k < nrhs; k += 2) {
        std::string name;
        if (!charRow(prhs[k], name)) {
            refuse("", RECORD_OPTION_NAME);
            return false;
        }
        // Matching ignores ASCII case; name keeps the user's spelling for the unknown-option
        // message.
        std::string lowered = name;
        for (char& c : lowered) {
            c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        }
        const mxArray* value = prhs[k + 1];
        std::string text;
        if (lowered == "channel") {
            if (mxIsChar(value) && mxGetM(value) == 1 && charRow(value, text) && !text.empty()) {
                // Label and index exclude each other: setting one clears the other, so the last
                // Channel given wins.
                o.channelLabel = recordTrim(text);
                o.channelIndex = 0;
            } else if (realScalar(value) && mxGetScalar(value) >= 1 &&
                       mxGetScalar(value) == std::floor(mxGetScalar(value))) {
                const double x = mxGetScalar(value);
                // Capped before the cast, since converting a double beyond int's range is
                // undefined: 3e9 becomes 2147483647, and so does Inf, which passes the
                // whole-number test.
                o.channelIndex = x > 2147483647.0 ? 2147483647 : static_cast<int>(x);
                o.channelLabel.clear();
            } else {
                refuse("", RECORD_CHANNEL);
                return false;
            }
        } else if (lowered == "units") {
            const std::string unit = charRow(value, text) ? recordUnitOption(text) : std::string();
            if (unit.empty()) {
                refuse("", RECORD_UNITS);
                return false;
            }
            o.units = unit;
        } else {
            refuse("", recordUnknownOption(name));
            return false;
        }
    }
    return true;
}

// Does all the work that owns C++ objects and reports failure only through pending, so its strings
// and vectors are destroyed on return, before mexFunction calls anything that may not come back.
void run(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[])
{
    std::string file;
    RecordOptions o;
    if (!options(nrhs, prhs, file, o)) {
        return;
    }
    // Handed to readRecord so that the warnings survive when it throws and there is no result;
    // after a successful read they are taken from the result instead.
    std::vector<RecordWarning> warnings;
    try {
        RecordRead r = readRecord(file, o, &warnings);
        keepWarnings(r.warnings);
        plhs[0] = row(r.p);
        // The host array now holds the samples; assigning an empty vector releases this copy's
        // memory before the other outputs are built, which clear() would not do.
        r.p = std::vector<double>();
        if (nlhs > 1) {
            plhs[1] = number(r.dt);
        }
        if (nlhs > 2) {
            plhs[2] = infoStruct(r.info);
        }
    } catch (const RecordError& e) {
        keepWarnings(warnings);
        refuse(e.id.c_str(), e.text());
    } catch (const std::bad_alloc&) {
        refuse("readrecord:malformed", "readrecord: " + file + ": out of memory reading it.");
    }
}

// Octave puts the function's name in front of a plug-in's error and warning
// messages: there they go without their own.
const char* hostText(const char* text)
{
#if !defined(OSC_OWN_HOST_DECLARATIONS)
    const char* const prefix = "readrecord: ";
    if (std::strncmp(text, prefix, std::strlen(prefix)) == 0) {
        // Steps past the prefix inside the same buffer: the result points into text and lives only
        // as long as it.
        text += std::strlen(prefix);
    }
#endif
    return text;
}

// The host's error.
void raise(const char* id, const char* message)
{
    const char* text = hostText(message);
    if (id[0] != '\0') {
        // The text goes through "%s" because it can contain a file name, where a percent sign
        // would otherwise be read as a format directive. The call does not return, so the line
        // after the test serves only an empty id.
        mexErrMsgIdAndTxt(id, "%s", text);
    }
    mexErrMsgTxt(text);
}

}  // namespace

extern "C" void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[])
{
    if (nlhs > 3) {
        mexErrMsgTxt("function called with too many outputs");
    }
    pending.failed = false;
    pending.warnings = 0;
    run(nlhs, plhs, nrhs, prhs);
    // Every object of the work is gone here: the host may unwind the call
    // from a warning made an error, or from the error, without skipping any.
    for (int k = 0; k < pending.warnings; ++k) {
        mexWarnMsgIdAndTxt(pending.warningId[k], "%s", hostText(pending.warning[k]));
    }
    if (pending.failed) {
        raise(pending.errorId, pending.error);
    }
}
