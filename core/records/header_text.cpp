/*
 * Turns the wording of record headers into values: expressions are compiled by pattern and
 * searched through find, and their groups become tokens, numbers or units. Text that does not fit
 * gives NaN or an empty string, while the checks on sample counts and time columns stop the
 * reading with an error. Dates go through day counts, so that an offset from UTC or an overlong
 * field carries across months and years.
 */
#include <cmath>
#include <cstdint>
#include <locale>

#include "fields.h"
#include "formats.h"

// Its groups are all non-capturing, so an expression that embeds it in parentheses keeps its own
// group numbers.
const char* const NUMBER = "[+-]?(?:\\d+\\.?\\d*|\\.\\d+)(?:[eE][+-]?\\d+)?";

std::regex pattern(const char* re, bool icase)
{
    // Compiling a pattern narrows its characters through the locale's
    // ctype<char>, whose narrow() libstdc++ caches as it goes, a byte at a
    // time: two threads compiling at once (the record tables read records
    // on several) would both write that cache. It is filled here, once,
    // before any pattern is compiled (a function-local static, which every
    // thread waits for), so that compiling only reads it.
    static const bool narrowed = [] {
        const std::ctype<char>& ctype = std::use_facet<std::ctype<char>>(std::locale());
        for (int c = 1; c < 256; ++c) {
            // libstdc++ stores a narrowed byte only where it differs from the fallback, so the
            // fallback is '\0' and the loop starts at 1.
            ctype.narrow(static_cast<char>(c), '\0');
        }
        return true;
    }();
    (void)narrowed;
    auto flags = std::regex::ECMAScript;
    if (icase) {
        flags |= std::regex::icase;
    }
    return std::regex(re, flags);
}

bool find(const std::string& s, const std::regex& re, std::vector<std::string>& groups)
{
    std::smatch m;
    groups.clear();
    if (!std::regex_search(s, m, re)) {
        return false;
    }
    // groups[0] is group 1, not the whole match. A group that took no part still adds an entry, so
    // later groups keep their index.
    for (std::size_t k = 1; k < m.size(); ++k) {
        groups.push_back(m[k].matched ? m[k].str() : std::string());
    }
    return true;
}

bool matches(const std::string& s, const std::regex& re) { return std::regex_search(s, re); }

std::string token(const std::string& s, const std::regex& re)
{
    std::vector<std::string> g;
    if (find(s, re, g) && !g.empty()) {
        return g[0];
    }
    return std::string();
}

double headerNumber(const std::string& s, const std::regex& re, std::string* text)
{
    if (text) {
        text->clear();
    }
    std::vector<std::string> g;
    // The strict test comes first because looseNumber also takes Inf and NaN words and blanks.
    if (find(s, re, g) && !g.empty() && isStrictNumber(g[0])) {
        if (text) {
            *text = g[0];
        }
        return looseNumber(g[0]);
    }
    return std::numeric_limits<double>::quiet_NaN();
}

// Empty text leaves the fields as they were, NaN in a new Channel. The syntax is not tested here,
// so pass what a NUMBER group matched.
void withPeak(Channel& c, const std::string& peakText, const std::string& timeText)
{
    if (!peakText.empty()) {
        c.peak = looseNumber(peakText);
        c.peakText = peakText;
    }
    if (!timeText.empty()) {
        c.peakTime = looseNumber(timeText);
        c.peakTimeText = timeText;
    }
}

std::string unitName(const std::string& text)
{
    std::string s = lower(trim(text));
    while (!s.empty() && (isBlankChar(s.back()) || s.back() == '.')) {
        s.pop_back();
    }
    static const std::regex cm =
        pattern("^(gal|cm/s\\^?2|cm/sec\\^?2|cm/s/s|cm/sec/sec|cm/s\\*\\*2|cm/sec\\*\\*2)$");
    static const std::regex mm = pattern("^(mm/s\\^?2|mm/sec\\^?2|mm/s/s|mm/sec/sec)$");
    // matches searches anywhere in the text, so the anchors are needed: without them "km/s2" would
    // pass as m/s^2.
    static const std::regex m = pattern("^(m/s\\^?2|m/sec\\^?2|m/s/s|m/sec/sec)$");
    if (s == "g" || s == "in g" || s == "of g") {
        return "g";
    }
    if (matches(s, cm)) {
        return "cm/s^2";
    }
    if (matches(s, mm)) {
        return "mm/s^2";
    }
    if (matches(s, m)) {
        return "m/s^2";
    }
    if (s == "count" || s == "counts") {
        return "counts";
    }
    return std::string();
}

// Each hit is reduced to a unit name before it is compared, so "in cm/s/s (gal)" states one unit,
// cm/s^2, while "(g)" beside "in gal" states two and gives an empty string.
std::string statedUnit(const std::vector<std::string>& lines)
{
    // A unit's text: a letter, then letters, digits and / ^ * . (no blank).
    static const std::regex phrase =
        pattern("units?\\s*(?:of|in|are|:|=)?\\s*[(\\[]?\\s*([A-Za-z][A-Za-z0-9/^*.]*)", true);
    static const std::regex in = pattern("(?:^|[^A-Za-z])in\\s+([A-Za-z][A-Za-z0-9/^*.]*)", true);
    static const std::regex bracketed =
        pattern("[(\\[]\\s*([A-Za-z][A-Za-z0-9/^*.]*)\\s*[)\\]]", true);
    std::string found;
    bool twice = false;
    for (const std::string& line : lines) {
        // Each expression only where the line holds what it cannot match
        // without (a test, not the match: the expressions still decide):
        // "unit"; "in" before a blank or control character (\s is one of
        // them); an opening bracket before a closing one.
        const std::string low = lower(line);
        bool inBlank = false;
        for (std::size_t at = low.find("in"); at != std::string::npos && !inBlank;
             at = low.find("in", at + 1)) {
            inBlank = at + 2 < low.size() && static_cast<unsigned char>(low[at + 2]) <= ' ';
        }
        const std::size_t open = line.find_first_of("([");
        // In the same order as the expressions in the loop below, where which advances on a
        // skipped one too, to stay in step.
        const bool asked[] = {
            low.find("unit") != std::string::npos, inBlank,
            open != std::string::npos && line.find_first_of(")]", open) != std::string::npos};
        int which = 0;
        for (const std::regex* re : {&phrase, &in, &bracketed}) {
            if (!asked[which++]) {
                continue;
            }
            for (auto it = std::sregex_iterator(line.begin(), line.end(), *re);
                 it != std::sregex_iterator(); ++it) {
                const std::string u = unitName((*it)[1].str());
                if (u.empty() || u == "counts") {
                    continue;
                }
                if (found.empty()) {
                    found = u;
                } else if (found != u) {
                    twice = true;
                }
            }
        }
    }
    return twice ? std::string() : found;
}

namespace {

// Days from 1970-01-01 of a date of the proleptic Gregorian calendar.
long long daysFromCivil(long long y, long long m, long long d)
{
    // Years are counted from March, so that the leap day ends the year: January and February
    // belong to the year before.
    y -= m <= 2;
    // Division truncates toward zero, so a negative year is shifted first: -1 falls in era -1 as
    // year 399.
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const long long yoe = y - era * 400;
    const long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 1970-01-01 gives era 4 and doe 135080: 584388 + 135080 - 719468 = 0.
    return era * 146097 + doe - 719468;
}

void civilFromDays(long long z, long long& y, long long& m, long long& d)
{
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const long long doe = z - era * 146097;
    // Takes out the leap days before dividing. The last day of an era, 146096, gives (146096 - 100
    // + 4 - 1) / 365 = 399; without the last term it would give 400.
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = yoe + era * 400;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y += m <= 2;
}

}  // namespace

std::string isoTime(double y, double mo, double d, double h, double mi, double sec,
                    double offsetHours)
{
    if (std::isnan(y) || std::isnan(mo) || std::isnan(d) || std::isnan(h) || std::isnan(mi) ||
        std::isnan(sec)) {
        return std::string();
    }
    if (!(std::fabs(y) < 1e9 && std::fabs(mo) < 1e9 && std::fabs(d) < 1e9)) {
        return std::string();
    }
    if (y < 100) {
        y = y + 1900 + 100 * (y < 50 ? 1 : 0);
    }
    // Month and day as the host's calendar takes them: months past 12 carry
    // into the year, days past the month's end into the next month.
    long long yy = static_cast<long long>(std::floor(y));
    long long mm0 = static_cast<long long>(std::floor(mo)) - 1;
    // Floor division by hand: month 14 becomes February of the next year, month 0 December of the
    // year before. yy is set first, as the next line changes mm0.
    yy += mm0 >= 0 ? mm0 / 12 : -((-mm0 + 11) / 12);
    mm0 -= 12 * (mm0 >= 0 ? mm0 / 12 : -((-mm0 + 11) / 12));
    long long day = daysFromCivil(yy, mm0 + 1, 1) + static_cast<long long>(std::floor(d)) - 1;
    // Rounded to milliseconds before it is split, so 23:59:59.9996 becomes 00:00:00.000 of the
    // next day instead of printing 60.000 seconds.
    double secs = std::round((((h - offsetHours) * 60 + mi) * 60 + sec) * 1000) / 1000;
    // The floor also carries backward: hour 3 at offset 12 is -32400 s, so shift is -1 and 54000 s
    // remain, 15:00 of the day before.
    const double shift = std::floor(secs / 86400);
    if (!std::isfinite(shift) || std::fabs(shift) > 1e9) {
        return std::string();
    }
    day += static_cast<long long>(shift);
    secs = secs - shift * 86400;
    long long Y, M, D;
    civilFromDays(day, Y, M, D);
    const double hh = std::floor(secs / 3600);
    const double mn = std::floor((secs - hh * 3600) / 60);
    const double ss = secs - hh * 3600 - mn * 60;
    return format("%04lld-%02lld-%02lldT%02d:%02d:%06.3fZ", Y, M, D, static_cast<int>(hh),
                  static_cast<int>(mn), ss);
}

void checkCountForLength(const RecordText& rec, int line, double rate, double len,
                         const std::string& lenText, long long n)
{
    const double dt = 1 / rate;
    // At 200 Hz, 10.003 s calls for 2000.6 samples: 2001 passes, 2000 is refused.
    if (!std::isnan(len) && std::fabs(rate * len - static_cast<double>(n)) > 0.5) {
        rec.fail(line, format("the header's step %.10g s and record length %s s call for about "
                              "%.0f samples, but the data hold %lld",
                              dt, lenText.c_str(), std::round(len / dt), n));
    }
}

double evenly(const RecordText& rec, const std::vector<double>& t, const std::vector<int>& lines)
{
    const std::size_t n = t.size();
    if (n < 2) {
        rec.fail(0, "a single time gives no step: at least two lines are needed");
    }
    // The step comes from the two ends, so the rounding of single printed times hardly affects it.
    const double dt = (t[n - 1] - t[0]) / static_cast<double>(n - 1);
    if (!(std::isfinite(dt) && dt > 0)) {
        rec.fail(0, "the time column does not increase");
    }
    double worst = -1;
    std::size_t k = 0;
    for (std::size_t j = 0; j < n; ++j) {
        // Measured in steps: for times 0, 0.01 and 0.03 the step is 0.015 and the second time is
        // 0.33 off, far over the limit of 0.001.
        const double off = std::fabs(t[j] - (t[0] + static_cast<double>(j) * dt)) / dt;
        if (off > worst) {
            worst = off;
            k = j;
        }
    }
    if (worst > 1e-3) {
        double lo = t[1] - t[0];
        double hi = lo;
        for (std::size_t j = 1; j < n; ++j) {
            const double s = t[j] - t[j - 1];
            lo = std::min(lo, s);
            hi = std::max(hi, s);
        }
        rec.fail(lines[k],
                 format("the time column is not uniform (the record is not evenly sampled, "
                        "steps from %.4g to %.4g): time %.10g is %.3g steps off the grid of "
                        "step %.10g",
                        lo, hi, t[k], worst, dt));
    }
    return dt;
}

// Adjacent or trailing separators give empty pieces, and an empty s gives one: "a,,b" splits into
// "a", "" and "b".
std::vector<std::string> split(const std::string& s, char at)
{
    std::vector<std::string> out;
    std::size_t a = 0;
    for (;;) {
        const std::size_t b = s.find(at, a);
        if (b == std::string::npos) {
            out.push_back(s.substr(a));
            return out;
        }
        out.push_back(s.substr(a, b - a));
        a = b + 1;
    }
}
