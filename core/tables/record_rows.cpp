// One record's rows of the table: its files read in the table's unit, its
// measures and spectra, the metadata a report needs, the numbers written.
#include <cmath>
#include <new>

#include "measures/ground_motion_measures.h"
#include "oscillators/peak_response_sweep.h"
#include "records/read_record.h"
#include "records/record_text.h"
#include "oscillators/rotd_peaks.h"
#include "oscillators/substep_count.h"
#include "tables/record_rows.h"
#include "tables/table_text.h"

namespace {

// Why a record has no rows (the errors file's message).
struct RecordFailure {
    std::string message;
};

[[noreturn]] void fail(const std::string& message) { throw RecordFailure{message}; }

// The readers' warnings for a record: in order, each once, one line each,
// those the caller turned off left out.
struct Warnings {
    const std::vector<std::string>& silenced;
    std::vector<RecordWarning> seen;
    std::vector<std::string> lines;

    void add(const std::vector<RecordWarning>& warnings)
    {
        for (const RecordWarning& w : warnings) {
            bool known = false;
            for (const RecordWarning& s : seen) {
                known = known || (s.id == w.id && s.text == w.text);
            }
            bool off = false;
            for (const std::string& id : silenced) {
                off = off || id == w.id;
            }
            if (!known && !off) {
                seen.push_back(w);
                lines.push_back(oneLine(w.text));
            }
        }
    }
};

// A component as read.
struct Component {
    std::vector<double> p;
    double dt = 0;
    RecordInfo info;
};

// Reads one component (its channel as options say) in the table's unit,
// its warnings kept, a file of no stated unit refused in the table's words.
Component readComponent(RecordText text, const RecordOptions& options, Warnings* warned)
{
    std::vector<RecordWarning> before;
    try {
        RecordRead r = readRecordText(std::move(text), options, &before);
        warned->add(r.warnings);
        Component c;
        c.p = std::move(r.p);
        c.dt = r.dt;
        c.info = std::move(r.info);
        return c;
    } catch (const RecordError& e) {
        warned->add(before);
        if (!e.whole && e.message == RECORD_NO_UNIT) {
            fail(
                format("%s does not say its unit: give RecordUnits (g, cm/s^2, mm/s^2 or m/s^2) "
                       "for the records that state none",
                       e.file.c_str()));
        }
        throw;
    }
}

// yyyy-mm-ddTHH:MM:SS.FFFZ (the readers' form) as seconds from 1970
// (UTC); false for any other text.
bool utcSeconds(const std::string& t, double* seconds)
{
    static const char FORM[] = "dddd-dd-ddTdd:dd:dd.dddZ";
    if (t.size() != sizeof FORM - 1) {
        return false;
    }
    for (std::size_t k = 0; k < t.size(); ++k) {
        const bool digit = t[k] >= '0' && t[k] <= '9';
        if (FORM[k] == 'd' ? !digit : t[k] != FORM[k]) {
            return false;
        }
    }
    const auto part = [&t](std::size_t at, std::size_t count) {
        int v = 0;
        for (std::size_t k = at; k < at + count; ++k) {
            v = v * 10 + (t[k] - '0');
        }
        return v;
    };
    const int y = part(0, 4), mo = part(5, 2), d = part(8, 2);
    // Days from 1970-01-01 of the proleptic Gregorian date.
    const int yy = mo <= 2 ? y - 1 : y;
    const int era = (yy >= 0 ? yy : yy - 399) / 400;
    const int yoe = yy - era * 400;
    const int doy = (153 * (mo + (mo > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    const double days = static_cast<double>(era) * 146097.0 + doe - 719468.0;
    const double ms = ((days * 24.0 + part(11, 2)) * 60.0 + part(14, 2)) * 60000.0 +
                      (part(17, 2) * 1000.0 + part(20, 3));
    *seconds = ms / 1000.0;
    return true;
}

// The components of one record share their step (to a billionth, as
// steps taken from time columns may differ in the last bits; the first's
// is used), their length, their station and, to within a step, their
// start, where both state them.
void checkPair(const Component& a, const Component& b)
{
    if (std::fabs(a.dt - b.dt) > 1e-9 * a.dt) {
        fail(format("the components have different steps (%.10g and %.10g)", a.dt, b.dt));
    }
    if (a.p.size() != b.p.size()) {
        fail(format("the components have different lengths (%zu and %zu samples)", a.p.size(),
                    b.p.size()));
    }
    const std::string& s1 = a.info.station;
    const std::string& s2 = b.info.station;
    if (!s1.empty() && !s2.empty() && s1 != s2) {
        fail(format("the components are of different stations ('%s' and '%s')", s1.c_str(),
                    s2.c_str()));
    }
    const std::string& t1 = a.info.start;
    const std::string& t2 = b.info.start;
    if (!t1.empty() && !t2.empty() && t1 != t2) {
        double u1 = 0, u2 = 0;
        const bool times = utcSeconds(t1, &u1) && utcSeconds(t2, &u2);
        if (!times || std::fabs(u1 - u2) > a.dt) {
            fail(format("the components start more than a step apart (%s and %s)", t1.c_str(),
                        t2.c_str()));
        }
    }
}

// The components of a record: two files; or one file with two horizontal
// channels (a pair); or one file of one component (pair false).
std::vector<Component> readComponents(const std::vector<std::string>& files,
                                      const TableOptions& options, Warnings* warned)
{
    RecordOptions o;
    o.units = options.units;
    o.unstatedUnits = options.recordUnits;
    std::vector<Component> c;
    if (files.size() == 2) {
        c.push_back(readComponent(loadRecordText(files[0]), o, warned));
        c.push_back(readComponent(loadRecordText(files[1]), o, warned));
        checkPair(c[0], c[1]);
        return c;
    }
    // The first channel (of a file of one channel, the only one), and what
    // the file holds: a file of several acceleration channels makes a pair
    // of the two horizontal ones (info.horizontal).
    const RecordText text = loadRecordText(files[0]);
    o.channelIndex = 1;
    Component first = readComponent(text, o, warned);
    const RecordInfo& info = first.info;
    if (info.channels.size() <= 1) {
        c.push_back(std::move(first));
        return c;
    }
    if (info.horizontal.size() != 2) {
        fail(
            format("%s holds %zu acceleration channels (%s), %zu of them horizontal: a record "
                   "is one component or two horizontal ones",
                   files[0].c_str(), info.channels.size(), join(info.channels, ", ").c_str(),
                   info.horizontal.size()));
    }
    const std::vector<double> horizontal = info.horizontal;
    for (double k : horizontal) {
        if (k == 1) {
            c.push_back(std::move(first));
        } else {
            o.channelIndex = static_cast<int>(k);
            c.push_back(readComponent(text, o, warned));
        }
    }
    checkPair(c[0], c[1]);
    return c;
}

// The table's unit of acceleration, known once for a record: standard
// gravity in it, and the measures' conversions, one multiplication or one
// division by a unit's value in the other (9.80665 m/s^2 per g), as the
// readers convert.
enum class TableUnit { G, CM_S2, M_S2 };

TableUnit unitOf(const std::string& unit)
{
    return unit == "g" ? TableUnit::G : unit == "cm/s^2" ? TableUnit::CM_S2 : TableUnit::M_S2;
}

double gravityIn(TableUnit unit)
{
    return unit == TableUnit::G ? 1.0 : unit == TableUnit::CM_S2 ? 980.665 : 9.80665;
}

// U s (and U s^2) in cm/s (and cm).
double inCentimetres(double x, TableUnit unit)
{
    return unit == TableUnit::G ? x * 980.665 : unit == TableUnit::M_S2 ? x * 100.0 : x;
}

// U s in m/s.
double inMetres(double x, TableUnit unit)
{
    return unit == TableUnit::G ? x * 9.80665 : unit == TableUnit::CM_S2 ? x / 100.0 : x;
}

// A field of text as the table writes it.
void field(std::string& row, const std::string& text)
{
    row += ',';
    row += csvField(text);
}

// A number as tableNumber writes it, put straight into the row.
void number(std::string& row, double x)
{
    char text[TABLE_NUMBER_MOST + 1];
    text[0] = ',';
    row.append(text, tableNumberInto(x, text + 1));
}

// The spectra refuse, as their plug-ins do, a period with no
// representable substep count.
void checkSubsteps(const char* plugin, double dt, const TableOptions& o)
{
    for (double T : o.periods) {
        if (!substepCountFits(dt, T)) {
            fail(format("%s: Period too short for the sampling step: over 2147483647 substeps.",
                        plugin));
        }
    }
}

void computeRows(const ListedRecord& record, const TableOptions& o, RecordScratch* scratch,
                 StopCheck stop, Warnings* warned, RecordRows* out)
{
    if (!record.problem.empty()) {
        fail(record.problem);
    }
    if (record.files.empty()) {
        fail("the line names no file");
    }
    const std::vector<Component> c = readComponents(record.files, o, warned);
    const bool pair = c.size() == 2;
    if (pair && record.names.size() == 1) {
        const std::string name = csvField(record.names[0]);
        out->prefix = std::to_string(record.line) + "," + name + "," + name;
    }
    const double dt = c[0].dt;
    const std::size_t samples = c[0].p.size();
    if (samples > 2147483647u) {
        fail("the record has more than 2147483647 samples");
    }
    const int n = static_cast<int>(samples);
    const int np = static_cast<int>(o.periods.size());
    const int nd = static_cast<int>(o.zetas.size());
    const int nq = pair ? static_cast<int>(o.percentiles.size()) : 1;
    if (static_cast<double>(np) * nd * nq > 2147483647.0) {
        fail(pair ? "rotdpeaks: Result would have more than 2147483647 elements."
                  : "oscpeaks: Table of periods by damping ratios too large for this build to "
                    "address.");
    }
    checkSubsteps(pair ? "rotdpeaks" : "oscpeaks", dt, o);

    const std::size_t nps = static_cast<std::size_t>(np), nds = static_cast<std::size_t>(nd);
    scratch->table.resize(nps * nds * static_cast<std::size_t>(nq));
    double* table = scratch->table.data();
    const TableUnit unit = unitOf(o.units);
    const double g = gravityIn(unit);
    std::vector<GroundMotionMeasures>& m = scratch->measures;
    m.resize(static_cast<std::size_t>(nq));
    if (pair) {
        scratch->rotd.resize(static_cast<std::size_t>(ROTD_SCRATCH));
        rotdPeaks(dt, o.zetas.data(), nd, o.periods.data(), np, c[0].p.data(), c[1].p.data(), n,
                  o.percentiles.data(), nq, table, scratch->rotd.data(), stop);
        if (stop && stop()) {
            out->stopped = true;
            return;
        }
        pairMotionMeasures(dt, c[0].p.data(), c[1].p.data(), n, g, o.percentiles.data(), nq,
                           m.data());
    } else {
        peakResponseSweep(dt, o.zetas.data(), nd, o.periods.data(), np, c[0].p.data(), n, table,
                          stop);
        if (stop && stop()) {
            out->stopped = true;
            return;
        }
        groundMotionMeasures(dt, c[0].p.data(), n, g, m.data());
    }

    // What every row of the record begins with.
    std::string head = out->prefix;
    for (std::size_t k = 0; k < 2; ++k) {
        const RecordInfo* info = k < c.size() ? &c[k].info : nullptr;
        field(head, info ? info->station : std::string());
        field(head, info ? info->component : std::string());
        field(head, info ? info->start : std::string());
    }
    number(head, dt);
    head += ',' + std::to_string(n);

    // What follows the damping ratio in each row of percentile q: the
    // measure's name, the unit and the measures, the same at every damping
    // ratio, so written once.
    std::vector<std::string> measured(static_cast<std::size_t>(nq));
    for (int q = 0; q < nq; ++q) {
        const GroundMotionMeasures& x = m[static_cast<std::size_t>(q)];
        std::string& text = measured[static_cast<std::size_t>(q)];
        field(text, pair ? rotdMeasure(o.percentiles[static_cast<std::size_t>(q)]) : "PSA");
        field(text, o.units);
        number(text, x.pga);
        number(text, inCentimetres(x.pgv, unit));
        number(text, inCentimetres(x.pgd, unit));
        number(text, x.cav);
        number(text, inMetres(x.arias, unit));
        number(text, x.d5_75);
        number(text, x.d5_95);
    }
    std::string rows;
    const std::size_t rowCount = nds * static_cast<std::size_t>(nq);
    const std::size_t measuredSize = measured.empty() ? 0 : measured[0].size();
    rows.reserve(rowCount * (head.size() + measuredSize + (nps + 1) * (TABLE_NUMBER_MOST + 1)));
    for (int i = 0; i < nd; ++i) {
        for (int q = 0; q < nq; ++q) {
            rows += head;
            number(rows, o.zetas[static_cast<std::size_t>(i)]);
            rows += measured[static_cast<std::size_t>(q)];
            const double* spectrum =
                table + (static_cast<std::size_t>(q) * nds + static_cast<std::size_t>(i)) * nps;
            for (int j = 0; j < np; ++j) {
                number(rows, spectrum[j]);
            }
            rows += '\n';
        }
    }
    out->rows = std::move(rows);
}

}  // namespace

std::string tableHeader(const TableOptions& options)
{
    std::string text =
        "record,component1,component2,station1,channel1,start1,station2,"
        "channel2,start2,dt,npts,damping,measure,units,PGA,PGV,PGD,CAV,AI,"
        "D5_75,D5_95";
    for (double T : options.periods) {
        text += ',';
        text += periodColumn(T);
    }
    return text;
}

RecordRows computeRecord(const ListedRecord& record, const TableOptions& options,
                         RecordScratch* scratch, StopCheck stop)
{
    RecordRows out;
    const std::string first = record.names.empty() ? std::string() : record.names[0];
    const std::string second = record.names.size() < 2 ? std::string() : record.names[1];
    out.prefix = std::to_string(record.line) + "," + csvField(first) + "," + csvField(second);
    Warnings warned{options.silenced, {}, {}};
    RecordScratch own;
    try {
        computeRows(record, options, scratch ? scratch : &own, stop, &warned, &out);
    } catch (const RecordFailure& e) {
        out.message = oneLine(e.message);
    } catch (const RecordError& e) {
        out.message = oneLine(e.text());
    } catch (const std::bad_alloc&) {
        out.message = "out of memory for the record";
    } catch (const std::exception& e) {
        out.message = oneLine(e.what());
    }
    if (!out.message.empty() || out.stopped) {
        out.rows.clear();
    }
    if (out.message.empty() && out.rows.empty() && !out.stopped) {
        out.message = "failed without a message";
    }
    out.warnings = std::move(warned.lines);
    return out;
}
