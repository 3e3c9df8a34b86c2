// COSMOS V0/V1/V2: channels one after another, each a text header, an
// integer and a real header in the formats their lines state, comments, and
// data blocks whose lines state count, unit and format.
#include <cmath>

#include "fields.h"
#include "formats.h"

namespace {

// Turns the text of a COSMOS file into a RecordSet by moving a line number i down it once, channel
// after channel. readCosmos takes the text header, has cosmosHeader read the integer and then the
// real header, takes the comments, and reads data blocks until a line is no data line.
// cosmosHeader advances i past what it read, so the calls must stay in the order of the file. Only
// acceleration blocks become channels; the others are stepped over. A header value of -999 stands
// for one not given.
struct HeaderValues {
    std::vector<double> v;
    std::vector<std::string> text;
};

// Expects the header's opening line at i and leaves i on the first line after its values. Both
// vectors returned hold at least 100 entries, so callers index them without a check.
HeaderValues cosmosHeader(const RecordText& rec, int& i, const char* what, bool integers)
{
    const std::string line = rec.line(i);
    // Each block's line pattern, built once.
    static const auto patternOf = [](const char* block) {
        const std::string re =
            std::string("^\\s*(\\d+)\\s+") + block +
            "-header values follow "
            "on\\s+(\\d+)\\s+lines,\\s*Format\\s*=\\s*\\(\\s*(\\d+)\\s*[IFEG](\\d+)";
        return pattern(re.c_str(), true);
    };
    static const std::regex integerLine = patternOf("Integer");
    static const std::regex realLine = patternOf("Real");
    std::vector<std::string> t;
    // On a match t holds the count of values, the lines they fill, the values a line and the width
    // of one value. The code below indexes t, so it relies on rec.fail not returning.
    if (!find(line, integers ? integerLine : realLine, t)) {
        rec.fail(
            i, format("expected the line '100 %s-header values follow on ... lines, Format= (...)'",
                      what));
    }
    const long long n = static_cast<long long>(strictNumber(t[0]));
    const long long per = static_cast<long long>(strictNumber(t[2]));
    // The lines needed are the values divided by the values a line, rounded up: 100 values at 8 a
    // line take (100 + 7) / 8 = 13 lines. per is tested first because it is the divisor.
    if (per <= 0 || (n + per - 1) / per != static_cast<long long>(strictNumber(t[1]))) {
        rec.fail(i,
                 format("%lld values at %lld a line do not take %s lines", n, per, t[1].c_str()));
    }
    HeaderValues h;
    h.v = fixedValues(rec, i + 1, n, per, static_cast<long long>(strictNumber(t[3])), integers,
                      lower(what) + "-header values", &h.text);
    // A short header is filled up with the mark for a missing value, so that a fixed position such
    // as real value 65 can be asked for and reads as not given.
    if (h.v.size() < 100) {
        h.v.resize(100, -999);
        h.text.resize(100, " ");
    }
    i = i + 1 + static_cast<int>((n + per - 1) / per);
    return h;
}

// k counts from 1, so real value 34 is v[33]. A missing value comes back as NaN.
double real(const HeaderValues& reals, int k)
{
    const double x = reals.v[static_cast<std::size_t>(k - 1)];
    return x == -999 ? std::nan("") : x;
}

// Gives the value as text, without turning -999 into anything else; readCosmos therefore tests
// real(reals, 64) before it passes the peak's text on.
std::string realText(const HeaderValues& reals, int k)
{
    return trim(reals.text[static_cast<std::size_t>(k - 1)]);
}

std::string cosmosLabel(const std::vector<std::string>& text,
                        const std::vector<std::string>& comments)
{
    static const std::regex chan = pattern("^Sta Chan\\s*\\S*:\\s*([^\\s(]+)");
    std::string label;
    for (const std::string& line : text) {
        std::vector<std::string> g;
        if (find(line, chan, g)) {
            label = g[0];
            break;
        }
    }
    const std::string l = lower(label);
    // The first 'Sta Chan' line decides unless its label is empty, 'other' or '?'. Then the second
    // dotted part after <SCNL> in the comments is taken: 'A.HNE.B' gives 'HNE'. Without such a
    // comment the label stays as it was.
    if (label.empty() || l == "other" || l == "?") {
        static const std::regex scnl = pattern("<SCNL>\\s*[^.\\s]+\\.([^.\\s]+)");
        std::vector<std::string> g;
        if (find(join(comments, "\n"), scnl, g)) {
            label = g[0];
        }
    }
    return label;
}

// The code is compared as text, so '04' is known and '4' is not. The words of the data line count
// only when the code is absent or none of these three.
std::string cosmosUnits(const std::string& code, const std::string& words)
{
    if (code == "02") {
        return "g";
    }
    if (code == "04") {
        return "cm/s^2";
    }
    if (code == "50") {
        return "counts";
    }
    return unitName(words);
}

}  // namespace

RecordSet readCosmos(const RecordText& rec)
{
    RecordSet r;
    r.format = "cosmos";
    int i = 1;
    static const std::regex textLines = pattern("with\\s+(\\d+)\\s+text lines", true);
    static const std::regex commentLine = pattern("^\\s*(\\d+)\\s+Comment line");
    // Groups in order: count, quantity, unit in words, unit code, values a line, format letter,
    // width. From '13400 acceleration pts, units=cm/sec2 (04), Format=(8f9.6)' come 13400,
    // acceleration, cm/sec2, 04, 8, f and 9.
    static const std::regex dataLine = pattern(
        "^\\s*(\\d+)\\s+(.*?)\\s+pts,.*?units\\s*=\\s*([^,(]*?)\\s*(?:\\((\\d+)\\))?"
        "\\s*,?\\s*Format\\s*=\\s*\\(\\s*(\\d*)\\s*([EFIG])(\\d+)",
        true);
    static const std::regex acc = pattern("acc", true);
    static const std::regex endOfData = pattern("^\\s*(/&|end.of.data)", true);
    static const std::regex code = pattern("Code:\\s*(\\S+)");
    while (true) {
        i = nextNonBlank(rec, i);
        if (i > rec.n) {
            break;
        }
        const int first = i;
        double nText = headerNumber(rec.line(i), textLines);
        if (std::isnan(nText)) {
            nText = 13;
        }
        // The line stating the count is itself one of the text lines, so the range starts at i.
        // With 13 lines it ends at i + 12.
        const std::vector<std::string> text = rec.lines(i, i + static_cast<int>(nText) - 1);
        i += static_cast<int>(nText);
        const HeaderValues ints = cosmosHeader(rec, i, "Integer", true);
        const HeaderValues reals = cosmosHeader(rec, i, "Real", false);
        const double nc = headerNumber(rec.line(i), commentLine);
        if (std::isnan(nc)) {
            rec.fail(i, "expected the line giving the count of comment lines");
        }
        const std::vector<std::string> comments = rec.lines(i + 1, i + static_cast<int>(nc));
        i = i + 1 + static_cast<int>(nc);
        const std::string label = cosmosLabel(text, comments);
        int nBlocks = 0;
        while (true) {
            std::vector<std::string> t;
            // The first line that is no data line ends the channel, but a channel must have at
            // least one block before that.
            if (!find(rec.line(i), dataLine, t)) {
                if (nBlocks == 0) {
                    rec.fail(
                        i,
                        format(
                            "expected the data line ('13400 acceleration pts, ... "
                            "Format=(8f9.6)'), found %s",
                            rec.quoted(rec.starts[static_cast<std::size_t>(std::min(i, rec.n) - 1)],
                                       60)
                                .c_str()));
                }
                break;
            }
            ++nBlocks;
            const long long n = static_cast<long long>(strictNumber(t[0]));
            long long per = 1;
            if (!t[4].empty()) {
                per = std::max(1LL, static_cast<long long>(strictNumber(t[4])));
            }
            const bool integers = t[5] == "I" || t[5] == "i";
            const std::string what = lower(t[1]) + " values";
            // Blocks of other quantities are skipped, yet i still moves past them below, so a
            // later acceleration block is found.
            if (!matches(t[1], acc)) {
                skipBlock(rec, i + 1, n, per, what);
            } else {
                if (n <= 0) {
                    rec.fail(i, "the data line declares no samples");
                }
                Channel c;
                c.p = fixedValues(rec, i + 1, n, per, static_cast<long long>(strictNumber(t[6])),
                                  integers, what);
                const std::string u = cosmosUnits(t[3], t[2]);
                // The first acceleration channel sets the unit of the whole set. Later ones must
                // give the same unit, as the set has just one for all its channels.
                if (r.units.empty()) {
                    r.units = u;
                } else if (r.units != u) {
                    rec.fail(i, format("the channels' units differ (%s, then %s)", r.units.c_str(),
                                       u.c_str()));
                }
                c.label = label;
                c.dt = real(reals, 34);
                c.line = i;
                c.len = real(reals, 35);
                c.lenText = realText(reals, 35);
                if (!std::isnan(real(reals, 64))) {
                    withPeak(c, realText(reals, 64), realText(reals, 65));
                    // The peak may be given without its time. withPeak was handed the text of the
                    // missing mark, so the time is set to NaN afterwards; this must follow the
                    // call.
                    if (std::isnan(real(reals, 65))) {
                        c.peakTime = std::nan("");
                    }
                }
                // Integer values 40, 42, 43, 44 and 45, counted from 1; value 41 is passed over.
                // The start is set only if all five and the seconds, real value 30, are given.
                const double tm[5] = {ints.v[39], ints.v[41], ints.v[42], ints.v[43], ints.v[44]};
                bool known = true;
                for (const double x : tm) {
                    known = known && x != -999;
                }
                if (known && !std::isnan(real(reals, 30))) {
                    c.start = isoTime(tm[0], tm[1], tm[2], tm[3], tm[4], reals.v[29], 0);
                }
                c.header = text;
                c.header.insert(c.header.end(), comments.begin(), comments.end());
                if (std::isnan(c.dt) || c.dt <= 0 || !std::isfinite(c.dt)) {
                    rec.fail(first, "the real header gives no sampling interval (real value 34)");
                }
                r.chans.push_back(std::move(c));
            }
            // One line for the data line plus the lines of its values: 13400 values at 8 a line
            // move i by 1 + 1675.
            i = i + 1 + static_cast<int>((n + per - 1) / per);
        }
        // The end mark is optional: without it the next channel is looked for from this same line.
        if (matches(rec.line(i), endOfData)) {
            ++i;
        }
        if (r.station.empty()) {
            r.station = token(join(text, " "), code);
        }
    }
    if (r.chans.empty()) {
        rec.fail(0, "a COSMOS file with no acceleration channel");
    }
    return r;
}
