// PEER .AT2: text lines, the NPTS/DT line (the fourth or later), then
// exactly NPTS samples, read row by row.
#include <algorithm>
#include <cmath>

#include "fields.h"
#include "formats.h"

int peerLine(const std::vector<std::string>& head)
{
    static const std::regex npts = pattern("(^|[^A-Za-z])NPTS([^A-Za-z]|$)", true);
    for (std::size_t k = 0; k < std::min<std::size_t>(head.size(), 12); ++k) {
        const std::string& line = head[k];
        // A comment: # or % after blanks.
        std::size_t b = 0;
        while (b < line.size() && isBlankChar(line[b]) && line[b] != '\0') {
            ++b;
        }
        if ((b < line.size() && (line[b] == '#' || line[b] == '%')) || isNumberRow(line)) {
            return 0;
        }
        if (lower(line).find("npts") != std::string::npos && matches(line, npts)) {
            return k >= 3 ? static_cast<int>(k) + 1 : 0;
        }
    }
    return 0;
}

namespace {

const char* const ORDINALS[] = {"first",   "second", "third", "fourth", "fifth",    "sixth",
                                "seventh", "eighth", "ninth", "tenth",  "eleventh", "twelfth"};

// DT= not preceded by a letter: its value's text.
bool findStep(const std::string& line, std::string& value)
{
    static const std::regex dt = pattern("DT\\s*=\\s*([^\\s,]*)", true);
    for (auto it = std::sregex_iterator(line.begin(), line.end(), dt); it != std::sregex_iterator();
         ++it) {
        const std::size_t at = static_cast<std::size_t>(it->position(0));
        const char before = at > 0 ? line[at - 1] : ' ';
        if (!((before >= 'A' && before <= 'Z') || (before >= 'a' && before <= 'z'))) {
            value = (*it)[1].str();
            return true;
        }
    }
    return false;
}

}  // namespace

RecordSet readPeer(const RecordText& rec)
{
    const std::vector<std::string> head = rec.lines(1, 12);
    const int i = peerLine(head);
    if (i == 0) {
        static const std::regex npts = pattern("NPTS", true);
        std::vector<std::string> three(
            head.begin(),
            head.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(3, head.size())));
        if (rec.n < 5 || head.size() < 4 || matches(join(three, " "), npts)) {
            rec.fail(0, "not a PEER record: it has fewer than four header lines");
        }
        rec.fail(4,
                 "not a PEER record: the fourth line gives no NPTS (nor any header line after it)");
    }
    const std::string& line = head[static_cast<std::size_t>(i - 1)];
    static const std::regex nptsValue = pattern("NPTS\\s*=\\s*([^\\s,]*)", true);
    static const std::regex both = pattern("^\\s*(\\S+?),?\\s+(\\S+?),?\\s+NPTS\\s*,\\s*DT", true);
    std::vector<std::string> g;
    bool hasN = find(line, nptsValue, g);
    std::string nText = hasN ? g[0] : std::string();
    std::string stepText;
    bool hasStep = findStep(line, stepText);
    if (!hasN && !hasStep && find(line, both, g)) {
        hasN = hasStep = true;
        nText = g[0];
        stepText = g[1];
    }
    const char* nth = ORDINALS[i - 1];
    if (!hasN) {
        rec.fail(i, format("not a PEER record: the %s line gives no NPTS", nth));
    }
    if (!hasStep) {
        rec.fail(i, format("the %s line gives no step DT", nth));
    }
    const double n = strictNumber(nText);
    if (!(n >= 1 && n == std::trunc(n))) {
        rec.fail(i, format("NPTS %s is not a positive whole number", quotedText(nText).c_str()));
    }
    const double dt = strictNumber(stepText);
    if (!(dt > 0 && std::isfinite(dt))) {
        rec.fail(i, format("DT %s is not a positive step", quotedText(stepText).c_str()));
    }
    std::vector<double> v;
    // The count the header gives, where the text can hold that many.
    const std::size_t textEnd = rec.text.size();
    const std::size_t dataStart = rec.lineStart(i) + rec.lineLength(i);
    if (n <= static_cast<double>(textEnd - dataStart) / 2 + 1) {
        v.reserve(static_cast<std::size_t>(n));
    }
    FreeShapes shapes;
    freeValues(rec, i + 1, rec.n, v, nullptr, &shapes);
    if (static_cast<double>(v.size()) != n) {
        rec.fail(0, format("NPTS is %.0f but the file holds %zu samples", n, v.size()));
    }
    // Samples written alike (decimals, exponent digits): a last one written
    // otherwise was cut short (the file cut inside it).
    const std::size_t count = v.size();
    if (count >= 3 && shapes.middleAlike && shapes.last != shapes.first) {
        const std::size_t at = shapes.lastAt;
        std::size_t e = at;
        while (e<textEnd&& static_cast<unsigned char>(rec.text[e])> ' ' && rec.text[e] != ',') {
            ++e;
        }
        const NumberShape s0 = shapes.first;
        rec.fail(rec.lineAt(at),
                 format("the last sample, %s, is written unlike the others (%d decimals%s): "
                        "the file is cut "
                        "short inside it",
                        rec.quoted(at, e - at).c_str(), s0.decimals,
                        s0.exponentDigits >= 0
                            ? format(", an exponent of %d digits", s0.exponentDigits).c_str()
                            : ""));
    }
    // A table of times and samples under a PEER-like header is not a PEER
    // record: every line two numbers, every first one on the grid of DT.
    if (count >= 4 && count % 2 == 0) {
        bool grid = true;
        for (std::size_t k = 0; grid && k < count / 2; ++k) {
            const double g0 = v[0] + static_cast<double>(k) * dt;
            grid = std::fabs(v[2 * k] - g0) <= 1e-3 * dt;
        }
        if (grid) {
            // Where each sample is (read again: records on the grid are rare).
            std::vector<double> again;
            std::vector<std::size_t> pos;
            freeValues(rec, i + 1, rec.n, again, &pos);
            const int firstLine = rec.lineAt(pos.front());
            const int lastLine = rec.lineAt(pos.back());
            int distinct = 0;
            int previous = 0;
            for (std::size_t k = 0; k < count; ++k) {
                const int l = rec.lineAt(pos[k]);
                distinct += l != previous;
                previous = l;
            }
            if (static_cast<std::size_t>(lastLine - firstLine + 1) == count / 2 &&
                static_cast<std::size_t>(distinct) == count / 2) {
                rec.fail(
                    i + 1,
                    format(
                        "the lines hold time-sample pairs (times on a grid of DT %.10g), not PEER "
                        "samples: this is two-column text with a PEER-like header",
                        dt));
            }
        }
    }
    Channel c;
    c.p = std::move(v);
    c.dt = dt;
    c.line = i + 1;
    std::vector<std::string> parts = split(head[1], ',');
    for (std::string& p : parts) {
        p = trim(p);
    }
    RecordSet r;
    r.format = "at2";
    if (parts.size() >= 2) {
        c.label = parts.back();
    }
    if (parts.size() >= 3) {
        r.station = parts[parts.size() - 2];
    }
    c.header.assign(head.begin(), head.begin() + i);
    // The unit wherever the header states one, and only one, in free text:
    // "IN UNITS OF G" on the third line of the current files, other wordings
    // in older releases and hand-edited copies.
    r.units = statedUnit(c.header);
    r.chans.push_back(std::move(c));
    return r;
}
