// GeoNet V1A / V2A: per component 16 text lines, 40 integers (10I8), 60
// reals (10F8), then the acceleration, velocity and displacement counts
// the integers 34 to 36 give, 10 a line in 8 columns.
#include <cmath>

#include "fields.h"
#include "formats.h"

// Each pass of the loop reads one component: i is its first text line, and j runs past its
// samples, velocities and displacements, so that the next pass starts there. The channels come out
// in file order, and the station is the first site text found.
RecordSet readGeonet(const RecordText& rec)
{
    RecordSet r;
    r.format = "geonet";
    r.units = "mm/s^2";
    int i = 1;
    static const std::regex points = pattern("^Number of points\\s+(\\d+)");
    static const std::regex component = pattern("^Component\\s+(\\S+)");
    static const std::regex duration =
        pattern((std::string("Duration\\s+(") + NUMBER + ")").c_str());
    static const std::regex peak = pattern((std::string("^Acceleration:\\s*peak\\s+(") + NUMBER +
                                            ")\\s*\\S+\\s*at\\s*(" + NUMBER + ")")
                                               .c_str(),
                                           true);
    static const std::regex site = pattern("^Site\\s+(\\S+)");
    while (true) {
        i = nextNonBlank(rec, i);
        if (i > rec.n) {
            break;
        }
        // The header takes 16 text lines, 4 of integers and 6 of reals, i to i + 25, so line i +
        // 26 must exist to hold the first samples.
        if (i + 26 > rec.n) {
            rec.fail(rec.n, "the file ends within a component's header");
        }
        const std::vector<std::string> text = rec.lines(i, i + 15);
        const std::vector<double> ints =
            fixedValues(rec, i + 16, 40, 10, 8, true, "integer-header values");
        const std::vector<double> reals =
            fixedValues(rec, i + 20, 60, 10, 8, false, "real-header values");
        // Integer 34 is ints[33]. Integers 31 to 40 stand on line i + 19, the line that the
        // refusals below name.
        const double counts[3] = {ints[33], ints[34], ints[35]};
        if (counts[0] < 0 || counts[1] < 0 || counts[2] < 0) {
            rec.fail(i + 19, "negative sample counts in the integer header");
        }
        const int first = i + 26;
        if (counts[0] == 0) {
            rec.fail(i + 19, "the integer header declares no acceleration samples");
        }
        const long long na = static_cast<long long>(counts[0]);
        Channel c;
        c.p = fixedValues(rec, first, na, 10, 8, false, "acceleration samples");
        // Rounds up to whole lines: 1001 samples take (1001 + 9) / 10 = 101 lines.
        int j = first + static_cast<int>((na + 9) / 10);
        j = skipBlock(rec, j, static_cast<long long>(counts[1]), 10, "velocity values");
        j = skipBlock(rec, j, static_cast<long long>(counts[2]), 10, "displacement values");
        // NaN where the tenth text line has no such count, and then the comparison is skipped.
        const double stated = headerNumber(text[9], points);
        if (!std::isnan(stated) && stated != counts[0]) {
            rec.fail(
                i + 9,
                format("%.0f points in the text, %.0f acceleration samples in the integer header",
                       stated, counts[0]));
        }
        c.label = token(text[12], component);
        // Real 26 stands on the third line of reals, i + 22.
        c.dt = reals[25];
        c.line = first;
        if (!(c.dt > 0 && std::isfinite(c.dt))) {
            rec.fail(i + 22, "the real header gives no sampling interval (real value 26)");
        }
        c.len = headerNumber(text[9], duration, &c.lenText);
        std::vector<std::string> pk;
        // pk holds only the groups: the peak, then its time.
        if (find(text[13], peak, pk)) {
            withPeak(c, pk[0], pk[1]);
        }
        // Integer 40 is in thousandths of a second: 12345 gives 12.345 s.
        c.start =
            isoTime(ints[8], ints[9], ints[18], ints[19], ints[38], ints[39] / 1000, 0);  // UT
        c.header = text;
        r.chans.push_back(std::move(c));
        if (r.station.empty()) {
            r.station = token(text[1], site);
        }
        i = j;
    }
    if (r.chans.empty()) {
        rec.fail(0, "a GeoNet file with no component");
    }
    return r;
}
