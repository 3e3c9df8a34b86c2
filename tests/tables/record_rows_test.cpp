// The record-set engine's per-record half: the list read as recordtable
// reads it, the options' checks, the numbers, and one record's rows against
// the core's readers, measures and spectra called directly.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "measures/ground_motion_measures.h"
#include "oscillators/peak_response_sweep.h"
#include "records/read_record.h"
#include "oscillators/rotd_peaks.h"
#include "tables/nga_west2_periods.h"
#include "tables/record_rows.h"
#include "tables/table_text.h"
#include "double_bits.h"

namespace {

// Root of the recorded sample files. The tests that need them ask exists() first and skip, or
// leave the record out, where they are not installed.
const std::string DATA = OSC_DATA_DIR;

// Tells whether the file can be opened for reading, which is what the tests need to know before
// they use it.
bool exists(const std::string& file)
{
    std::ifstream f(file);
    return f.good();
}

// Binary mode keeps the bytes as they are, carriage returns included. A file that is empty or
// cannot be opened gives an empty string.
std::string bytesOf(const std::string& file)
{
    std::ifstream f(file, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

// A folder of its own for each test, removed at its end.
class Folder {
public:
    Folder()
    {
        // mkdtemp overwrites the six X in place, so the name must be a writable array and not a
        // pointer to a literal. The name it picks is new, so tests running at the same time do not
        // share a folder.
        char name[] = "/tmp/record_rows_XXXXXX";
        path_ = mkdtemp(name);
    }
    ~Folder()
    {
        // rmdir removes only an empty folder, so the files go first. A name written twice stands
        // in files_ twice; its second removal simply fails.
        for (const std::string& f : files_) {
            std::remove(f.c_str());
        }
        rmdir(path_.c_str());
    }
    const std::string& path() const { return path_; }
    // Creates or overwrites a file in the folder and remembers it for the destructor; a file put
    // there by other means would keep the folder from being removed.
    std::string write(const std::string& name, const std::string& bytes)
    {
        const std::string file = path_ + "/" + name;
        // The temporary stream closes at the end of this statement, so the bytes are in the file
        // before its path is handed out.
        std::ofstream(file, std::ios::binary) << bytes;
        files_.push_back(file);
        return file;
    }

private:
    std::string path_;
    // Full paths, in the order written.
    std::vector<std::string> files_;
};

// A reproducible ground-motion-like record: decaying harmonics.
std::vector<double> synthetic(int n, double dt, int seed)
{
    std::vector<double> p(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k) {
        const double t = k * dt;
        double x = 0;
        for (int h = 1; h <= 3; ++h) {
            // Three harmonics with amplitudes 1, 1/2 and 1/3. The seed moves both the frequency
            // and the phase, so two seeds give two different components.
            x += std::sin((1.3 * h + 0.7 * seed) * t + seed) / h;
        }
        // The envelope t exp(-t / 2) starts at 0, is largest at t = 2 s and then decays, so the
        // record begins at rest.
        p[static_cast<std::size_t>(k)] = 0.2 * x * t * std::exp(-0.5 * t);
    }
    return p;
}

// A PEER .AT2 file of the samples in g (or in unit, as its header states).
std::string peerText(const std::vector<double>& p, double dt, const char* unit = "G")
{
    char line[256];
    // The step is written with four decimals, so a test's dt must need no more: 0.005 and 0.01
    // read back as given.
    std::snprintf(line, sizeof line,
                  "PEER NGA STRONG MOTION DATABASE RECORD\nTest record\n"
                  "ACCELERATION TIME SERIES IN UNITS OF %s\nNPTS=%7zu, DT=%9.4f SEC\n",
                  unit, p.size(), dt);
    std::string text = line;
    for (std::size_t k = 0; k < p.size(); ++k) {
        // 17 significant digits, enough for a double to read back to the same bits; the tests
        // compare bits with what the readers return.
        std::snprintf(line, sizeof line, " %24.16E", p[k]);
        text += line;
        // Five samples to a line, and the last line is ended even when it is short.
        if (k % 5 == 4 || k + 1 == p.size()) {
            text += '\n';
        }
    }
    return text;
}

// Two columns, time and sample, with no unit anywhere.
std::string columnsText(const std::vector<double>& p, double dt)
{
    std::string text;
    char line[128];
    for (std::size_t k = 0; k < p.size(); ++k) {
        // The time needs dt to fit in four decimals; the sample has the 17 digits that bring a
        // double back exactly.
        std::snprintf(line, sizeof line, "%.4f %.17g\n", static_cast<double>(k) * dt, p[k]);
        text += line;
    }
    return text;
}

// A COSMOS V0 file of one channel of raw counts.
std::string cosmosCounts(const std::vector<int>& counts)
{
    std::string text;
    char buf[256];
    text += "Raw acceleration counts   (Format v01.20 with 13 text lines) Src: test\n";
    for (int k = 2; k <= 13; ++k) {
        text += k == 9 ? "Sta Chan  1: 360 deg (Rcrdr Chan  1)\n" : "Test record\n";
    }
    text += " 100 Integer-header values follow on  10 lines, Format= (10I8)\n";
    for (int k = 1; k <= 100; ++k) {
        // Header values count from 1. Three are set and the others hold -999; the 50 is the same
        // code that the data line further down gives for counts.
        std::snprintf(buf, sizeof buf, "%8d", k == 1 ? 0 : k == 3 ? 50 : k == 4 ? 120 : -999);
        text += buf;
        // Ten values a line fill the ten lines announced.
        text += k % 10 == 0 ? "\n" : "";
    }
    text += " 100 Real-header values follow on  17 lines, Format= (6F13.6)\n";
    for (int k = 1; k <= 100; ++k) {
        // Value 34 is 0.01, and value 35 is that times the number of samples: 0.11 for eleven
        // counts.
        const double v = k == 34   ? 0.01
                         : k == 35 ? 0.01 * static_cast<double>(counts.size())
                                   : -999;
        std::snprintf(buf, sizeof buf, "%13.6f", v);
        text += buf;
        // Six values a line: 16 full lines and one of four make the 17 lines announced.
        text += k % 6 == 0 || k == 100 ? "\n" : "";
    }
    text += "   1 Comment line(s) follow, each starting with a \"|\":\n| test\n";
    std::snprintf(buf, sizeof buf,
                  "%8zu raw accel.   pts, approx    0 secs, units=counts (50),Format=(10I8)\n",
                  counts.size());
    text += buf;
    for (std::size_t k = 0; k < counts.size(); ++k) {
        std::snprintf(buf, sizeof buf, "%8d", counts[k]);
        text += buf;
        // Ten samples a line, with a short last line ended too: eleven counts take two lines.
        text += k % 10 == 9 || k + 1 == counts.size() ? "\n" : "";
    }
    return text + "End-of-data for Chan  1 raw accel.\n";
}

// The fields of a CSV line (quotes as csvField writes them).
std::vector<std::string> fields(const std::string& line)
{
    // Starts with one empty field, so an empty line has one field and "a," has two. A row's empty
    // columns therefore count, and fixed column numbers can be used on the result.
    std::vector<std::string> out(1);
    bool quoted = false;
    for (std::size_t k = 0; k < line.size(); ++k) {
        const char c = line[k];
        if (quoted) {
            // A doubled quote inside quotes stands for one. This must be tested before the closing
            // quote, and the second of the two is skipped, or it would end the field.
            if (c == '"' && k + 1 < line.size() && line[k + 1] == '"') {
                out.back() += '"';
                ++k;
            } else if (c == '"') {
                quoted = false;
            } else {
                out.back() += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            out.emplace_back();
        } else {
            out.back() += c;
        }
    }
    return out;
}

// Stricter than a plain split: the text must end with a line feed. For "a\nb" the loop leaves at
// b, the rest is not returned and the expectation fails. Empty text gives no lines.
std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t a = 0;
    for (std::size_t b; (b = text.find('\n', a)) != std::string::npos; a = b + 1) {
        lines.push_back(text.substr(a, b - a));
    }
    EXPECT_EQ(a, text.size()) << "rows end with a line feed";
    return lines;
}

double number(const std::string& text)
{
    // from_chars leaves x alone when it cannot read a number, so a failed read returns NaN and not
    // a plausible value.
    double x = std::nan("");
    const auto r = std::from_chars(text.data(), text.data() + text.size(), x);
    // The whole text must be used up: "1.5x" stops early and fails, where a looser reader would
    // accept it.
    EXPECT_TRUE(r.ec == std::errc() && r.ptr == text.data() + text.size()) << text;
    return x;
}

// Builds a record without going through a list file. The names serve as the paths as well, so the
// tests pass full paths.
ListedRecord listed(int line, const std::vector<std::string>& files)
{
    ListedRecord r;
    r.line = line;
    r.names = files;
    r.files = files;
    return r;
}

// checkTableOptions both checks and completes through its pointer: it fills in default periods and
// tidies units. Working on a copy returns the completed options and leaves the caller's alone.
// Refused options throw out of here and fail the test.
TableOptions checked(TableOptions o)
{
    checkTableOptions("recordtable", &o);
    return o;
}

// The columns before the measures, and where each begins.
const int COLUMNS_BEFORE_MEASURES = 14;  // record ... units
// In the order of the table's columns, which is also the order of want in expectNumbers. The index
// k is shared by both, so a change of order must be made in both places.
const char* const MEASURES[] = {"PGA", "PGV", "PGD", "CAV", "AI", "D5_75", "D5_95"};

// The row's measures and spectrum, checked bit for bit against the core's.
void expectNumbers(const std::vector<std::string>& f, const GroundMotionMeasures& m,
                   double velocityFactor, double ariasFactor, bool ariasDivides,
                   const double* spectrum, int np, const std::string& where)
{
    // Guards the indexing below: with five periods a row has 14 + 7 + 5 = 26 fields. An ASSERT
    // leaves only this function, and the calling test goes on.
    ASSERT_EQ(f.size(), static_cast<std::size_t>(COLUMNS_BEFORE_MEASURES + 7 + np)) << where;
    // Dividing by 100 and multiplying by 0.01 can differ in the last bit. As bits are compared,
    // the caller says which of the two the table does.
    const double arias = ariasDivides ? m.arias / ariasFactor : m.arias * ariasFactor;
    // Velocity and displacement share one factor. PGA and CAV stay in the table's unit, and the
    // two durations need no conversion.
    const double want[] = {
        m.pga, m.pgv * velocityFactor, m.pgd * velocityFactor, m.cav, arias, m.d5_75, m.d5_95};
    for (std::size_t k = 0; k < 7; ++k) {
        // Comparing bits is stricter than ==: it tells -0 from 0, and it also accepts a NaN that
        // matches.
        EXPECT_EQ(bitsOf(number(f[COLUMNS_BEFORE_MEASURES + k])), bitsOf(want[k]))
            << where << ": " << MEASURES[k];
    }
    for (int j = 0; j < np; ++j) {
        EXPECT_EQ(bitsOf(number(f[static_cast<std::size_t>(COLUMNS_BEFORE_MEASURES + 7 + j)])),
                  bitsOf(spectrum[j]))
            << where << ": period " << j;
    }
}

// The RotD percentiles of the peak absolute sample, written as recordtable
// wrote them before the pair measures (rotatedPeak): theta = (k pi) / 180,
// the peak of |p1 cos + p2 sin| over the samples, sorted, the percentile
// at position nn / 100 * 180 + 0.5 interpolated as (1 - f) a + f b.
double rotatedPeak(const std::vector<double>& p1, const std::vector<double>& p2, double nn)
{
    // One angle per degree over half a turn. Turning by a further 180 degrees only flips the sign,
    // which the absolute value removes.
    std::vector<double> peaks(180);
    for (int k = 0; k < 180; ++k) {
        // The product comes before the division on purpose: k * (pi / 180) may round differently,
        // and the result is compared bit for bit.
        const double theta = (k * 3.141592653589793) / 180;
        const double c = std::cos(theta), s = std::sin(theta);
        double m = 0;
        for (std::size_t i = 0; i < p1.size(); ++i) {
            m = std::max(m, std::fabs(p1[i] * c + p2[i] * s));
        }
        peaks[static_cast<std::size_t>(k)] = m;
    }
    std::sort(peaks.begin(), peaks.end());
    // Positions count from 1 in the sorted peaks. For nn = 50 it is 90.5, halfway between the 90th
    // and 91st peak; 0 gives 0.5 and 100 gives 180.5, which the two tests below turn into the
    // smallest and the largest.
    const double pos = nn / 100 * 180 + 0.5;
    if (pos <= 1) {
        return peaks[0];
    }
    if (pos >= 180) {
        return peaks[179];
    }
    const int lo = static_cast<int>(std::floor(pos));
    const double f = pos - lo;
    if (f == 0) {
        return peaks[static_cast<std::size_t>(lo - 1)];
    }
    // Here lo is from 1 to 179, so lo - 1 and lo are both valid indexes. For nn = 50, lo is 90 and
    // f is 0.5: the mean of peaks[89] and peaks[90].
    return (1 - f) * peaks[static_cast<std::size_t>(lo - 1)] +
           f * peaks[static_cast<std::size_t>(lo)];
}

// Returns the message of the refusal, or an empty string when the options are accepted. The
// options come by value, so the completion made by the check is lost here; a test that needs it
// calls checked().
std::string refusal(TableOptions o)
{
    try {
        checkTableOptions("recordtable", &o);
    } catch (const RecordError& e) {
        return e.text();
    }
    return "";
}

// ---------------------------------------------------------------------------
// The list.

struct ListCase {
    // Ends at its first NUL, so the list with a NUL byte is tested elsewhere, from a string with a
    // stated length.
    const char* text;
    // The records: line, names joined by '|', problem ("" none).
    std::vector<std::tuple<int, std::string, std::string>> records;
};

// Makes names comparable as one text: {"", "b"} becomes "|b", which shows that an empty name still
// takes its place. No names and one empty name both give "".
std::string joined(const std::vector<std::string>& v)
{
    std::string s;
    for (std::size_t k = 0; k < v.size(); ++k) {
        s += (k ? "|" : "") + v[k];
    }
    return s;
}

// A line with a problem stays in the list as a record with its names and its message; it neither
// stops the reading nor disappears.
TEST(RecordList, LinesNamesQuotesAndComments)
{
    const std::string quote = "a quote is not closed, or a name runs into a quoted one";
    const std::string three =
        "the line names 3 files; a record is one file (a single component) "
        "or two (the horizontal components)";
    // The byte-order mark is a literal of its own, closed before the a: a hex escape takes as many
    // hex digits as follow, and a is one.
    const ListCase cases[] = {
        {"", {}},
        {"\n\n  \t\n", {}},
        {"a.AT2 b.AT2\nc.AT2\n", {{1, "a.AT2|b.AT2", ""}, {2, "c.AT2", ""}}},
        // Line ends LF, CR LF and CR; no line end after the last.
        {"a\r\nb\rc\nd", {{1, "a", ""}, {2, "b", ""}, {3, "c", ""}, {4, "d", ""}}},
        // A byte-order mark is no name; tabs separate.
        {"\xEF\xBB\xBF"
         "a\tb\n",
         {{1, "a|b", ""}}},
        // Comments: whole lines, and an unquoted word starting with # or %
        // (a quote after it no problem); # inside a word is a name.
        {"# head\n  % too\na # x \"y\nb%c d\n\"#q\" %e\n",
         {{3, "a", ""}, {4, "b%c|d", ""}, {5, "#q", ""}}},
        // Quotes: blanks inside; single quotes; a quote of the other kind
        // inside; quoted names taken byte for byte.
        {"\"my records/a b.AT2\" 'c d'\n\"it's\" 'say \"x\"'\n",
         {{1, "my records/a b.AT2|c d", ""}, {2, "it's|say \"x\"", ""}}},
        // Problems: an unclosed quote, words touching, three names, an
        // empty quoted name; a line of only a stray quote is a record.
        {"\"open.AT2 b\nx\"y\"\na b c\n\"\" b\n'\n",
         {{1, "open.AT2|b", quote},
          {2, "x|y", quote},
          {3, "a|b|c", three},
          {4, "|b", "a quoted name is empty"},
          {5, "", quote}}},
        // A quote does not run past its line.
        {"\"a\nb\"\n", {{1, "a", quote}, {2, "b", quote}}},
        // Latin-1 and UTF-8 bytes are letters of names.
        {"caf\xe9.AT2 \xc3\xa9t\xc3\xa9.AT2\n", {{1, "caf\xe9.AT2|\xc3\xa9t\xc3\xa9.AT2", ""}}},
    };
    Folder d;
    for (const ListCase& c : cases) {
        // The cases overwrite the same file in turn.
        const std::string list = d.write("list.txt", c.text);
        const RecordList r = readRecordList("recordtable", list);
        // The bytes are kept as read, with the byte-order mark, comments and line ends, though
        // none of these reach the names.
        EXPECT_EQ(r.bytes, c.text);
        // The loop below indexes both lists with one k, so it must not run when the counts differ.
        ASSERT_EQ(r.records.size(), c.records.size()) << c.text;
        for (std::size_t k = 0; k < c.records.size(); ++k) {
            const ListedRecord& got = r.records[k];
            EXPECT_EQ(got.line, std::get<0>(c.records[k])) << c.text;
            EXPECT_EQ(joined(got.names), std::get<1>(c.records[k])) << c.text;
            EXPECT_EQ(got.problem, std::get<2>(c.records[k])) << c.text;
        }
    }
}

// Decides which names count as absolute. A leading slash, "~/", two backslashes, and a drive with
// a separator behind its colon stay as they are. "C:g.AT2" has no separator after the colon, so it
// is taken from the list's folder like any relative name.
TEST(RecordList, RelativeNamesFromTheListsFolder)
{
    Folder d;
    const std::string list =
        d.write("l.txt",
                "a.AT2 /abs/b.AT2\n~/c.AT2 \"sub dir/d.AT2\"\nC:\\e.AT2 c:/f.AT2\n"
                "C:g.AT2 \\\\server\\h.AT2\n");
    const RecordList r = readRecordList("recordtable", list);
    ASSERT_EQ(r.records.size(), 4u);
    const std::string in = d.path() + "/";
    const std::vector<std::vector<std::string>> want = {{in + "a.AT2", "/abs/b.AT2"},
                                                        {"~/c.AT2", in + "sub dir/d.AT2"},
                                                        {"C:\\e.AT2", "c:/f.AT2"},
                                                        {in + "C:g.AT2", "\\\\server\\h.AT2"}};
    for (std::size_t k = 0; k < want.size(); ++k) {
        EXPECT_EQ(r.records[k].files, want[k]);
    }
    // A list named without a folder leaves names as they are; one in the
    // root takes the root.
    char cwd[4096];
    // The working folder belongs to the whole process. It is saved here and set back right after
    // the one read that needs it, so later tests find it unchanged.
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    const std::string here = cwd;
    ASSERT_EQ(chdir(d.path().c_str()), 0);
    const RecordList bare = readRecordList("recordtable", "l.txt");
    ASSERT_EQ(chdir(here.c_str()), 0);
    // "l.txt" has no folder part to put in front, so "a.AT2" stays relative to the working folder.
    EXPECT_EQ(bare.records[0].files, (std::vector<std::string>{"a.AT2", "/abs/b.AT2"}));
}

TEST(RecordList, Refusals)
{
    Folder d;
    const std::string list = d.write("nul.txt", std::string("a\nb\r\nc\0d\n", 9));
    const std::vector<std::pair<std::string, std::string>> cases = {
        {list, "recordtable: " + list +
                   ", line 3: a NUL byte; a list is text (ASCII, UTF-8 or Latin-1), not UTF-16 "
                   "or binary."},
        {d.path() + "/none.txt", "recordtable: cannot open the list " + d.path() + "/none.txt."},
        {d.path(), "recordtable: cannot open the list " + d.path() + "."}};
    // A case passes only through the catch: a list that is read without a refusal is reported as a
    // failure, and the message must match in full. A folder given as the list gets the same words
    // as a file that is not there.
    for (const auto& c : cases) {
        try {
            readRecordList("recordtable", c.first);
            ADD_FAILURE() << c.first << " was read";
        } catch (const RecordError& e) {
            EXPECT_EQ(e.text(), c.second);
        }
    }
}

// ---------------------------------------------------------------------------
// The options.

TEST(TableOptions, DefaultsAndCompletion)
{
    TableOptions o = checked(TableOptions());
    int count = 0;
    const double* nga = ngaWest2Periods(&count);
    // An ASSERT, because the vector below is built from count values.
    ASSERT_EQ(count, 111);
    EXPECT_EQ(o.periods, std::vector<double>(nga, nga + count));
    EXPECT_EQ(o.periods.front(), 0.01);
    EXPECT_EQ(o.periods.back(), 20.0);
    EXPECT_TRUE(std::is_sorted(o.periods.begin(), o.periods.end()));
    // adjacent_find sees only equal neighbours, which in a sorted list rules out repeats
    // altogether.
    EXPECT_EQ(std::adjacent_find(o.periods.begin(), o.periods.end()), o.periods.end());
    EXPECT_EQ(o.units, "g");
    EXPECT_EQ(o.recordUnits, "");
    // -0 is 0; gal is cm/s^2; units trimmed.
    TableOptions z;
    // -0.0 passes as a damping ratio and a percentile because it equals 0, but it would print and
    // compare differently later; the sign bit shows that it was replaced, which == could not.
    z.zetas = {-0.0, 0.05};
    z.percentiles = {-0.0, 100};
    z.units = " GAL ";
    z.recordUnits = "mm/s^2";
    z = checked(z);
    EXPECT_FALSE(std::signbit(z.zetas[0]));
    EXPECT_FALSE(std::signbit(z.percentiles[0]));
    EXPECT_EQ(z.units, "cm/s^2");
    EXPECT_EQ(z.recordUnits, "mm/s^2");
    // T0.010S follows D5_95 directly: z gave no periods, so the header starts with the first
    // default period, 0.01.
    EXPECT_NE(tableHeader(z).find(",damping,measure,units,PGA,PGV,PGD,CAV,AI,D5_75,D5_95,T0.010S,"),
              std::string::npos);
}

TEST(TableOptions, Refusals)
{
    const double inf = INFINITY, nan = NAN;
    struct Case {
        TableOptions o;
        const char* message;
    };
    std::vector<Case> cases;
    // Starts from fresh defaults and changes them through edit, so a case differs from valid
    // options only in what it names.
    const auto add = [&cases](const char* message, auto edit) {
        TableOptions o;
        edit(o);
        cases.push_back({o, message});
    };
    const char* periods = "recordtable: Periods must be a vector of positive, finite periods.";
    const char* damping =
        "recordtable: Damping must be a vector of damping ratios, each at least 0 and below 1.";
    const char* percentiles = "recordtable: Percentiles must be a vector of values from 0 to 100.";
    add(periods, [](TableOptions& o) { o.periods = {0.1, 0}; });
    add(periods, [](TableOptions& o) { o.periods = {-0.1}; });
    add(periods, [&](TableOptions& o) { o.periods = {inf}; });
    add(periods, [&](TableOptions& o) { o.periods = {nan}; });
    add(damping, [](TableOptions& o) { o.zetas = {}; });
    add(damping, [](TableOptions& o) { o.zetas = {1}; });
    // However small, a negative ratio is refused; only -0 is let through.
    add(damping, [](TableOptions& o) { o.zetas = {-1e-300}; });
    add(damping, [&](TableOptions& o) { o.zetas = {nan}; });
    add(percentiles, [](TableOptions& o) { o.percentiles = {}; });
    // The next double above 100: the upper limit has no tolerance.
    add(percentiles, [](TableOptions& o) { o.percentiles = {100.00000000000001}; });
    add(percentiles, [](TableOptions& o) { o.percentiles = {-1}; });
    add(percentiles, [&](TableOptions& o) { o.percentiles = {nan}; });
    add("recordtable: Workers must be a whole number, at least 1.",
        [](TableOptions& o) { o.workers = -1; });
    // Shard 3 of 2 breaks k <= n; the next case breaks 1 <= k.
    add("recordtable: Shard must be [k n], whole numbers with 1 <= k <= n.",
        [](TableOptions& o) { o.shard = 3, o.shards = 2; });
    add("recordtable: Shard must be [k n], whole numbers with 1 <= k <= n.",
        [](TableOptions& o) { o.shard = 0; });
    // mm/s^2 is good for RecordUnits but not for Units. A capital "G" is refused here, although "
    // GAL " is accepted in the test above.
    for (const char* u : {"", "mm/s^2", "G", "cm/s2", "counts"}) {
        add("recordtable: Units must be 'g', 'cm/s^2' (or 'gal') or 'm/s^2'.",
            [u](TableOptions& o) { o.units = u; });
    }
    add("recordtable: RecordUnits must be 'g', 'cm/s^2' (or 'gal'), 'mm/s^2' or 'm/s^2'.",
        [](TableOptions& o) { o.recordUnits = "counts"; });
    // The two equal values are not neighbours, so comparing each period with the next alone would
    // not find them.
    add("recordtable: Periods repeat a period.", [](TableOptions& o) {
        o.periods = {0.1, 0.2, 0.1};
    });
    add("recordtable: Damping repeats a damping ratio.", [](TableOptions& o) {
        o.zetas = {0.05, 0.02, 0.05};
    });
    // 0.0 and -0.0 are the same ratio and would give the same rows twice.
    add("recordtable: Damping repeats a damping ratio.", [](TableOptions& o) {
        o.zetas = {0.0, -0.0};
    });
    add("recordtable: Percentiles repeat a percentile.", [](TableOptions& o) {
        o.percentiles = {50, 100, 50};
    });
    for (const Case& c : cases) {
        EXPECT_EQ(refusal(c.o), c.message);
    }
    // Near values are not repeats: each has a column of its own.
    TableOptions near;
    // The closest double above 0.1. Its column name needs all its digits, since with three
    // decimals both periods would be called T0.100S.
    near.periods = {0.1, std::nextafter(0.1, 1.0)};
    EXPECT_EQ(refusal(near), "");
    const std::string header = tableHeader(checked(near));
    // Compared to the very end, so the header holds these two period columns and nothing after
    // them, not even a line feed.
    EXPECT_EQ(header.substr(header.find("D5_95")), "D5_95,T0.100S,T0.10000000000000002S");
}

// ---------------------------------------------------------------------------
// Numbers and texts.

TEST(TableNumbers, ShortestRoundTrip)
{
    // Zero and NaN lose their sign, infinity keeps it. The digits are the fewest that read back to
    // the same double: 0.1 + 0.2 needs 17, and 0.05 needs one.
    const std::vector<std::pair<double, std::string>> cases = {
        {0.05, "0.05"},
        {-0.0, "0"},
        {0.0, "0"},
        {1.0, "1"},
        {100.0, "100"},
        {1e-5, "1e-05"},
        {1e22, "1e+22"},
        {-2.5, "-2.5"},
        {0.1 + 0.2, "0.30000000000000004"},
        {NAN, "NaN"},
        {-NAN, "NaN"},
        {INFINITY, "Inf"},
        {-INFINITY, "-Inf"},
        {5e-324, "5e-324"},
        {1.7976931348623157e308, "1.7976931348623157e+308"}};
    for (const auto& c : cases) {
        EXPECT_EQ(tableNumber(c.first), c.second);
    }
    // Random doubles of every exponent read back to the same bits, each in
    // the form the merge reads (-?digits[.digits][e+-digits]).
    const std::regex form("-?[0-9]+(\\.[0-9]+)?(e[-+][0-9]+)?");
    // A fixed start gives the same sequence in each run, so a failure can be repeated. It must not
    // be zero, as shifts and exclusive ors would keep it zero for ever.
    std::uint64_t state = 88172645463325252ULL;
    for (int k = 0; k < 100000; ++k) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        double x;
        // Uses the 64 random bits as a double directly, which reaches the very small and very
        // large exponents that a uniform random number would hardly touch.
        std::memcpy(&x, &state, sizeof x);
        // Infinities and NaNs have no digits to read back, and -0 is written as "0", so its bits
        // would not return.
        if (!std::isfinite(x) || x == 0) {
            continue;
        }
        const std::string t = tableNumber(x);
        // Two independent readers, from_chars through number() and strtod, must give the same
        // bits.
        ASSERT_EQ(bitsOf(number(t)), bitsOf(x)) << t;
        ASSERT_EQ(bitsOf(std::strtod(t.c_str(), nullptr)), bitsOf(x)) << t;
        // The form is matched for the first 2000 draws, the bits for the full run.
        if (k < 2000) {
            ASSERT_TRUE(std::regex_match(t, form)) << t;
        }
    }
}

TEST(TableNumbers, ColumnsMeasuresFieldsAndLines)
{
    // A period that fits in three decimals is written with three, so 20 becomes T20.000S; others
    // get the digits that tell them apart from their neighbours. The name for 1e-20 is not its
    // shortest spelling, but it reads back to the same double.
    const std::vector<std::pair<double, std::string>> columns = {
        {0.01, "T0.010S"},
        {0.3333, "T0.3333S"},
        {20, "T20.000S"},
        {0.667, "T0.667S"},
        {0.1 + 0.2, "T0.30000000000000004S"},
        {1.0 / 3, "T0.3333333333333333S"},
        {1e-20, "T9.9999999999999995e-21S"},
        {12345.6789, "T12345.6789S"}};
    for (const auto& c : columns) {
        EXPECT_EQ(periodColumn(c.first), c.second);
    }
    EXPECT_EQ(rotdMeasure(50), "RotD50");
    EXPECT_EQ(rotdMeasure(100), "RotD100");
    EXPECT_EQ(rotdMeasure(0), "RotD0");
    EXPECT_EQ(rotdMeasure(84.1), "RotD84.1");
    EXPECT_EQ(rotdMeasure(0.5), "RotD0.5");

    // Quotes are added for a comma, a quote, a line end, or a blank at either end, and quotes
    // inside are doubled. A blank in the middle or a Latin-1 byte needs none.
    const std::vector<std::pair<std::string, std::string>> csv = {
        {"", ""},
        {"a.AT2", "a.AT2"},
        {"a,b", "\"a,b\""},
        {"say \"x\"", "\"say \"\"x\"\"\""},
        {" a", "\" a\""},
        {"a\t", "\"a\t\""},
        {"a b", "a b"},
        {"a\nb", "\"a\nb\""},
        {"a\rb", "\"a\rb\""},
        {"caf\xe9", "caf\xe9"}};
    for (const auto& c : csv) {
        EXPECT_EQ(csvField(c.first), c.second);
    }

    // A line break goes together with the blanks around it and becomes one space, however many
    // breaks there are; runs of blanks within a line stay. The last case states its length so that
    // the NUL is part of the text.
    const std::vector<std::pair<std::string, std::string>> lines = {
        {"one line", "one line"},
        {"a  \n  b", "a b"},
        {"a\r\n\r\n\tb\nc", "a b c"},
        {"  lead and trail \n", "lead and trail"},
        {"keeps  inner   blanks", "keeps  inner   blanks"},
        {std::string("x\0", 2), "x"}};
    for (const auto& c : lines) {
        EXPECT_EQ(oneLine(c.first), c.second);
    }
}

// ---------------------------------------------------------------------------
// A record's rows.

// The damping ratios, periods and percentiles of the rows' tests: a
// period short enough for several substeps, one long.
TableOptions smallOptions()
{
    TableOptions o;
    // Two ratios give a single component two rows, and with the four percentiles a pair gets
    // eight.
    o.zetas = {0.02, 0.05};
    o.periods = {0.01, 0.1, 0.3, 1, 4};
    // 0 and 100 take the smallest and largest rotated peak; 50 and 84.1 need interpolation.
    o.percentiles = {0, 50, 84.1, 100};
    return checked(o);
}

// Repeats by hand what computeRecord should do for one file: read in the table's unit, sweep the
// spectra, take the measures. The printed numbers must then match to the bit in each of the three
// units.
TEST(RecordRows, SingleComponentIsTheCoresOwnCalls)
{
    Folder d;
    const double dt = 0.01;
    const std::vector<double> a = synthetic(1500, dt, 1);
    // The comma in the name forces quotes in the row, so csvField and fields() are both put to use
    // on a real path.
    const std::string file = d.write("single, one.AT2", peerText(a, dt));
    for (const char* unit : {"g", "cm/s^2", "m/s^2"}) {
        TableOptions o = smallOptions();
        o.units = unit;
        o = checked(o);
        ListedRecord r = listed(7, {file});
        const RecordRows rows = computeRecord(r, o);
        ASSERT_EQ(rows.message, "");
        EXPECT_TRUE(rows.warnings.empty());
        // The trailing comma is the empty column of the second file, which a single component does
        // not have.
        EXPECT_EQ(rows.prefix, "7," + csvField(file) + ",");

        RecordOptions ro;
        ro.units = unit;
        const RecordRead read = readRecord(file, ro);
        const int np = static_cast<int>(o.periods.size());
        const int nd = static_cast<int>(o.zetas.size());
        // One spectrum of np values per damping ratio, laid end to end: ratio i starts at i * np.
        std::vector<double> table(static_cast<std::size_t>(np * nd));
        peakResponseSweep(read.dt, o.zetas.data(), nd, o.periods.data(), np, read.p.data(),
                          static_cast<int>(read.p.size()), table.data());
        GroundMotionMeasures m;
        // Gravity in the table's own unit, since the samples were read in that unit.
        const double g = std::string(unit) == "g"       ? 1
                         : std::string(unit) == "m/s^2" ? 9.80665
                                                        : 980.665;
        groundMotionMeasures(read.dt, read.p.data(), static_cast<int>(read.p.size()), g, &m);
        // The single component's PGA as recordtable took it: max |p|.
        double peak = 0;
        for (double x : read.p) {
            peak = std::max(peak, std::fabs(x));
        }
        // Bits again: the measure must be the plain largest absolute sample, with no rounding step
        // in between.
        EXPECT_EQ(bitsOf(m.pga), bitsOf(peak));

        const std::vector<std::string> lines = linesOf(rows.rows);
        // One row per damping ratio. Measures do not depend on damping, so m is checked against
        // both rows while the spectrum changes.
        ASSERT_EQ(lines.size(), o.zetas.size());
        for (int i = 0; i < nd; ++i) {
            const std::vector<std::string> f = fields(lines[static_cast<std::size_t>(i)]);
            // The header and the rows are written apart; equal counts keep the columns lined up.
            EXPECT_EQ(f.size(), fields(tableHeader(o)).size());
            const std::vector<std::string> head(f.begin(), f.begin() + COLUMNS_BEFORE_MEASURES);
            // The seven empty texts are the second file and the station, component and start of
            // both components, none of which this file states.
            const std::vector<std::string> want = {
                "7",   file, "", "", "", "", "", "", "", "0.01", "1500", i ? "0.05" : "0.02",
                "PSA", unit};
            EXPECT_EQ(head, want);
            // Brings velocity and displacement to centimetres: 980.665 cm/s^2 in one g, 100 cm in
            // a metre, and 1 where the table is already in cm/s^2.
            const double v = std::string(unit) == "g"       ? 980.665
                             : std::string(unit) == "m/s^2" ? 100
                                                            : 1;
            // Brings the Arias intensity to metres per second. For cm/s^2 the factor 100 is a
            // divisor, which is what the flag passed to expectNumbers says.
            const double ai = std::string(unit) == "g"       ? 9.80665
                              : std::string(unit) == "m/s^2" ? 1
                                                             : 100;
            expectNumbers(f, m, v, ai, std::string(unit) == "cm/s^2", table.data() + i * np, np,
                          unit);
        }
    }
}

// The pair's counterpart of the test above: the spectra come from rotdPeaks and the measures from
// pairMotionMeasures, called directly on the two files.
TEST(RecordRows, PairIsRotdPeaksAndThePairMeasures)
{
    Folder d;
    const double dt = 0.005;
    // Two seeds with one length and one step, as a pair must have.
    const std::vector<double> a1 = synthetic(2400, dt, 2), a2 = synthetic(2400, dt, 3);
    const std::string f1 = d.write("h1.AT2", peerText(a1, dt));
    const std::string f2 = d.write("h2.AT2", peerText(a2, dt));
    const TableOptions o = smallOptions();
    const RecordRows rows = computeRecord(listed(3, {f1, f2}), o);
    ASSERT_EQ(rows.message, "");
    const RecordRead r1 = readRecord(f1, RecordOptions{0, 0, "", "g", ""});
    const RecordRead r2 = readRecord(f2, RecordOptions{0, 0, "", "g", ""});
    const int np = static_cast<int>(o.periods.size());
    const int nd = static_cast<int>(o.zetas.size());
    const int nq = static_cast<int>(o.percentiles.size());
    const int n = static_cast<int>(r1.p.size());
    // One spectrum for each damping ratio at each percentile: 5 * 2 * 4 = 40 values here.
    std::vector<double> table(static_cast<std::size_t>(np * nd * nq));
    std::vector<double> scratch(static_cast<std::size_t>(ROTD_SCRATCH));
    rotdPeaks(r1.dt, o.zetas.data(), nd, o.periods.data(), np, r1.p.data(), r2.p.data(), n,
              o.percentiles.data(), nq, table.data(), scratch.data());
    std::vector<GroundMotionMeasures> m(static_cast<std::size_t>(nq));
    // Gravity is 1 because both components were read in g. One set of measures comes back per
    // percentile.
    pairMotionMeasures(r1.dt, r1.p.data(), r2.p.data(), n, 1.0, o.percentiles.data(), nq, m.data());
    const std::vector<std::string> lines = linesOf(rows.rows);
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(nd * nq));
    // In the order of the percentiles in smallOptions; q indexes both.
    const char* measures[] = {"RotD0", "RotD50", "RotD84.1", "RotD100"};
    for (int i = 0; i < nd; ++i) {
        for (int q = 0; q < nq; ++q) {
            // Rows run through the percentiles within one damping ratio, but rotdPeaks lays its
            // table out the other way, the ratios within one percentile. For i = 1 and q = 2 the
            // row is 1 * 4 + 2 = 6, and its spectrum starts at (2 * 2 + 1) * 5 = 25.
            const std::vector<std::string> f = fields(lines[static_cast<std::size_t>(i * nq + q)]);
            const std::vector<std::string> head(f.begin(), f.begin() + COLUMNS_BEFORE_MEASURES);
            const std::vector<std::string> want = {
                "3",         f1, f2, "", "", "", "", "", "", "0.005", "2400", i ? "0.05" : "0.02",
                measures[q], "g"};
            EXPECT_EQ(head, want);
            expectNumbers(f, m[static_cast<std::size_t>(q)], 980.665, 9.80665, false,
                          table.data() + (q * nd + i) * np, np, measures[q]);
            // The pair's PGA is the percentile of the rotated record's peak,
            // as recordtable took it.
            EXPECT_EQ(bitsOf(number(f[COLUMNS_BEFORE_MEASURES])),
                      bitsOf(rotatedPeak(r1.p, r2.p, o.percentiles[static_cast<std::size_t>(q)])))
                << measures[q];
        }
    }
}

// A refused record is not an exception: computeRecord returns it with a message and no rows, so
// the rest of a list can go on.
TEST(RecordRows, PairRefusals)
{
    Folder d;
    const std::vector<double> a = synthetic(400, 0.01, 1);
    const std::string f1 = d.write("step1.AT2", peerText(a, 0.01));
    const std::string f2 = d.write("step2.AT2", peerText(synthetic(400, 0.02, 2), 0.02));
    // One sample shorter than f1 at the same step, so only the length can be the reason.
    const std::string f3 = d.write("len.AT2", peerText(synthetic(399, 0.01, 2), 0.01));
    const std::string f4 =
        d.write("counts.v0c", cosmosCounts({1, -2, 3, 4, -5, 6, 7, 8, 9, 10, 11}));
    const std::string f5 = d.write("nounit.txt", columnsText(a, 0.01));
    const std::string f6 = d.write("tiny.AT2", peerText(a, 0.01));
    const TableOptions o = smallOptions();
    // In the last case the first file states its unit and the second does not; the message must
    // name the second.
    const std::vector<std::pair<ListedRecord, std::string>> cases = {
        {listed(1, {f1, f2}), "the components have different steps (0.01 and 0.02)"},
        {listed(2, {f1, f3}), "the components have different lengths (400 and 399 samples)"},
        {listed(3, {d.path() + "/missing.AT2"}),
         "readrecord: cannot open " + d.path() + "/missing.AT2."},
        {listed(4, {f4}), "readrecord: " + f4 +
                              ": the record is in counts (raw, unconverted data): it has no "
                              "physical unit to convert."},
        {listed(5, {f5}), f5 + " does not say its unit: give RecordUnits (g, cm/s^2, mm/s^2 or "
                               "m/s^2) for the records that state none"},
        {listed(6, {f1, f5}), f5 + " does not say its unit"}};
    for (const auto& c : cases) {
        const RecordRows r = computeRecord(c.first, o);
        EXPECT_EQ(r.rows, "");
        // Compares only the start of the message with the wanted text, so the last case can leave
        // out the advice that follows.
        EXPECT_EQ(r.message.compare(0, c.second.size(), c.second), 0) << r.message;
    }
    // A list's problem is the message; a period too short for the step is
    // refused as the plug-ins refuse it.
    ListedRecord bad = listed(9, {"a", "b", "c"});
    bad.problem = "the line names 3 files; ...";
    // The files a, b and c do not exist, yet the message is the list's: its problem is reported
    // before any file is opened.
    EXPECT_EQ(computeRecord(bad, o).message, bad.problem);
    // The table has two file columns, so the third name does not appear in the prefix.
    EXPECT_EQ(computeRecord(bad, o).prefix, "9,a,b");
    TableOptions tiny = o;
    // 1e-12 is positive and finite, so the options' check lets it pass. Only with a record's step
    // can it be refused: 0.01 / 1e-12 is 1e10, far over 2147483647.
    tiny.periods = {1e-12, 1};
    tiny = checked(tiny);
    EXPECT_EQ(computeRecord(listed(1, {f6}), tiny).message,
              "oscpeaks: Period too short for the sampling step: over 2147483647 substeps.");
    // The same period is refused under another name for a pair, as the spectra then come from the
    // rotated peaks.
    EXPECT_EQ(computeRecord(listed(1, {f6, f6}), tiny).message,
              "rotdpeaks: Period too short for the sampling step: over 2147483647 substeps.");
}

TEST(RecordRows, RecordUnitsForFilesThatStateNone)
{
    Folder d;
    const double dt = 0.01;
    const std::vector<double> a = synthetic(800, dt, 4);
    const std::string file = d.write("cm.txt", columnsText(a, dt));
    // Read as it is, then converted here as the readers convert: one
    // division by 980.665 per sample, from cm/s^2 to g.
    const RecordRead raw = readRecord(file, RecordOptions());
    // Proves the premise of the test: the file itself gives no unit.
    EXPECT_EQ(raw.info.units, "");
    std::vector<double> inG = raw.p;
    for (double& x : inG) {
        // One division, as the comment above says: multiplying by 1 / 980.665 could change the
        // last bit, and the numbers are compared bit for bit.
        x = x / 980.665;
    }
    TableOptions o = smallOptions();
    o.recordUnits = "gal";
    o = checked(o);
    const RecordRows rows = computeRecord(listed(1, {file}), o);
    ASSERT_EQ(rows.message, "");
    const int np = static_cast<int>(o.periods.size());
    std::vector<double> table(static_cast<std::size_t>(np) * o.zetas.size());
    peakResponseSweep(raw.dt, o.zetas.data(), static_cast<int>(o.zetas.size()), o.periods.data(),
                      np, inG.data(), static_cast<int>(inG.size()), table.data());
    GroundMotionMeasures m;
    groundMotionMeasures(raw.dt, inG.data(), static_cast<int>(inG.size()), 1.0, &m);
    const std::vector<std::string> lines = linesOf(rows.rows);
    ASSERT_EQ(lines.size(), 2u);
    // The second row is the ratio 0.05, so its spectrum starts one row of periods into the table.
    expectNumbers(fields(lines[1]), m, 980.665, 9.80665, false, table.data() + np, np, "gal");
    // A file that states its unit keeps it: RecordUnits is for the others.
    const std::string peer = d.write("g.AT2", peerText(a, dt));
    // The same file computed with RecordUnits set to gal and with none set. Were the option
    // applied to a file that states g, the two rows would differ by a factor of 980.665.
    const RecordRows stated = computeRecord(listed(2, {peer}), o);
    const RecordRows plain = computeRecord(listed(2, {peer}), smallOptions());
    EXPECT_EQ(stated.rows, plain.rows);
}

// The measures in their units are the same motion whatever the table's
// unit: each converted value agrees to rounding.
void expectSameMotion(const std::string& rowG, const std::string& rowCm)
{
    // Compares field by field from the first measure on; both rows must come from the same record,
    // damping ratio and measure.
    const std::vector<std::string> g = fields(rowG), cm = fields(rowCm);
    ASSERT_EQ(g.size(), cm.size());
    for (std::size_t k = 0; k < 7; ++k) {
        const double x = number(g[COLUMNS_BEFORE_MEASURES + k]);
        const double y = number(cm[COLUMNS_BEFORE_MEASURES + k]);
        // PGA, CAV in the table's unit; the others in their own.
        const double scale = k == 0 || k == 3 ? 980.665 : 1;
        // The tolerance is relative, 1e-12 of the value. Bits cannot agree here, as the two tables
        // round in different units on the way.
        EXPECT_NEAR(x * scale, y, 1e-12 * std::fabs(y)) << MEASURES[k];
    }
}

// Two formats that store different units in one list. Each record must come out in the table's
// unit, whichever its file uses, and the two tables must describe one motion.
TEST(RecordRows, UnitsOfAKnetAndPeerMix)
{
    const std::string knet = DATA + "/formats/knet/CHB0021412312349.EW";
    const std::string knet2 = DATA + "/formats/knet/CHB0021412312349.NS";
    const std::string peer = DATA + "/peer/RSN8883_14383980_13849360.AT2";
    const std::string peer2 = DATA + "/peer/RSN8883_14383980_13849090.AT2";
    if (!exists(knet) || !exists(knet2) || !exists(peer) || !exists(peer2)) {
        GTEST_SKIP() << "no K-NET and PEER records under " << DATA;
    }
    Folder d;
    // Three records: a K-NET pair, one PEER component and a PEER pair. The names must be absolute,
    // as a relative one would be looked for in the list's folder.
    const std::string list =
        d.write("mix.txt", knet + " " + knet2 + "\n" + peer + "\n" + peer + " " + peer2 + "\n");
    const RecordList l = readRecordList("recordtable", list);
    ASSERT_EQ(l.records.size(), 3u);
    TableOptions o;
    o.periods = {0.1, 1};
    // Filled in the list's order, so the same index is the same record in both.
    std::vector<RecordRows> inG, inCm;
    for (const char* unit : {"g", "gal"}) {
        o.units = unit;
        const TableOptions c = checked(o);
        for (const ListedRecord& r : l.records) {
            RecordRows rows = computeRecord(r, c);
            ASSERT_EQ(rows.message, "") << r.names[0];
            (std::string(unit) == "g" ? inG : inCm).push_back(rows);
        }
    }
    for (std::size_t k = 0; k < 3; ++k) {
        const std::vector<std::string> lg = linesOf(inG[k].rows), lc = linesOf(inCm[k].rows);
        ASSERT_EQ(lg.size(), lc.size());
        for (std::size_t i = 0; i < lg.size(); ++i) {
            // Field 13 is the unit, the last column before the measures; "gal" is written as
            // cm/s^2.
            EXPECT_EQ(fields(lg[i])[13], "g");
            EXPECT_EQ(fields(lc[i])[13], "cm/s^2");
            expectSameMotion(lg[i], lc[i]);
        }
    }
    // Each row's PGA is that of readrecord (file, 'Units', u): K-NET's gal
    // divided by 980.665 for the table in g, PEER's g multiplied for gal.
    const auto peakOf = [](const std::string& file, const char* unit) {
        // The peak as a caller of the reader alone would find it, in the given unit.
        RecordOptions ro;
        ro.units = unit;
        double m = 0;
        for (double x : readRecord(file, ro).p) {
            m = std::max(m, std::fabs(x));
        }
        return m;
    };
    // Record 1 is the single PEER component, and field 14 is its PGA. A single component is used
    // because a pair's PGA is a percentile over angles.
    EXPECT_EQ(bitsOf(number(fields(linesOf(inG[1].rows)[0])[14])), bitsOf(peakOf(peer, "g")));
    EXPECT_EQ(bitsOf(number(fields(linesOf(inCm[1].rows)[0])[14])), bitsOf(peakOf(peer, "cm/s^2")));
    // The metadata: K-NET's station, directions and start; PEER's station
    // and components, no start.
    const std::vector<std::string> k = fields(linesOf(inG[0].rows)[0]);
    // Fields 3 to 10: station, component and start for each of the two files, then the step and
    // the number of samples they share.
    EXPECT_EQ(std::vector<std::string>(k.begin() + 3, k.begin() + 11),
              (std::vector<std::string>{"CHB002", "E-W", "2014-12-31T14:49:45.000Z", "CHB002",
                                        "N-S", "2014-12-31T14:49:45.000Z", "0.01", "6800"}));
    const std::vector<std::string> p = fields(linesOf(inG[2].rows)[0]);
    EXPECT_EQ(
        std::vector<std::string>(p.begin() + 3, p.begin() + 11),
        (std::vector<std::string>{"Anaheim - Lakeview & Riverdale", "360", "",
                                  "Anaheim - Lakeview & Riverdale", "90", "", "0.005", "16396"}));
}

// A K-NET file with one header line's value replaced.
std::string knetEdited(const std::string& file, const std::string& label, const std::string& value)
{
    // The value starts 18 characters after the label, and everything up to the line feed is
    // exchanged. The label must be in the file; its first occurrence is the one edited.
    std::string text = bytesOf(file);
    const std::size_t at = text.find(label);
    const std::size_t end = text.find('\n', at);
    return text.substr(0, at + 18) + value + text.substr(end);
}

// Each edited copy changes one header value of the N-S file, so the refusal or warning can come
// only from that value.
TEST(RecordRows, PairsOfDifferentStationsOrStartsAndWarnings)
{
    const std::string ew = DATA + "/formats/knet/CHB0021412312349.EW";
    const std::string ns = DATA + "/formats/knet/CHB0021412312349.NS";
    if (!exists(ew) || !exists(ns)) {
        GTEST_SKIP() << "no K-NET records under " << DATA;
    }
    Folder d;
    const std::string station = d.write("station.NS", knetEdited(ns, "Station Code", "CHB003"));
    // The reader gives the start in UTC: 23:50:01 less nine hours for Japan time and 15 seconds
    // more gives 14:49:46. That is one second after the other component, a hundred times the step
    // of 0.01 s.
    const std::string start =
        d.write("start.NS", knetEdited(ns, "Record Time", "2014/12/31 23:50:01"));
    // A stated peak that the samples do not have: the reader warns but still returns them.
    const std::string peak = d.write("peak.NS", knetEdited(ns, "Max. Acc. (gal)", "9.999"));
    TableOptions o;
    o.periods = {0.2, 2};
    o = checked(o);
    EXPECT_EQ(computeRecord(listed(1, {ew, station}), o).message,
              "the components are of different stations ('CHB002' and 'CHB003')");
    EXPECT_EQ(computeRecord(listed(1, {ew, start}), o).message,
              "the components start more than a step apart (2014-12-31T14:49:45.000Z and "
              "2014-12-31T14:49:46.000Z)");
    // The same start and station: a pair.
    EXPECT_EQ(computeRecord(listed(1, {ew, ns}), o).message, "");
    // A reader's warning: on one line, computed all the same; left out
    // where the caller turned it off.
    const RecordRows warned = computeRecord(listed(1, {ew, peak}), o);
    EXPECT_EQ(warned.message, "");
    EXPECT_NE(warned.rows, "");
    ASSERT_EQ(warned.warnings.size(), 1u);
    // rfind limited to position 0 tests how the text begins.
    EXPECT_EQ(warned.warnings[0].rfind("readrecord: " + peak + ": the peak read", 0), 0u)
        << warned.warnings[0];
    EXPECT_EQ(warned.warnings[0].find('\n'), std::string::npos);
    o.silenced = {"readrecord:step", "readrecord:peak"};
    EXPECT_TRUE(computeRecord(listed(1, {ew, peak}), o).warnings.empty());
    // Silencing a warning changes the warnings alone; the rows stay the same text.
    EXPECT_EQ(computeRecord(listed(1, {ew, peak}), o).rows, warned.rows);
}

// One file may hold a pair: its two horizontal channels are computed like the components of two
// files.
TEST(RecordRows, OneFileOfSeveralChannels)
{
    const std::string cwa = DATA + "/formats/cwa_taiwan/1-EAS.dat";
    if (!exists(cwa)) {
        GTEST_SKIP() << "no CWA record under " << DATA;
    }
    TableOptions o;
    o.periods = {0.2, 2};
    o.units = "cm/s^2";
    o = checked(o);
    const RecordRows rows = computeRecord(listed(4, {cwa}), o);
    ASSERT_EQ(rows.message, "");
    // The one file stands in both file columns.
    EXPECT_EQ(rows.prefix, "4," + cwa + "," + cwa);
    // Its horizontal channels, N and E, as readrecord gives them.
    RecordOptions ro;
    // Reads the two channels one at a time by label, N first. The order matters, as it decides
    // which is the first component.
    ro.units = "cm/s^2";
    ro.channelLabel = "N";
    const RecordRead n = readRecord(cwa, ro);
    ro.channelLabel = "E";
    const RecordRead e = readRecord(cwa, ro);
    // These must agree with o: two periods set above, and the default one damping ratio and two
    // percentiles.
    const int np = 2, nd = 1, nq = 2;
    std::vector<double> table(static_cast<std::size_t>(np * nd * nq));
    std::vector<double> scratch(static_cast<std::size_t>(ROTD_SCRATCH));
    rotdPeaks(n.dt, o.zetas.data(), nd, o.periods.data(), np, n.p.data(), e.p.data(),
              static_cast<int>(n.p.size()), o.percentiles.data(), nq, table.data(), scratch.data());
    const std::vector<std::string> lines = linesOf(rows.rows);
    ASSERT_EQ(lines.size(), 2u);
    const std::vector<std::string> f = fields(lines[1]);
    // Fields 3 to 13 of the second row, which is RotD100 because the default percentiles are 50
    // and 100.
    EXPECT_EQ(std::vector<std::string>(f.begin() + 3, f.begin() + 14),
              (std::vector<std::string>{"EAS", "N", "2018-02-06T15:50:29.000Z", "EAS", "E",
                                        "2018-02-06T15:50:29.000Z", "0.02", "6000", "0.05",
                                        "RotD100", "cm/s^2"}));
    // The spectrum starts at field 14 + 7 = 21. RotD100 is percentile 1, so its values start at (1
    // * 1 + 0) * 2 = 2 in the table.
    EXPECT_EQ(bitsOf(number(f[21])), bitsOf(table[2]));
    EXPECT_EQ(bitsOf(number(f[22])), bitsOf(table[3]));
}

// computeRecord keeps no state between calls: records computed on many
// threads at once, each with its own scratch or none, give the rows of
// one thread computing them in turn. (Run alone under ThreadSanitizer, the
// threads are also the first to use the readers' shared patterns.)
TEST(RecordRows, ThreadsGiveTheRowsOfOne)
{
    Folder d;
    std::vector<ListedRecord> records;
    for (int k = 0; k < 6; ++k) {
        // The lengths differ, 600, 697 and so on to 1085, so a scratch kept from record to record
        // is used at changing sizes.
        const std::vector<double> a = synthetic(600 + 97 * k, 0.01, k);
        const std::string f1 = d.write("a" + std::to_string(k) + ".AT2", peerText(a, 0.01));
        const std::string f2 = d.write("b" + std::to_string(k) + ".AT2",
                                       peerText(synthetic(600 + 97 * k, 0.01, k + 9), 0.01));
        // Odd k gives a single component and even k a pair, so both ways of computing run side by
        // side.
        records.push_back(k % 2 ? listed(k + 1, {f1}) : listed(k + 1, {f1, f2}));
    }
    for (const char* file : {"/formats/knet/CHB0021412312349.EW", "/formats/cwa_taiwan/1-EAS.dat",
                             "/formats/cosmos/CE23837.V1C"}) {
        // Recorded files join only where they are installed; the synthetic records are enough for
        // the test.
        if (exists(DATA + file)) {
            records.push_back(listed(static_cast<int>(records.size()) + 1, {DATA + file}));
        }
    }
    TableOptions o;
    o.periods = {0.05, 0.2, 1, 3};
    o.zetas = {0.02, 0.05};
    o = checked(o);
    const int threads = 8, turns = 4;
    // Sized before the threads start. Each thread appends only to its own element, so no lock is
    // needed.
    std::vector<std::vector<std::string>> rows(threads);
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) {
        // t is taken by value: the loop changes it while the threads already run.
        pool.emplace_back([&, t] {
            RecordScratch scratch;
            for (int turn = 0; turn < turns; ++turn) {
                for (std::size_t k = 0; k < records.size(); ++k) {
                    // Each thread starts at a different record, so different records are computed
                    // at the same moment.
                    const ListedRecord& r =
                        records[(k + static_cast<std::size_t>(t)) % records.size()];
                    // Odd threads keep one scratch through all their turns and even threads pass
                    // none. Stale content left in a scratch would show as rows that differ.
                    rows[static_cast<std::size_t>(t)].push_back(
                        computeRecord(r, o, t % 2 ? &scratch : nullptr).rows);
                }
            }
        });
    }
    for (std::thread& t : pool) {
        t.join();
    }
    // (After the threads, so that they are the first to use the readers.)
    std::vector<RecordRows> one;
    for (const ListedRecord& r : records) {
        one.push_back(computeRecord(r, o));
        // A failed record has empty rows, which would match other empty rows below, so failures
        // are ruled out here.
        ASSERT_EQ(one.back().message, "");
    }
    for (int t = 0; t < threads; ++t) {
        for (std::size_t i = 0; i < rows[static_cast<std::size_t>(t)].size(); ++i) {
            // Undoes the thread's shifted start. With six records, thread 7's first result is
            // record (0 + 7) % 6 = 1.
            const std::size_t k =
                (i % records.size() + static_cast<std::size_t>(t)) % records.size();
            ASSERT_EQ(rows[static_cast<std::size_t>(t)][i], one[k].rows) << "thread " << t;
        }
    }
}

// A stop asked during the spectra leaves the record unfinished.
std::atomic<bool> stopNow{false};
// A plain function handed to computeRecord to be asked whether to stop; the flag lies outside it
// so that the test can switch the answer.
bool stopAsked() { return stopNow.load(); }

// A stopped record must look neither finished nor failed: the stopped flag is set, while the rows
// and the message are both empty.
TEST(RecordRows, StopLeavesNoRows)
{
    Folder d;
    const std::string f = d.write("a.AT2", peerText(synthetic(3000, 0.01, 1), 0.01));
    const TableOptions o = smallOptions();
    // Set before the call, so the first time the question is asked the answer is yes.
    stopNow = true;
    // One file and then a pair, as their spectra are computed by different functions and both must
    // heed the stop.
    for (const std::vector<std::string>& files :
         {std::vector<std::string>{f}, std::vector<std::string>{f, f}}) {
        const RecordRows r = computeRecord(listed(1, files), o, nullptr, stopAsked);
        EXPECT_TRUE(r.stopped);
        EXPECT_EQ(r.rows, "");
        EXPECT_EQ(r.message, "");
    }
    // The flag outlives the test, so it is cleared. The same call then runs to its end, which
    // shows that the stop came from the flag and not from the function being passed.
    stopNow = false;
    EXPECT_FALSE(computeRecord(listed(1, {f}), o, nullptr, stopAsked).stopped);
}

}  // namespace
