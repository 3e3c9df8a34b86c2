// CSMIP / CGS V1 and V2: per channel a text header, integer and real
// headers, then blocks each opened by a line giving its count, step and
// format; '/&' ends the channel.
#include <algorithm>
#include <cmath>

#include "fields.h"
#include "formats.h"

namespace {

// Turns the text of a CSMIP file into a RecordSet in two passes. The first goes over the lines and
// notes, in ascending order, where blocks open and where '/&' ends a channel. The second takes the
// blocks in turn, checks each against its neighbours and the ends, and makes a channel of each
// acceleration block, with the header details taken from the text between the previous end and the
// block. Velocity and displacement blocks are skipped, but their place in the file is checked too.
struct Block {
    int line;
    bool v1;
    std::vector<std::string> t;
};

// Both phrases are lower-case pieces of the expressions v1 and v2 in readCsmip. If the wording
// there changes, these must change with it, or matching lines are dropped before the expressions
// see them.
bool mentionsBlock(const RecordText& rec, int i)
{
    // Only lines that name a block can open one: a cheap test before the
    // expressions.
    const std::string l = lower(rec.line(i));
    return l.find("accelerogram points at") != std::string::npos ||
           l.find("points of") != std::string::npos;
}

// The first line from 1 that matches re from its start, searched over the
// text of lines (joined by '\n') as the expression allows, "" if none.
std::string lineToken(const std::vector<std::string>& lines, const std::regex& re,
                      std::vector<std::string>* all = nullptr)
{
    const std::string text = join(lines, "\n");
    std::size_t at = 0;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        std::smatch m;
        // match_continuous ties the match to the start of line k, while the text runs on to the
        // end, so an expression can reach into later lines, as peak2 does from 'Units of' to
        // 'Max'.
        if (std::regex_search(text.begin() + static_cast<std::ptrdiff_t>(at), text.end(), m, re,
                              std::regex_constants::match_continuous)) {
            if (all) {
                all->clear();
                for (std::size_t g = 1; g < m.size(); ++g) {
                    // A group that took no part is kept as an empty string, so the others keep
                    // their positions.
                    all->push_back(m[g].matched ? m[g].str() : std::string());
                }
            }
            return m.size() > 1 && m[1].matched ? m[1].str() : std::string();
        }
        // The 1 is the '\n' that join put between the lines.
        at += lines[k].size() + 1;
    }
    // Emptied when nothing matches, so the caller can tell a miss by an empty vector.
    if (all) {
        all->clear();
    }
    return std::string();
}

}  // namespace

RecordSet readCsmip(const RecordText& rec)
{
    // Groups: count, points per second, unit, values a line, width.
    static const std::regex v1 = pattern(
        "^\\s*(\\d+)\\s+Accelerogram points at\\s+(\\S+)\\s*pts/sec\\s+in units "
        "of\\s+(.*?)\\s*\\.?\\s*"
        "Format:\\s*\\(\\s*(\\d+)\\s*f(\\d+)",
        true);
    // Groups: count, quantity, step in seconds, unit, values a line, width. The format is
    // optional, and its two groups are then empty.
    static const std::regex v2 = pattern(
        "^\\s*(\\d+)\\s+points of\\s+(accel|veloc|displ)\\w*\\s+data equally spaced "
        "at\\s+(\\S+?)\\s*sec"
        "[.,]?\\s*(?:in\\s+)?(?:\\(units:\\s*)?([^.()]*?)\\s*\\)?\\.?\\s*(?:\\(\\s*(\\d+)\\s*f(\\d+"
        ")[^)]*\\))?\\s*$",
        true);
    std::vector<Block> blocks;
    std::vector<int> ends;
    for (int i = 1; i <= rec.n; ++i) {
        if (rec.lineLength(i) >= 2 && rec.lineData(i)[0] == '/' && rec.lineData(i)[1] == '&') {
            ends.push_back(i);
        }
        if (!mentionsBlock(rec, i)) {
            continue;
        }
        const std::string l = rec.line(i);
        std::vector<std::string> t;
        if (find(l, v1, t)) {
            blocks.push_back({i, true, t});
        }
        if (find(l, v2, t)) {
            blocks.push_back({i, false, t});
        }
    }
    RecordSet r;
    r.format = "csmip";
    int prevEnd = 0;
    long long nextFree = 1;
    static const std::regex chan = pattern("^\\s*Chan\\s+\\d+:\\s*(\\S+)");
    static const std::regex length =
        pattern((std::string("Record Length\\s*=\\s*(") + NUMBER + ")\\s*sec").c_str(), true);
    // The peak and its time are read as groups 1 and 2, here and in peak2, so NUMBER must not
    // contain a capturing group of its own.
    static const std::regex peak1 = pattern((std::string("Peak acceleration\\s*=\\s*(") + NUMBER +
                                             ")\\s*\\S+\\s*at\\s*(" + NUMBER + ")")
                                                .c_str(),
                                            true);
    static const std::regex peak2 = pattern((std::string("^Units of[\\s\\S]*?Max\\s*=\\s*(") +
                                             NUMBER + ")\\s*\\S+\\s*,?\\s*at\\s*(" + NUMBER + ")")
                                                .c_str(),
                                            true);
    static const std::regex startTime =
        pattern("Start time:\\s*(\\d+)/(\\d+)/(\\d+),\\s*(\\d+):(\\d+):(\\S+?)\\s*UTC", true);
    static const std::regex stationNo = pattern("Station No\\.\\s*(\\d+)");
    for (const Block& b : blocks) {
        const int i = b.line;
        // nextFree is the line after the previous block's last value, so a smaller i means that
        // the declared count runs over this block's opening line.
        if (i < nextFree) {
            rec.fail(i, "a block starts inside the previous block's count of values");
        }
        const std::vector<std::string>& t = b.t;
        long long n;
        double dt;
        std::string u;
        // The layout used when a V2 line states no format: 8 values a line, each 10 characters
        // wide.
        long long per = 8;
        long long width = 10;
        bool accel = true;
        if (b.v1) {
            n = static_cast<long long>(strictNumber(t[0]));
            // This kind of line gives a rate, not a step: 200 points per second make dt = 0.005.
            dt = 1 / looseNumber(t[1]);
            u = unitName(t[2]);
            per = static_cast<long long>(strictNumber(t[3]));
            width = static_cast<long long>(strictNumber(t[4]));
        } else {
            n = static_cast<long long>(strictNumber(t[0]));
            dt = looseNumber(t[2]);
            u = unitName(t[3]);
            if (!t[4].empty()) {
                per = static_cast<long long>(strictNumber(t[4]));
                width = static_cast<long long>(strictNumber(t[5]));
            }
            accel = lower(t[1]) == "accel";
        }
        if (per <= 0) {
            rec.fail(i, "the block's line gives no count of values a line");
        }
        nextFree = i + 1 + (n + per - 1) / per;
        // After a block's values comes its channel's next block or its end.
        const auto structure = [&] {
            // The minimum is taken in long long before the cast, so a huge declared count cannot
            // overflow the int. Reaching the end of the text is accepted: only a line that is
            // there can be wrong.
            const int after =
                nextNonBlank(rec, static_cast<int>(std::min<long long>(nextFree, rec.n + 1)));
            if (after <= rec.n && !std::binary_search(ends.begin(), ends.end(), after) &&
                std::none_of(blocks.begin(), blocks.end(),
                             [&](const Block& o) { return o.line == after; })) {
                rec.fail(
                    after,
                    format("%s after the %lld values of the block on line %d, where the channel's "
                           "next "
                           "block or its end (/&) should be",
                           rec.quoted(rec.lineStart(after), rec.lineLength(after)).c_str(), n, i));
            }
        };
        if (!accel) {
            skipBlock(rec, i + 1, n, per, "values");
            structure();
            continue;
        }
        if (n <= 0) {
            rec.fail(i, "the block's line declares no samples");
        }
        Channel c;
        c.p = fixedValues(rec, i + 1, n, per, width, false, "samples");
        // Written as a negated test so that NaN fails as well. A rate of 0 points per second ends
        // here too, since it makes dt infinite.
        if (!(dt > 0 && std::isfinite(dt))) {
            rec.fail(i, "the block's line gives no positive step");
        }
        structure();
        const auto after = std::upper_bound(ends.begin(), ends.end(), i);
        if (after != ends.end() && *after < nextFree) {
            rec.fail(*after, "the channel ends before its block's count of samples");
        }
        const auto before = std::lower_bound(ends.begin(), ends.end(), i);
        if (before != ends.begin()) {
            prevEnd = *(before - 1);
        }
        const std::vector<std::string> head = rec.lines(prevEnd + 1, i - 1);
        const std::string text = join(head, "\n");
        c.label = lineToken(head, chan);
        c.dt = dt;
        c.line = i;
        c.len = headerNumber(text, length, &c.lenText);
        std::vector<std::string> pk;
        // The 'Peak acceleration' wording is looked for anywhere in the header; only without it is
        // the 'Units of ... Max' form tried, from the start of a line.
        if (!find(text, peak1, pk)) {
            lineToken(head, peak2, &pk);
        }
        if (!pk.empty()) {
            withPeak(c, pk[0], pk[1]);
        }
        std::vector<std::string> tm;
        if (find(text, startTime, tm)) {
            // The date's third number goes first: 1/17/1994 is passed as 1994, 1, 17.
            c.start = isoTime(looseNumber(tm[2]), looseNumber(tm[0]), looseNumber(tm[1]),
                              looseNumber(tm[3]), looseNumber(tm[4]), looseNumber(tm[5]), 0);
        }
        c.header = head;
        if (r.units.empty()) {
            r.units = u;
        } else if (r.units != u) {
            rec.fail(
                i, format("the channels' units differ (%s, then %s)", r.units.c_str(), u.c_str()));
        }
        if (r.station.empty()) {
            r.station = token(text, stationNo);
        }
        r.chans.push_back(std::move(c));
    }
    // This has to come before the check below: a channel exists only if there was a block, which
    // makes blocks.back() valid there.
    if (r.chans.empty()) {
        rec.fail(0, "a CSMIP file with no acceleration block");
    }
    // Nothing but blanks after the last channel's end.
    if (!ends.empty() && ends.back() > blocks.back().line) {
        const int after = nextNonBlank(rec, ends.back() + 1);
        if (after <= rec.n) {
            rec.fail(after,
                     format("%s after the end (/&) of the last channel",
                            rec.quoted(rec.lineStart(after), rec.lineLength(after)).c_str()));
        }
    }
    return r;
}
