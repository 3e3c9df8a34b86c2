// ESM and ITACA ASCII: 'KEY: value' lines (DYNA 1.0 and 1.2 headers, the
// legacy ITACA 1.1 .DAT), then one sample a line.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "fields.h"
#include "formats.h"

namespace {

// Tells a header line from a sample by hand-written matching of the pattern below. It stops at the
// first ':', so the value after it is not checked; a blank or a small letter before the colon
// makes the line no key line.
bool isKeyLine(const std::string& s)
{
    // ^[A-Z][A-Z0-9_/^.()+-]*:
    if (s.empty() || s[0] < 'A' || s[0] > 'Z') {
        return false;
    }
    for (std::size_t k = 1; k < s.size(); ++k) {
        const char c = s[k];
        if (c == ':') {
            return true;
        }
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '/' ||
                        c == '^' || c == '.' || c == '(' || c == ')' || c == '+' || c == '-';
        if (!ok) {
            return false;
        }
    }
    return false;
}

struct Keys {
    std::vector<std::string> keys;
    std::vector<std::string> values;

    std::string get(const std::string& key) const
    {
        for (std::size_t k = 0; k < keys.size(); ++k) {
            if (keys[k] == key) {
                return values[k];
            }
        }
        return std::string();
    }
    int line(const std::string& key) const
    {
        for (std::size_t k = 0; k < keys.size(); ++k) {
            if (keys[k] == key) {
                return static_cast<int>(k) + 1;
            }
        }
        return 0;
    }
};

}  // namespace

RecordSet readKeyed(const RecordText& rec)
{
    // The header is the unbroken run of key lines at the top, looked for in the first 200 lines at
    // most.
    std::vector<std::string> head = rec.lines(1, std::min(rec.n, 200));
    std::size_t last = 0;
    while (last < head.size() && isKeyLine(head[last])) {
        ++last;
    }
    head.resize(last);
    Keys k;
    for (const std::string& line : head) {
        // isKeyLine has made sure there is a colon. The first one splits the line, so a value may
        // hold colons itself.
        const std::size_t colon = line.find(':');
        k.keys.push_back(line.substr(0, colon));
        std::size_t v = colon + 1;
        // At most one blank after the colon is dropped; further ones stay in the value.
        if (v < line.size() && isBlankChar(line[v]) && line[v] != '\0') {
            ++v;
        }
        k.values.push_back(line.substr(v));
    }
    RecordSet r;
    r.format = "dyna";
    if (k.get("DATA_VERSION").compare(0, 5, "ITACA") == 0 && k.get("HEADER_FORMAT").empty()) {
        r.format = "itaca";
    }
    // Digits alone: an NDATA of "7000.0" or "-5" does not match.
    static const std::regex whole = pattern("^\\s*(\\d+)\\s*$");
    static const std::regex one = pattern("^\\s*(\\S+)\\s*$");
    const double n = headerNumber(k.get("NDATA"), whole);
    const double dt = headerNumber(k.get("SAMPLING_INTERVAL_S"), one);
    if (std::isnan(n)) {
        rec.fail(k.line("NDATA"), "no whole-number NDATA in the header");
    }
    if (n == 0) {
        rec.fail(k.line("NDATA"), "NDATA declares no samples");
    }
    if (!(dt > 0 && std::isfinite(dt))) {
        rec.fail(k.line("SAMPLING_INTERVAL_S"), "no positive SAMPLING_INTERVAL_S in the header");
    }
    const int dataLine = static_cast<int>(last) + 1;
    std::vector<double> v;
    std::vector<std::size_t> pos;
    // Reads to the end of the file, not just NDATA values, so text after the samples fails here
    // even when the count is already met. pos keeps where each value starts, for the warning
    // below.
    freeValues(rec, dataLine, rec.n, v, &pos);
    if (static_cast<double>(v.size()) < n) {
        rec.fail(rec.n, format("NDATA is %.0f but the file holds %zu samples", n, v.size()));
    }
    // Too few samples fail, but extra ones are only warned of and cut. With NDATA 5000 and 5003
    // values, pos[5000] is the start of the first extra one, and its line is where the warning
    // begins to look.
    if (static_cast<double>(v.size()) > n) {
        const std::size_t count = static_cast<std::size_t>(n);
        warnTrailing(rec, rec.lineAt(pos[count]), format("%zu samples", count));
        v.resize(count);
    }
    Channel c;
    std::string label = k.get("STREAM");
    if (label.empty()) {
        label = k.get("COMPONENT");
    }
    c.label = trim(label);
    c.p = std::move(v);
    c.dt = dt;
    c.line = dataLine;
    c.len = headerNumber(k.get("DURATION_S"), one, &c.lenText);
    for (std::size_t j = 0; j < k.keys.size(); ++j) {
        // The key is found by its prefix, whatever follows it, and the first match ends the
        // search. headerNumber is called here for the matched texts, which withPeak takes; its
        // numbers are not used.
        if (k.keys[j].compare(0, 4, "PGA_") == 0) {
            std::string s;
            std::string ts;
            headerNumber(k.values[j], one, &s);
            headerNumber(k.get("TIME_PGA_S"), one, &ts);
            withPeak(c, s, ts);
            break;
        }
    }
    int y, mo, d, h, mi;
    double sec;
    // The field widths split the run of digits: "20120529_070002.5" gives 2012, 5, 29, 7, 0 and
    // 2.5. Unless all six are read, some of these variables are unset, so the start time is left
    // alone.
    if (std::sscanf(k.get("DATE_TIME_FIRST_SAMPLE_YYYYMMDD_HHMMSS").c_str(), "%4d%2d%2d_%2d%2d%lf",
                    &y, &mo, &d, &h, &mi, &sec) == 6) {
        c.start = isoTime(y, mo, d, h, mi, sec, 0);  // ESM and ITACA times are UTC
    }
    c.header = head;
    r.units = unitName(k.get("UNITS"));
    r.station = trim(k.get("STATION_CODE"));
    r.chans.push_back(std::move(c));
    return r;
}
