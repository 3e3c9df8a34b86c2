// NIED K-NET and KiK-net ASCII: 17 header lines ("Label<blanks>value",
// the value from column 19), then the counts 8 to a line in 9 columns.
#include <cmath>
#include <cstdio>

#include "fields.h"
#include "formats.h"

namespace {

struct KnetHeader {
    const RecordText& rec;
    std::vector<std::string> head;

    // The value of the first line that starts with label, and its line.
    std::string field(const char* label, int* line = nullptr) const
    {
        const std::string l(label);
        for (std::size_t k = 0; k < head.size(); ++k) {
            if (head[k].compare(0, l.size(), l) == 0) {
                if (line) {
                    *line = static_cast<int>(k) + 1;
                }
                return trim(head[k].size() > 18 ? head[k].substr(18) : std::string());
            }
        }
        rec.fail(0, format("the K-NET header has no '%s' line", label));
    }
};

}  // namespace

RecordSet readKnet(const RecordText& rec)
{
    if (rec.n < 18) {
        rec.fail(rec.n, "a K-NET header has 17 lines, then the counts");
    }
    const KnetHeader h{rec, rec.lines(1, 17)};
    // The 17 lines are fixed, in their order, the memo line last: a line
    // missing or added would shift the counts by a line.
    static const char* const LABELS[] = {"Origin Time",
                                         "Lat.",
                                         "Long.",
                                         "Depth. (km)",
                                         "Mag.",
                                         "Station Code",
                                         "Station Lat.",
                                         "Station Long.",
                                         "Station Height(m)",
                                         "Record Time",
                                         "Sampling Freq(Hz)",
                                         "Duration Time(s)",
                                         "Dir.",
                                         "Scale Factor",
                                         "Max. Acc. (gal)",
                                         "Last Correction",
                                         "Memo."};
    for (int k = 0; k < 17; ++k) {
        const std::string label = LABELS[k];
        if (h.head[static_cast<std::size_t>(k)].compare(0, label.size(), label) != 0) {
            rec.fail(
                k + 1,
                format("line %d of a K-NET header is its '%s' line, but this is %s", k + 1,
                       LABELS[k], rec.quoted(rec.lineStart(k + 1), rec.lineLength(k + 1)).c_str()));
        }
    }
    int line = 0;
    static const std::regex hz = pattern("^(\\S+?)\\s*Hz");
    const double rate = headerNumber(h.field("Sampling Freq", &line), hz);
    if (!(rate > 0 && std::isfinite(rate))) {
        rec.fail(line, "the sampling rate is not a positive number of Hz");
    }
    int durLine = 0;
    const std::string dur = h.field("Duration Time", &durLine);
    static const std::regex first = pattern("^(\\S+)");
    std::string lenText;
    const double len = headerNumber(dur, first, &lenText);
    const std::string sf = h.field("Scale Factor", &line);
    static const std::regex scale =
        pattern((std::string("^(") + NUMBER + ")\\s*\\(gal\\)\\s*/\\s*(" + NUMBER + ")$").c_str());
    std::vector<std::string> t;
    if (!find(sf, scale, t) || strictNumber(t[1]) == 0) {
        rec.fail(line, format("the scale factor %s is not of the form 7845(gal)/8223790",
                              excerpt(sf).c_str()));
    }
    const double factor = strictNumber(t[0]) / strictNumber(t[1]);
    // K-NET names the direction (N-S); KiK-net numbers its six channels,
    // 1-3 in the borehole and 4-6 at the surface: labelled as its file names.
    std::string direction = h.field("Dir.");
    if (direction.size() == 1 && direction[0] >= '1' && direction[0] <= '6') {
        static const char* const NAMES[] = {"NS1", "EW1", "UD1", "NS2", "EW2", "UD2"};
        direction = NAMES[direction[0] - '1'];
    }
    const long long n = fixedCount(rec, 18, 8, 9);
    // The header states the rate and the duration: the count is their product.
    checkCountForLength(rec, durLine, rate, len, lenText, n);
    std::vector<double> p = fixedValues(rec, 18, n, 8, 9, true, "counts");
    // The physical value is the count times the scale factor, less the mean
    // of the whole record.
    double sum = 0;
    for (double& x : p) {
        x = x * factor;
        sum += x;
    }
    const double mean = sum / static_cast<double>(p.size());
    for (double& x : p) {
        x = x - mean;
    }
    Channel c;
    c.label = direction;
    c.p = std::move(p);
    c.dt = 1 / rate;
    c.line = durLine;
    c.len = len;
    c.lenText = lenText;
    static const std::regex leading = pattern((std::string("^(") + NUMBER + ")").c_str());
    withPeak(c, token(h.field("Max. Acc."), leading));
    int y, mo, d, hh, mi;
    double sec;
    if (std::sscanf(h.field("Record Time").c_str(), "%d/%d/%d %d:%d:%lf", &y, &mo, &d, &hh, &mi,
                    &sec) == 6) {
        // Japan time; the record starts 15 s before its stated Record Time.
        c.start = isoTime(y, mo, d, hh, mi, sec - 15, 9);
    }
    c.header = h.head;
    RecordSet r;
    r.format = "knet";
    r.units = "cm/s^2";
    r.station = h.field("Station Code");
    r.chans.push_back(std::move(c));
    return r;
}
