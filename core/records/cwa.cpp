// CWA Taiwan .dat: '#' header lines, then rows of time, U, N, E in fixed
// columns.
#include <cmath>

#include "fields.h"
#include "formats.h"

namespace {

// Puts a backslash before each character that has a meaning in a regular expression, so that a
// channel label built into a pattern matches only itself: "a.b" becomes "a\.b".
std::string escapeForPattern(const std::string& s)
{
    std::string out;
    for (const char c : s) {
        if (std::string("\\^$.|?*+()[]{}/-").find(c) != std::string::npos) {
            out += '\\';
        }
        out += c;
    }
    return out;
}

}  // namespace

RecordSet readCwa(const RecordText& rec)
{
    // The data start at the first line made up wholly of strict numbers; a '#' is not looked for.
    // Where there is no such line, first ends at rec.n + 1 and fixedCount finds 0 rows.
    int first = 1;
    while (first <= rec.n && !isNumberRow(rec.lineData(first), rec.lineLength(first))) {
        ++first;
    }
    const std::vector<std::string> head = rec.lines(1, first - 1);
    const std::string text = join(head, "\n");
    static const std::regex sampleRate =
        pattern((std::string("#SampleRate\\(Hz\\):\\s*(") + NUMBER + ")").c_str());
    const double rate = headerNumber(text, sampleRate);
    // Written as a negated test so that a NaN rate fails too; dt = 1 / rate relies on it.
    if (!(rate > 0 && std::isfinite(rate))) {
        rec.fail(0, "the header gives no positive #SampleRate(Hz)");
    }
    static const std::regex data = pattern("#Data:\\s*(\\d+)\\s*F(\\d+)");
    std::vector<std::string> fmt;
    if (!find(text, data, fmt)) {
        // Without a #Data line the layout is taken as 4 columns of 10 characters: the time and
        // three channels.
        fmt = {"4", "10"};
    }
    const long long cols = static_cast<long long>(strictNumber(fmt[0]));
    const long long width = static_cast<long long>(strictNumber(fmt[1]));
    static const std::regex sequence = pattern("#DataSequence:\\s*Time\\s+([^\\n]*)");
    std::vector<std::string> labels = split(token(text, sequence), ';');
    for (std::string& l : labels) {
        l = trim(l);
        const std::size_t open = l.find('(');
        const std::size_t close = l.rfind(')');
        // Cuts from the first '(' to the last ')', so "U (gal)" becomes "U " and the second trim
        // leaves "U".
        if (open != std::string::npos && close != std::string::npos && close > open) {
            l.erase(open, close - open + 1);
        }
        l = trim(l);
    }
    // The channel loop reads labels[j - 1] for each column after the time, so the two counts must
    // agree.
    if (static_cast<long long>(labels.size()) != cols - 1) {
        rec.fail(0, format("#DataSequence names %zu channels for %lld columns after the time",
                           labels.size(), cols - 1));
    }
    // fixedCount divides by cols * width, which must not be zero.
    if (width < 1) {
        rec.fail(0, "#Data gives no field width");
    }
    const long long rows = fixedCount(rec, first, 1, cols * width);
    const std::vector<double> v =
        fixedValues(rec, first, rows * cols, cols, width, false, "values");
    const double dt = 1 / rate;
    // The time column must be the grid of the sampling rate.
    static const std::regex decimalsRe = pattern("#Data:\\s*\\d+\\s*F\\d+\\.(\\d+)");
    const double decimals = looseNumber(token(text, decimalsRe));
    double tolT = 0;
    if (!std::isnan(decimals)) {
        // Half a unit of the last printed decimal: F10.3 gives 0.0005. It stays 0 where the header
        // gives no decimals.
        tolT = 0.5 * std::pow(10.0, -decimals);
    }
    const std::size_t nc = static_cast<std::size_t>(cols);
    for (long long k = 0; k < rows; ++k) {
        const double t = v[static_cast<std::size_t>(k) * nc];
        const double t0 = v[0];
        // The grid starts at the first row's time, which need not be 0, and each point is computed
        // from k, so rounding does not add up. The difference is in steps: at 200 Hz with three
        // decimals, 0.001 + 0.0005 / 0.005 = 0.101 of a step is allowed.
        const double off = std::fabs(t - (t0 + static_cast<double>(k) * dt)) / dt;
        if (off > 1e-3 + tolT / dt) {
            rec.fail(first + static_cast<int>(k),
                     format("the time column is not uniform (the record is not evenly sampled): "
                            "time %.10g is %.3g "
                            "steps off the grid of step %.10g",
                            t, off, dt));
        }
    }
    static const std::regex recordLength =
        pattern((std::string("#RecordLength\\(sec\\):\\s*(") + NUMBER + ")").c_str());
    std::string lenText;
    const double len = headerNumber(text, recordLength, &lenText);
    // The header states the rate and the record's length: the rows are their product.
    checkCountForLength(rec, first, rate, len, lenText, rows);
    static const std::regex startTime = pattern(
        (std::string("#StartTime\\(GMT([+-]\\d+)\\):\\s*(\\d+)/(\\d+)/(\\d+)-(\\d+):(\\d+):(") +
         NUMBER + ")")
            .c_str());
    std::vector<std::string> tm;
    const bool hasStart = find(text, startTime, tm);
    RecordSet r;
    r.format = "cwa";
    for (long long j = 1; j < cols; ++j) {
        Channel c;
        c.label = labels[static_cast<std::size_t>(j - 1)];
        c.p.resize(static_cast<std::size_t>(rows));
        for (long long k = 0; k < rows; ++k) {
            // Values lie row by row, with the time in column 0, so channel j is every nc-th value
            // from j on.
            c.p[static_cast<std::size_t>(k)] =
                v[static_cast<std::size_t>(k) * nc + static_cast<std::size_t>(j)];
        }
        c.dt = dt;
        c.line = first;
        c.len = len;
        c.lenText = lenText;
        // The pattern holds the channel's own label, so it is built for each channel and cannot be
        // static like the others.
        const std::string re = "#AmplitudeMAX\\.\\s*" + escapeForPattern(c.label) + ":\\s*(" +
                               NUMBER + ")\\s*~\\s*(" + NUMBER + ")";
        std::vector<std::string> mx;
        if (find(text, pattern(re.c_str()), mx)) {
            // The header gives two extremes, and the one larger in magnitude is the peak: of -12.5
            // ~ 8.3 it is -12.5. A tie keeps the first.
            const int which = std::fabs(looseNumber(mx[1])) > std::fabs(looseNumber(mx[0])) ? 1 : 0;
            withPeak(c, mx[static_cast<std::size_t>(which)]);
        }
        if (hasStart) {
            // The GMT offset is the pattern's first group but isoTime's last argument.
            c.start = isoTime(looseNumber(tm[1]), looseNumber(tm[2]), looseNumber(tm[3]),
                              looseNumber(tm[4]), looseNumber(tm[5]), looseNumber(tm[6]),
                              looseNumber(tm[0]));
        }
        c.header = head;
        r.chans.push_back(std::move(c));
    }
    // The unit ends at a full stop or a blank, so "gal. x" gives "gal".
    static const std::regex unit = pattern("#AmplitudeUnit:\\s*([^.\\s]+)");
    static const std::regex station = pattern("#StationCode:\\s*([^\\n]*)");
    r.units = unitName(token(text, unit));
    r.station = trim(token(text, station));
    return r;
}
