// USGS SMC: 11 text lines, 48 integers (8I10), 50 reals (5E15.7), comment
// lines starting with '|', then the values 8 to a line in 10 columns.
#include <algorithm>
#include <cstdio>

#include "fields.h"
#include "formats.h"

// Turns the text of an SMC record into a single acceleration channel. The fixed-column headers are
// read first, because they give the number of comment lines, which places the samples, and the
// number of values to read. A usable sampling rate makes the values evenly spaced samples;
// otherwise they are split into times and samples, and the step comes from the times.
RecordSet readSmc(const RecordText& rec)
{
    if (rec.n < 28) {
        rec.fail(rec.n, "an SMC file has 27 header lines, then comments and data");
    }
    const std::string line1 = rec.line(1);
    int type = -1;
    // Only the leading integer is read, so a line such as "2 corrected" passes as type 2.
    if (std::sscanf(line1.c_str(), "%d", &type) != 1 || type < 0 || type > 2) {
        rec.fail(1, format("an SMC file of type %s holds no acceleration record",
                           excerpt(trim(line1)).c_str()));
    }
    const std::vector<double> ints = fixedValues(rec, 12, 48, 8, 10, true, "integer-header values");
    const std::vector<double> reals = fixedValues(rec, 18, 50, 5, 15, false, "real-header values");
    const double nc = ints[15];
    const double n = ints[16];
    if (nc < 0 || n < 0) {
        rec.fail(13, "the integer header gives no count of comment lines or of values");
    }
    // A comment count past the file's end fails on the first line it lacks.
    const int ncom = static_cast<int>(std::min(nc, static_cast<double>(rec.n)));
    // Ten columns can hold a count too large for an int, hence the cap at rec.n before the cast; a
    // capped count makes the loop go one line further.
    for (int i = 28; i <= 27 + ncom + (nc > ncom ? 1 : 0); ++i) {
        const std::string l = rec.line(i);
        if (l.empty() || l[0] != '|') {
            rec.fail(
                i,
                format("the header counts %.0f comment lines, but this one does not start with '|'",
                       nc));
        }
    }
    const int first = 28 + ncom;
    if (n == 0) {
        rec.fail(13, "the integer header declares no values");
    }
    const long long count = static_cast<long long>(n);
    std::vector<double> v = fixedValues(rec, first, count, 8, 10, false, "samples");
    // Rounded up to whole lines: 20 values take 3, so the check starts at first + 3.
    warnTrailing(rec, first + static_cast<int>((count + 7) / 8), format("%lld values", count));
    const double rate = reals[1];
    Channel c;
    // Also false for a NaN rate, which then takes the pair branch.
    if (rate > 0 && rate < 1e30) {
        c.p = std::move(v);
        c.dt = 1 / rate;
    } else {
        // No sampling rate: the values are time-value pairs.
        if (count % 2 != 0) {
            rec.fail(first, "no sampling rate, and an odd count of values for time-value pairs");
        }
        std::vector<double> t;
        std::vector<int> lines;
        for (long long k = 0; k < count; k += 2) {
            t.push_back(v[static_cast<std::size_t>(k)]);
            c.p.push_back(v[static_cast<std::size_t>(k + 1)]);
            // Eight values make four whole pairs, so none straddles two lines: k = 10 lies on line
            // first + 1.
            lines.push_back(first + static_cast<int>(k / 8));
        }
        c.dt = evenly(rec, t, lines);
    }
    const std::vector<std::string> head = rec.lines(1, 11);
    static const std::regex component = pattern("component\\s*=\\s*(\\S+)");
    static const std::regex peak = pattern((std::string("pk[a-z ]*=\\s*(") + NUMBER + ")").c_str());
    // The lazy group stops before the blanks that precede "component", so a station name may
    // itself contain blanks.
    static const std::regex station = pattern("station\\s*=\\s*(.*?)\\s+component");
    c.label = trim(token(head[5], component));
    c.line = first;
    withPeak(c, token(head[6], peak));
    c.header = head;
    const std::vector<std::string> comments = rec.lines(28, 27 + ncom);
    c.header.insert(c.header.end(), comments.begin(), comments.end());
    RecordSet r;
    r.format = "smc";
    r.units = "cm/s^2";
    r.station = trim(token(head[5], station));
    r.chans.push_back(std::move(c));
    return r;
}
