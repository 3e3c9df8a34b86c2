/*
 * Turns a record's text into one channel of samples with its step, unit and description. The text
 * is matched to a known format or read as plain columns, one channel is chosen, its step and peak
 * are checked against what the header states, and only then are the samples converted to the unit
 * asked for. Warnings gather in the RecordText along the way and move to the result at the end; a
 * refusal is thrown, with the earlier warnings copied out for the caller.
 */
#include "read_record.h"

#include <cmath>

#include "fields.h"
#include "registry.h"

const char* const RECORD_FIRST_ARGUMENT = "readrecord: the first argument must be a file name.";
const char* const RECORD_STEP = "readrecord: the step must be a positive number.";
const char* const RECORD_PAIRS = "readrecord: options come in pairs: 'Channel', k or 'Units', u.";
const char* const RECORD_OPTION_NAME = "readrecord: an option name must be 'Channel' or 'Units'.";
const char* const RECORD_CHANNEL =
    "readrecord: the channel must be a position (1, 2, ...) or a label such as '360'.";
const char* const RECORD_UNITS =
    "readrecord: the units must be one of 'g', 'cm/s^2', 'mm/s^2', 'm/s^2'.";
// Reaches the caller through rec.fail in convert, so it has no "readrecord:" prefix of its own,
// unlike the texts above.
const char* const RECORD_NO_UNIT = "the file does not say its unit, so it cannot be converted";

std::string recordUnknownOption(const std::string& name)
{
    return "readrecord: unknown option '" + excerpt(name) +
           "'; the options are 'Channel' and 'Units'.";
}

std::string recordTrim(const std::string& text) { return trim(text); }

// Only "gal" is taken in any case: "Gal" gives "cm/s^2", but "G" gives "". As an empty units
// option means no conversion, a caller has to test for "" before passing the result on.
std::string recordUnitOption(const std::string& text)
{
    const std::string t = trim(text);
    if (lower(t) == "gal") {
        return "cm/s^2";
    }
    if (t == "g" || t == "cm/s^2" || t == "mm/s^2" || t == "m/s^2") {
        return t;
    }
    return std::string();
}

namespace {

// Labels NS2 and EW2 give "1 'NS2', 2 'EW2'": the positions shown are the ones channelIndex takes.
std::string channelList(const std::vector<std::string>& labels)
{
    std::vector<std::string> items;
    for (std::size_t i = 0; i < labels.size(); ++i) {
        items.push_back(format("%zu '%s'", i + 1, labels[i].c_str()));
    }
    return join(items, ", ");
}

// Returns a position from 0. An index takes precedence over a label, and a record of several
// channels is refused when neither is given, rather than read at its first channel.
std::size_t chooseChannel(const RecordText& rec, const std::vector<std::string>& labels,
                          const RecordOptions& o)
{
    const std::size_t nch = labels.size();
    const std::string list = channelList(labels);
    if (o.channelIndex > 0) {
        if (static_cast<std::size_t>(o.channelIndex) > nch) {
            failWhole(
                "readrecord:channel",
                format("readrecord: %s holds %zu acceleration channel%s (%s), no channel %d.",
                       rec.file.c_str(), nch, nch == 1 ? "" : "s", list.c_str(), o.channelIndex));
        }
        return static_cast<std::size_t>(o.channelIndex) - 1;
    }
    if (!o.channelLabel.empty()) {
        const std::string want = lower(o.channelLabel);
        // Where two channels share a label, the first is taken; the later one can be reached only
        // by its position.
        for (std::size_t k = 0; k < nch; ++k) {
            if (lower(labels[k]) == want) {
                return k;
            }
        }
        failWhole("readrecord:channel",
                  format("readrecord: %s holds no channel '%s'; its acceleration channels: %s.",
                         rec.file.c_str(), excerpt(o.channelLabel).c_str(), list.c_str()));
    }
    if (nch > 1) {
        failWhole("readrecord:channel", format("readrecord: %s holds %zu acceleration channels "
                                               "(%s); choose one with readrecord (file, "
                                               "'Channel', k) or by its label.",
                                               rec.file.c_str(), nch, list.c_str()));
    }
    return 0;
}

bool isVertical(const std::string& label)
{
    // The last alternative takes three-character codes ending in Z, such as HNZ; ud[12] takes the
    // UD1 and UD2 that readKnet assigns. A label such as 360 matches nothing and so counts as
    // horizontal.
    static const std::regex vertical =
        pattern("^(up|down|u|d|ud|u-d|z|v|vert|vertical|ud[12])$|^[A-Z][A-Z0-9]Z$", true);
    return matches(label, vertical);
}

// The index of the largest magnitude (the first of equals).
std::size_t peakIndex(const std::vector<double>& p)
{
    std::size_t k = 0;
    // Starting below zero lets an all-zero record give index 0. A NaN sample never compares
    // greater, so it is passed over. An empty vector also gives 0, so callers check the size
    // before using the index.
    double m = -1;
    for (std::size_t j = 0; j < p.size(); ++j) {
        const double a = std::fabs(p[j]);
        if (a > m) {
            m = a;
            k = j;
        }
    }
    return k;
}

// The step, checked against the header's record length for the count read:
// n steps or n - 1 steps, to within a step. Where it disagrees, the
// header's time of the peak may settle which is right.
double settleStep(const RecordText& rec, const Channel& c)
{
    const double dt = c.dt;
    const double n = static_cast<double>(c.p.size());
    if (std::isnan(c.len) || c.p.size() < 2) {
        return dt;
    }
    const double tol = halfUnit(c.lenText);
    // Both counts are accepted because a length may cover the samples or the intervals between
    // them: 1000 samples at 0.01 s fit 10 s and 9.99 s alike.
    const auto fits = [&](double s) {
        return std::min(std::fabs(c.len - n * s), std::fabs(c.len - (n - 1) * s)) <= s + tol;
    };
    if (fits(dt)) {
        return dt;
    }
    // The step the stated length implies, cut to six significant digits to shed division noise: 20
    // s over 1000 samples gives 0.02.
    const double alt = looseNumber(format("%.6g", c.len / n));
    if (!std::isnan(c.peakTime)) {
        const double k = static_cast<double>(peakIndex(c.p));
        const double tolT = halfUnit(c.peakTimeText);
        const auto atPeak = [&](double s) { return std::fabs(k * s - c.peakTime) <= s + tolT; };
        // A step wins only if it alone puts the peak at its stated time. With steps 0.01 and 0.02,
        // a peak at index 300 stated at 6 s fits only 0.02. A peak near the start may fit both,
        // which settles nothing and ends in the refusal below.
        if (atPeak(alt) && !atPeak(dt)) {
            rec.warn(
                "readrecord:step",
                format("readrecord: %s: the header's step %.10g s disagrees with its record length "
                       "%s s for %.0f "
                       "samples; the peak at %s s settles it: read at %.10g s.",
                       rec.file.c_str(), dt, c.lenText.c_str(), n, c.peakTimeText.c_str(), alt));
            return alt;
        }
        if (atPeak(dt) && !atPeak(alt)) {
            rec.warn("readrecord:step",
                     format("readrecord: %s: the header's record length %s s disagrees with %.0f "
                            "samples at its step "
                            "%.10g s; the peak at %s s settles the step.",
                            rec.file.c_str(), c.lenText.c_str(), n, dt, c.peakTimeText.c_str()));
            return dt;
        }
    }
    rec.fail(
        c.line,
        format(
            "the header's step %.10g s and record length %s s call for about %.0f samples, but the "
            "data hold %.0f",
            dt, c.lenText.c_str(), std::round(c.len / dt), n));
}

// The peak read against the header's stated peak, to its printed digits.
void checkPeak(const RecordText& rec, const Channel& c)
{
    if (std::isnan(c.peak) || c.p.empty()) {
        return;
    }
    const std::size_t k = peakIndex(c.p);
    const double m = std::fabs(c.p[k]);
    const double tol = halfUnit(c.peakText);
    // Signs are ignored, as a header may state the peak as a magnitude. The factor just above 1
    // keeps a difference of exactly the tolerance from warning through rounding.
    if (std::fabs(m - std::fabs(c.peak)) > tol * (1 + 1e-9)) {
        rec.warn("readrecord:peak",
                 format("readrecord: %s: the peak read, %.10g at sample %zu, differs from the "
                        "header's stated peak %s.",
                        rec.file.c_str(), c.p[k], k + 1, c.peakText.c_str()));
    }
}

// Each unit's value in the smaller ones, as written: a conversion is one
// multiplication or one division by one of these.
void convert(const RecordText& rec, std::vector<double>& p, double& peak, const std::string& from,
             const std::string& to)
{
    if (from == "counts") {
        rec.fail(
            0,
            "the record is in counts (raw, unconverted data): it has no physical unit to convert");
    }
    if (from.empty()) {
        rec.fail(0, RECORD_NO_UNIT);
    }
    // Ordered from the largest unit to the smallest, in step with the rows and columns of BIG.
    // Both from and to must match one of these names exactly.
    static const char* const NAMES[] = {"g", "m/s^2", "cm/s^2", "mm/s^2"};
    static const double BIG[4][4] = {
        {1, 9.80665, 980.665, 9806.65}, {0, 1, 100, 1000}, {0, 0, 1, 10}, {0, 0, 0, 1}};
    int a = -1;
    int b = -1;
    for (int k = 0; k < 4; ++k) {
        a = from == NAMES[k] ? k : a;
        b = to == NAMES[k] ? k : b;
    }
    // From g to cm/s^2, a is 0 and b is 2, so samples are multiplied by 980.665; the way back
    // divides by that same number, since its reciprocal would add a rounding. Equal units leave
    // the samples untouched.
    if (a < b) {
        const double f = BIG[a][b];
        for (double& x : p) {
            x = x * f;
        }
        peak = peak * f;
    } else if (a > b) {
        const double f = BIG[b][a];
        for (double& x : p) {
            x = x / f;
        }
        peak = peak / f;
    }
}

}  // namespace

RecordRead readRecord(const std::string& file, const RecordOptions& options,
                      std::vector<RecordWarning>* warnings)
{
    // Loading happens before the try block below, so a failure there leaves *warnings as it was.
    return readRecordText(loadRecordText(file), options, warnings);
}

RecordRead readRecordText(RecordText rec, const RecordOptions& options,
                          std::vector<RecordWarning>* warnings)
{
    // The text's buffers go to the next read, whether this one ends in a
    // record or a refusal.
    struct Recycle {
        RecordText& rec;
        ~Recycle() { recycleRecordText(rec); }
    } recycle{rec};
    // The guard stands outside the try, so the handler copies rec.warnings before the buffers are
    // given up.
    try {
        const RecordFormat* kind = recogniseRecord(rec);
        // A step is accepted only for plain columns, where no recognised format supplies one.
        if (options.step > 0 && kind) {
            rec.fail(0, format("%s gives its own step; call readrecord (file)", kind->description));
        }
        RecordSet r = kind ? kind->read(rec) : readColumns(rec, options.step);
        std::vector<std::string> labels;
        for (const Channel& c : r.chans) {
            labels.push_back(c.label);
        }
        const std::size_t k = chooseChannel(rec, labels, options);
        Channel& c = r.chans[k];
        RecordRead out;
        out.dt = settleStep(rec, c);
        // Has to come before convert: the stated peak and its printed digits are in the file's own
        // unit.
        checkPeak(rec, c);
        double peak = c.peak;
        // The file's own unit takes precedence over the assumed one. If both are empty, the read
        // still succeeds unless a conversion is asked for.
        std::string unit = r.units.empty() ? options.unstatedUnits : r.units;
        if (!options.units.empty()) {
            convert(rec, c.p, peak, unit, options.units);
            unit = options.units;
        }
        out.p = std::move(c.p);
        RecordInfo& info = out.info;
        info.format = r.format;
        info.units = unit;
        info.npts = static_cast<double>(out.p.size());
        info.dt = out.dt;
        info.channel = static_cast<double>(k + 1);
        info.component = c.label;
        info.station = r.station;
        info.start = c.start;
        info.channels = labels;
        // Covers the whole record, not just the chosen channel, with positions from 1 as in
        // info.channel.
        for (std::size_t j = 0; j < labels.size(); ++j) {
            if (!isVertical(labels[j])) {
                info.horizontal.push_back(static_cast<double>(j + 1));
            }
        }
        info.peak = peak;
        info.header = std::move(c.header);
        out.warnings = std::move(rec.warnings);
        return out;
    } catch (const RecordError&) {
        if (warnings) {
            *warnings = rec.warnings;
        }
        throw;
    }
}
