// mergeShards (record_table.h): the shard files of one sharded run, each
// checked whole, joined into one table in list order. The files are read
// twice: once to check every rule (keeping only each row's record, damping
// ratio and measure), then to copy the rows, so that memory does not grow
// with the table.
#include <algorithm>
#include <charconv>
#include <chrono>
#include <climits>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "output_files.h"
#include "record_rows.h"
#include "record_table.h"
#include "run_text.h"

namespace {

// Joins the shard files in two passes. readShard checks one shard and its errors file alone and
// reduces them to a Shard: each row's record, damping ratio and measure. mergeShards then compares
// the shards with each other, has sameRows hold every record to one set of rows, and checks that
// the records fall to the shards in turn. Only then does copyInOrder read the files again, guided
// by the record numbers kept from the first pass, into pending files handed to commitPair
// together. A broken rule ends the merge through refuse, so later steps rely on what earlier ones
// established.
const char* const ERRORS_HEADER = "record,component1,component2,message,warning";

// Nothing after a call runs, which lets the checks below go without a return.
[[noreturn]] void refuse(const std::string& text) { failWhole("", text); }

// What a column of the table holds, as the merge checks it.
enum Column { RECORD, TEXT, DAMPING, MEASURE, NUMBER, COUNT };

// The columns of the table's header that hold text; every column after the
// record but these, the damping ratio, the measure and the count of samples
// (npts, in digits) holds numbers as tableNumber writes them.
bool isTextColumn(const std::string& name)
{
    // A new text column in the table's header must be added here: headerColumns takes an unknown
    // name for a NUMBER column, and tableRow would then refuse its text.
    static const char* const names[] = {"component1", "component2", "station1",
                                        "channel1",   "start1",     "station2",
                                        "channel2",   "start2",     "units"};
    for (const char* n : names) {
        if (name == n) {
            return true;
        }
    }
    return false;
}

// One CSV field at line[*at...]: quoted (its quotes doubled) or holding no
// comma or quote, followed by a comma or the line's end. raw is the field
// as written; *at moves past it (and its comma).
bool nextField(const std::string& line, std::size_t* at, std::string* raw, bool* last)
{
    const std::size_t start = *at;
    std::size_t i = start;
    if (i < line.size() && line[i] == '"') {
        for (++i;; ++i) {
            // A quoted field still open at the line's end is no field. One with a line break in it
            // is refused this way too, as LineFile cuts lines at each line feed.
            if (i >= line.size()) {
                return false;
            }
            // Two quotes in a row inside a quoted field do not end it: "a""b" is a single field.
            if (line[i] == '"') {
                if (i + 1 < line.size() && line[i + 1] == '"') {
                    ++i;
                } else {
                    ++i;
                    break;
                }
            }
        }
    } else {
        while (i < line.size() && line[i] != ',' && line[i] != '"') {
            ++i;
        }
    }
    // Only a comma or the line's end may follow, which refuses text after a closing quote and a
    // quote inside an unquoted field.
    if (i < line.size() && line[i] != ',') {
        return false;
    }
    // raw keeps its quotes, so a quoted number such as "5" fails the callers' digit checks. After
    // a trailing comma last is false and the next call yields an empty field: "7," is two fields.
    raw->assign(line, start, i - start);
    *last = i >= line.size();
    *at = i + 1;
    return true;
}

// Takes digits from position from to the end, at least one of them: with from 4, "RotD50" passes
// and "RotD" does not. Empty text gives false, which lets callers look at raw[0] after this test.
bool allDigits(const std::string& s, std::size_t from = 0)
{
    if (s.size() <= from) {
        return false;
    }
    for (std::size_t i = from; i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9') {
            return false;
        }
    }
    return true;
}

// A number as the table writes it: the text tableNumber gives for the
// double it reads as.
bool isTableNumber(const std::string& s)
{
    double x = 0;
    // from_chars takes no leading space or plus sign, and got.ptr must reach the end, so "1.5x"
    // fails. Writing x back with tableNumber then refuses other spellings of the same value.
    const auto got = std::from_chars(s.data(), s.data() + s.size(), x);
    return got.ec == std::errc() && got.ptr == s.data() + s.size() && tableNumber(x) == s;
}

// Accepts PSA, or RotD with a percentile in digits and at most one point, with digits on both
// sides of it: RotD50 and RotD99.5 pass, RotD.5 does not. A second point fails too, as allDigits
// runs over everything after the first.
bool isMeasure(const std::string& s)
{
    if (s == "PSA") {
        return true;
    }
    if (s.compare(0, 4, "RotD") != 0) {
        return false;
    }
    const std::size_t dot = s.find('.');
    if (dot == std::string::npos) {
        return allDigits(s, 4);
    }
    return allDigits(s.substr(0, dot), 4) && allDigits(s, dot + 1);
}

// Digits as a whole number, LLONG_MAX where they exceed it.
long long wholeNumber(const std::string& digits)
{
    long long x = 0;
    for (char c : digits) {
        // Tested before the multiplication, so that it cannot overflow: the largest x let through,
        // 922337203685477579, gives at most 9223372036854775799.
        if (x > (LLONG_MAX - 9) / 10) {
            return LLONG_MAX;
        }
        x = 10 * x + (c - '0');
    }
    return x;
}

// Reads "# recordtable shard K of N, R records, D damping ratios, P
// percentiles, run H" (H 64 lower-case hexadecimal digits).
bool shardLine(const std::string& line, long long numbers[5], std::string* run)
{
    static const char* const words[] = {
        "# recordtable shard ", " of ", ", ", " records, ", " damping ratios, ",
        " percentiles, run "};
    // Fixed text and numbers alternate: words[part] must stand at position at, then the digits
    // after it go to numbers[part], in the order K, N, R, D, P. After the sixth text the run takes
    // the rest of the line, so anything behind its 64 digits is refused.
    std::size_t at = 0;
    for (int part = 0; part < 6; ++part) {
        const std::size_t n = std::char_traits<char>::length(words[part]);
        if (line.compare(at, n, words[part]) != 0) {
            return false;
        }
        at += n;
        if (part == 5) {
            break;
        }
        const std::size_t from = at;
        while (at < line.size() && line[at] >= '0' && line[at] <= '9') {
            ++at;
        }
        if (at == from) {
            return false;
        }
        numbers[part] = wholeNumber(line.substr(from, at - from));
    }
    *run = line.substr(at);
    if (run->size() != 64) {
        return false;
    }
    for (char c : *run) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
            return false;
        }
    }
    return true;
}

// A file read a line at a time (lines end at a line feed); whether its last
// byte was one.
struct LineFile {
    std::ifstream in;
    std::string line;
    long long number = 0;  // of the line read last
    bool endsWithLineFeed = true;

    bool open(const std::string& name)
    {
        // The merge opens each file twice and reads it from the start both times, which a pipe
        // would not allow.
        if (!isRegularFile(name)) {
            return false;
        }
        // Binary mode keeps a carriage return in the line, so nothing is translated between
        // reading and copying.
        in.open(name, std::ios::binary);
        return bool(in);
    }
    bool next()
    {
        if (!std::getline(in, line)) {
            return false;
        }
        ++number;
        // getline meets the end of the file only while reading a last line that has no line feed.
        // A complete file leaves this true, as the call that finds nothing more has returned
        // above.
        endsWithLineFeed = !in.eof();
        return true;
    }
};

// Interned damping ratios and measures as the rows write them.
struct Names {
    std::map<std::string, int> ids;
    int id(const std::string& s)
    {
        // emplace leaves an existing entry alone, so the same text gives the same number and a new
        // text the next one, counting from 0. Merge holds one Names for all shards, so the numbers
        // can be compared between shards as well.
        return ids.emplace(s, static_cast<int>(ids.size())).first->second;
    }
};

// A shard file and its errors file as the first reading finds them.
struct Shard {
    std::string file, errorsFile;
    long long k = 0, n = 0, total = 0, nd = 0, np = 0;
    std::string run, header;
    // rowRecord, zeta and measure run in parallel, one entry per table row in file order.
    // copyInOrder uses rowRecord again to know which record the next line must have.
    std::vector<long long> rowRecord;  // each row's record
    std::vector<int> zeta, measure;    // each row's damping ratio and measure (Names)
    // One entry per errors row, failed or only warned; failed below holds just the records with a
    // message.
    std::vector<long long> errorRecord;
    long long warned = 0;
    std::vector<long long> records;   // with rows, in order
    std::vector<long long> failed;    // failed, in order
    std::vector<long long> all;       // both, sorted
    // rowsAt[r] belongs to records[r]: rows of records 3, 3, 3, 8 give records 3, 8 and rowsAt 0,
    // 3.
    std::vector<std::size_t> rowsAt;  // each record's first row
};

// What the steps of one merge share: the prefix of its messages, the stop flag, the interned names
// and the count of lines. It points at the arguments of mergeShards and so must not outlive that
// call.
struct Merge {
    const char* who;
    const TableOutput* output;
    const std::string* outfile;
    std::vector<Column> columns;  // of the first shard's header
    std::string fixedHeader;      // the header's columns before the periods
    Names names;
    // The number Names gives "PSA", set before the first shard is read; sameRows knows a single
    // component's rows by it.
    int psa = -1;
    long long lines = 0;

    void checkStop()
    {
        // Looks at the stop flag once in 4096 calls, counted over both readings. A stop during the
        // copy still comes before commitPair, which the message relies on.
        if ((++lines & 4095) == 0 && output->stop && output->stop->load()) {
            failWhole("recordtable:stopped",
                      format("%s: stopped; %s was left as it was.", who, outfile->c_str()));
        }
    }
};

std::string notARow(const char* who, const std::string& file, long long line)
{
    return format(
        "%s: %s, line %lld: not a row of recordtable (its fields are not those of the header, or "
        "not a record number, names, a damping ratio, a measure and numbers).",
        who, file.c_str(), line);
}

// Whether line is a row of the table, its fields those the columns say;
// its record, damping ratio and measure.
bool tableRow(const std::string& line, const std::vector<Column>& columns, long long* record,
              std::string* zeta, std::string* measure)
{
    std::size_t at = 0;
    std::string raw;
    bool last = false;
    for (std::size_t c = 0; c < columns.size(); ++c) {
        // last already set here means too few fields; last still unset at the return means too
        // many.
        if (last || !nextField(line, &at, &raw, &last)) {
            return false;
        }
        switch (columns[c]) {
        case RECORD:
            // Without a leading zero the record is at least 1 and its text is what std::to_string
            // gives, by which copyInOrder recognizes the row. allDigits comes first because raw
            // may be empty.
            if (!allDigits(raw) || raw[0] == '0') {
                return false;
            }
            *record = wholeNumber(raw);
            break;
        case TEXT:
            break;
        case DAMPING:
            if (!isTableNumber(raw)) {
                return false;
            }
            *zeta = raw;
            break;
        case MEASURE:
            if (!isMeasure(raw)) {
                return false;
            }
            *measure = raw;
            break;
        case NUMBER:
            if (!isTableNumber(raw)) {
                return false;
            }
            break;
        case COUNT:
            // Unlike a record, a count may be 0, but 007 is refused.
            if (!allDigits(raw) || (raw[0] == '0' && raw.size() > 1)) {
                return false;
            }
            break;
        }
    }
    return last;
}

// An errors row: a record number and four fields; whether it has a
// message and a warning.
bool errorsRow(const std::string& line, long long* record, bool* message, bool* warning)
{
    std::size_t at = 0;
    std::string raw;
    bool last = false;
    for (int c = 0; c < 5; ++c) {
        if (last || !nextField(line, &at, &raw, &last)) {
            return false;
        }
        // Fields 1 and 2, the components, are split off but not examined.
        if (c == 0) {
            if (!allDigits(raw) || raw[0] == '0') {
                return false;
            }
            *record = wholeNumber(raw);
        } else if (c == 3) {
            *message = !raw.empty();
        } else if (c == 4) {
            *warning = !raw.empty();
        }
    }
    return last;
}

// The columns a header names: the table's fixed columns, then periods.
bool headerColumns(const std::string& header, const std::string& fixed, std::vector<Column>* out)
{
    // The comma after the fixed columns demands at least one more column, the first period.
    if (header.compare(0, fixed.size() + 1, fixed + ",") != 0) {
        return false;
    }
    out->clear();
    std::size_t at = 0;
    std::string name;
    bool last = false;
    while (!last) {
        if (!nextField(header, &at, &name, &last)) {
            return false;
        }
        // The first column is the record by position, the others go by name. A period's heading
        // matches none of the names and so falls to NUMBER.
        if (out->empty()) {
            out->push_back(RECORD);
        } else if (name == "damping") {
            out->push_back(DAMPING);
        } else if (name == "measure") {
            out->push_back(MEASURE);
        } else if (name == "npts") {
            out->push_back(COUNT);
        } else {
            out->push_back(isTextColumn(name) ? TEXT : NUMBER);
        }
    }
    return true;
}

// Refuses unless records rises strictly; lines[i] is the file line of records[i]. The table passes
// one entry per run of rows, so rows of records 3, 3, 5, 3 arrive as 3, 5, 3 and fail at the last.
// In an errors file, equal neighbours are a record listed twice.
void inOrder(const char* who, const std::string& file, const std::vector<long long>& records,
             const std::vector<long long>& lines, const char* what)
{
    for (std::size_t i = 1; i < records.size(); ++i) {
        if (records[i] <= records[i - 1]) {
            refuse(format("%s: %s, line %lld: record %lld after record %lld: %s.", who,
                          file.c_str(), lines[i], records[i], records[i - 1], what));
        }
    }
}

// The first reading of a shard file and its errors file, every rule of one
// shard checked in the order recordtable_merge has always checked them.
Shard readShard(Merge& m, const std::string& file)
{
    const char* who = m.who;
    Shard s;
    s.file = file;
    LineFile in;
    if (!in.open(file)) {
        refuse(format("%s: cannot open %s.", who, file.c_str()));
    }
    long long numbers[5] = {};
    const bool first = in.next();
    const bool looks = first && shardLine(in.line, numbers, &s.run);
    std::vector<Column> columns;
    if (!looks || !in.next() || !headerColumns(in.line, m.fixedHeader, &columns)) {
        refuse(format("%s: %s is not a shard file of recordtable.", who, file.c_str()));
    }
    s.header = in.line;
    long long badRow = 0;
    while (in.next()) {
        m.checkStop();
        long long record = 0;
        std::string zeta, measure;
        if (!tableRow(in.line, columns, &record, &zeta, &measure)) {
            // Only noted here and refused after the loop, so that a file cut within its last row
            // is reported as cut short and not as holding a bad row.
            if (!badRow) {
                badRow = in.number;
            }
            continue;
        }
        s.rowRecord.push_back(record);
        s.zeta.push_back(m.names.id(zeta));
        s.measure.push_back(m.names.id(measure));
    }
    // next() returns false on a read error as well as at the end of the file; bad() tells them
    // apart.
    if (in.in.bad()) {
        refuse(format("%s: cannot open %s.", who, file.c_str()));
    }
    if (!in.endsWithLineFeed) {
        refuse(format("%s: %s does not end with a line feed: it is cut short.", who, file.c_str()));
    }
    s.k = numbers[0];
    s.n = numbers[1];
    s.total = numbers[2];
    s.nd = numbers[3];
    s.np = numbers[4];
    // k from 1 to n also makes n at least 1, which the divisions by n need, here and in
    // mergeShards.
    if (!(s.k >= 1 && s.k <= s.n && s.nd >= 1)) {
        refuse(format("%s: %s is not a shard file of recordtable.", who, file.c_str()));
    }
    if (badRow) {
        refuse(notARow(who, file, badRow));
    }
    // Each record's rows together, the records in list order.
    std::vector<long long> firstLines;
    for (std::size_t i = 0; i < s.rowRecord.size(); ++i) {
        if (i == 0 || s.rowRecord[i] != s.rowRecord[i - 1]) {
            s.rowsAt.push_back(i);
            s.records.push_back(s.rowRecord[i]);
            firstLines.push_back(static_cast<long long>(i) + 3);
        }
    }
    inOrder(who, file, s.records, firstLines,
            "rows out of the list's order, or a record's rows apart");

    s.errorsFile = file + ".errors.csv";
    LineFile errors;
    if (!isRegularFile(s.errorsFile)) {
        refuse(format("%s: %s has no errors file %s.", who, file.c_str(), s.errorsFile.c_str()));
    }
    if (!errors.open(s.errorsFile)) {
        refuse(format("%s: cannot open %s.", who, s.errorsFile.c_str()));
    }
    if (!errors.next()) {
        refuse(format("%s: %s is empty.", who, s.errorsFile.c_str()));
    }
    // The comparison is exact: even a carriage return at the end of the header refuses the file.
    if (errors.line != ERRORS_HEADER) {
        refuse(format("%s: %s is not the errors file of a shard of recordtable.", who,
                      s.errorsFile.c_str()));
    }
    std::vector<bool> failed, warned;
    badRow = 0;
    while (errors.next()) {
        m.checkStop();
        long long record = 0;
        bool message = false, warning = false;
        if (!errorsRow(errors.line, &record, &message, &warning)) {
            if (!badRow) {
                badRow = errors.number;
            }
            continue;
        }
        s.errorRecord.push_back(record);
        failed.push_back(message);
        warned.push_back(warning);
    }
    if (errors.in.bad()) {
        refuse(format("%s: cannot open %s.", who, s.errorsFile.c_str()));
    }
    if (!errors.endsWithLineFeed) {
        refuse(format("%s: %s does not end with a line feed: it is cut short.", who,
                      s.errorsFile.c_str()));
    }
    if (badRow) {
        refuse(notARow(who, s.errorsFile, badRow));
    }
    std::vector<long long> errorLines(s.errorRecord.size());
    for (std::size_t i = 0; i < errorLines.size(); ++i) {
        // An errors file has one header line, so row i is line i + 2.
        errorLines[i] = static_cast<long long>(i) + 2;
    }
    inOrder(who, s.errorsFile, s.errorRecord, errorLines,
            "rows out of the list's order, or a record in two rows");
    for (std::size_t i = 0; i < failed.size(); ++i) {
        if (!failed[i] && !warned[i]) {
            refuse(format("%s: %s, line %lld: a row with neither a message nor a warning.", who,
                          s.errorsFile.c_str(), static_cast<long long>(i) + 2));
        }
        if (failed[i]) {
            s.failed.push_back(s.errorRecord[i]);
        }
        if (warned[i]) {
            ++s.warned;
        }
    }
    // Both lists rise, so each check walks them together; the first (the
    // smallest record) is reported.
    auto lineOf = [&](long long record) {
        // A linear search, run only for the one record that a refusal names.
        const auto at = std::find(s.errorRecord.begin(), s.errorRecord.end(), record);
        return static_cast<long long>(at - s.errorRecord.begin()) + 2;
    };
    for (long long record : s.failed) {
        // binary_search needs the records rising, which inOrder has made sure of above.
        if (std::binary_search(s.records.begin(), s.records.end(), record)) {
            refuse(format("%s: %s, line %lld: record %lld failed, yet %s has its rows.", who,
                          s.errorsFile.c_str(), lineOf(record), record, file.c_str()));
        }
    }
    for (std::size_t i = 0; i < failed.size(); ++i) {
        const long long record = s.errorRecord[i];
        // Together with the check before, this settles each errors row: a failed record has no
        // rows, and one that only warned has them. records and failed thus share nothing, and
        // their sizes can be added below.
        if (!failed[i] && !std::binary_search(s.records.begin(), s.records.end(), record)) {
            refuse(
                format("%s: %s, line %lld: record %lld warned but did not fail, yet %s has no "
                       "rows of it.",
                       who, s.errorsFile.c_str(), lineOf(record), record, file.c_str()));
        }
    }
    // Shard k holds the list's places k, k + n, k + 2n and so on up to total. Of 10 records in 3
    // shards, shard 1 has (10 - 1) / 3 + 1 = 4 and shard 2 has (10 - 2) / 3 + 1 = 3; of 2 records,
    // shard 3 has none.
    const long long expected = s.total >= s.k ? (s.total - s.k) / s.n + 1 : 0;
    const long long count = static_cast<long long>(s.records.size() + s.failed.size());
    if (count != expected) {
        refuse(
            format("%s: %s holds %lld records (%lld with rows, %lld failed); shard %lld of %lld "
                   "of %lld records has %lld.",
                   who, file.c_str(), count, static_cast<long long>(s.records.size()),
                   static_cast<long long>(s.failed.size()), s.k, s.n, s.total, expected));
    }
    s.all = s.records;
    s.all.insert(s.all.end(), s.failed.begin(), s.failed.end());
    std::sort(s.all.begin(), s.all.end());
    return s;
}

// The damping ratios and measures every record's rows must have: those of
// the first record of a right count of rows (without repeats) of each kind.
struct Reference {
    // Both lists hold numbers from Names in the order of the rows, not sorted, because sameRows
    // compares them place by place.
    std::vector<int> zetas;
    std::vector<int> measures;
};

// Whether each record's rows are those of every other: for a single
// component (PSA) one per damping ratio, for a pair one per damping ratio
// and percentile, in that order; the same ratios and measures throughout.
void sameRows(Merge& m, const Shard& s, Reference* reference)
{
    const std::size_t nr = s.rowRecord.size();
    // A shard may have no rows, its records all failed or its share empty; it then leaves the
    // reference as it is.
    if (nr == 0) {
        return;
    }
    const std::size_t groups = s.rowsAt.size();
    auto countOf = [&](std::size_t r) {
        // A record's rows reach to the next record's first row, or to the end for the last one:
        // rowsAt 0, 6 with 8 rows gives 6 and 2.
        return (r + 1 < groups ? s.rowsAt[r + 1] : nr) - s.rowsAt[r];
    };
    // Judged by the record's first row alone; the last loop checks that the other rows agree.
    auto single = [&](std::size_t r) { return s.measure[s.rowsAt[r]] == m.psa; };
    auto wrong = [&](std::size_t r) {
        // A pair with np 0 wants 0 rows but has at least one, so it counts as wrong, and the
        // divisions by np below are not reached.
        const long long want = single(r) ? s.nd : s.nd * s.np;
        return static_cast<long long>(countOf(r)) != want;
    };
    // Takes a copy, since sorting must not disturb the order the reference keeps.
    auto distinct = [](std::vector<int> v) {
        std::sort(v.begin(), v.end());
        return static_cast<std::size_t>(std::unique(v.begin(), v.end()) - v.begin());
    };
    // The reference is shared by all shards: the first one with a fitting record sets it, and the
    // later ones are held to it.
    if (reference->zetas.empty()) {
        for (std::size_t r = 0; r < groups; ++r) {
            if (!wrong(r)) {
                std::vector<int> z;
                // A pair's rows run through the percentiles within each damping ratio, so the
                // ratio changes every np rows.
                const std::size_t step = single(r) ? 1 : static_cast<std::size_t>(s.np);
                for (std::size_t i = s.rowsAt[r]; i < s.rowsAt[r] + countOf(r); i += step) {
                    z.push_back(s.zeta[i]);
                }
                // If a ratio repeats, the reference stays empty and the last loop refuses this
                // shard's first record.
                if (static_cast<long long>(distinct(z)) == s.nd) {
                    reference->zetas = z;
                }
                break;
            }
        }
    }
    if (reference->measures.empty()) {
        for (std::size_t r = 0; r < groups; ++r) {
            // Only a pair has percentiles. Where all records are single components the measures
            // stay empty, which the last loop allows for them.
            if (!wrong(r) && !single(r)) {
                const std::vector<int> v(
                    s.measure.begin() + static_cast<long>(s.rowsAt[r]),
                    s.measure.begin() + static_cast<long>(s.rowsAt[r]) + static_cast<long>(s.np));
                if (static_cast<long long>(distinct(v)) == s.np) {
                    reference->measures = v;
                }
                break;
            }
        }
    }
    for (std::size_t r = 0; r < groups; ++r) {
        bool ok =
            !wrong(r) && !reference->zetas.empty() && (single(r) || !reference->measures.empty());
        for (std::size_t place = 0; ok && place < countOf(r); ++place) {
            const std::size_t i = s.rowsAt[r] + place;
            if (single(r)) {
                ok = s.zeta[i] == reference->zetas[place] && s.measure[i] == m.psa;
            } else {
                const std::size_t np = static_cast<std::size_t>(s.np);
                // place counts rows within the record: with np 3, place 4 is the second damping
                // ratio (4 / 3 = 1) and the second percentile (4 % 3 = 1).
                ok = s.zeta[i] == reference->zetas[place / np] &&
                     s.measure[i] == reference->measures[place % np];
            }
        }
        if (!ok) {
            refuse(
                format("%s: %s, line %lld: record %lld has %lld rows, not one for each of the "
                       "run's %lld damping ratios (and %lld percentiles for a pair), alike for "
                       "every record.",
                       m.who, s.file.c_str(), static_cast<long long>(s.rowsAt[r]) + 3, s.records[r],
                       static_cast<long long>(countOf(r)), s.nd, s.np));
        }
    }
}

// The second reading: the rows of every shard, in record order, into out.
// lines skips each file's header lines; records gives each file's rows'
// records as the first reading found them (a file that changed since is
// refused).
void copyInOrder(Merge& m, const std::vector<std::string>& files, std::size_t skip,
                 const std::vector<const std::vector<long long>*>& records, PendingFile* out)
{
    std::vector<LineFile> in(files.size());
    // at[f] is both the number of rows copied from file f and the index of its next row in
    // records[f], so it must move by one with each line read.
    std::vector<std::size_t> at(files.size(), 0);
    for (std::size_t f = 0; f < files.size(); ++f) {
        if (!in[f].open(files[f])) {
            refuse(format("%s: cannot open %s.", m.who, files[f].c_str()));
        }
        for (std::size_t i = 0; i < skip; ++i) {
            in[f].next();
        }
    }
    std::string block;
    for (;;) {
        // Picks the file whose next record is smallest. Each file's records rise and no two files
        // share one, so that record is the next of the whole output.
        std::size_t best = files.size();
        for (std::size_t f = 0; f < files.size(); ++f) {
            if (at[f] < records[f]->size() &&
                (best == files.size() || (*records[f])[at[f]] < (*records[best])[at[best]])) {
                best = f;
            }
        }
        if (best == files.size()) {
            break;
        }
        const long long record = (*records[best])[at[best]];
        const std::string prefix = std::to_string(record) + ",";
        // Copies the whole record at once, as its rows lie together in one file.
        while (at[best] < records[best]->size() && (*records[best])[at[best]] == record) {
            m.checkStop();
            // The comma in the prefix keeps record 12 from matching a row of record 123.
            if (!in[best].next() || in[best].line.compare(0, prefix.size(), prefix) != 0) {
                refuse(format("%s: %s changed while it was merged.", m.who, files[best].c_str()));
            }
            block += in[best].line;
            block += '\n';
            ++at[best];
        }
        // Tested between records, so block can pass 1 MiB by up to one record's rows.
        if (block.size() >= (1 << 20)) {
            writePending(m.who, out, block);
            block.clear();
        }
    }
    writePending(m.who, out, block);
}

// The table's columns before its periods, as the table writes them.
std::string fixedHeader()
{
    TableOptions one;
    // One period gives a header with a single column after the fixed ones. Cutting at the last
    // comma leaves the fixed ones, which thus follow tableHeader if it changes.
    one.periods = {1.0};
    const std::string header = tableHeader(one);
    return header.substr(0, header.rfind(','));
}

}  // namespace

// The checks widen step by step: the file names, each shard alone, the shards against the first,
// the set of shard numbers, the rows of each record, then the order of all records. The pending
// files are opened only after all of these have passed.
TableSummary mergeShards(const char* who, const std::string& outfile,
                         const std::vector<std::string>& files, const TableOutput& output)
{
    const auto started = std::chrono::steady_clock::now();
    if (files.empty()) {
        refuse(format("%s: no shard files given.", who));
    }
    const std::string errorsName = outfile + ".errors.csv";
    std::vector<std::string> inputs = files;
    for (const std::string& f : files) {
        inputs.push_back(f + ".errors.csv");
    }
    checkOutputs(who, {outfile, errorsName}, inputs, [&](std::size_t j) {
        // The errors files follow the shards in the same order: of 2 shards, input 3 is the errors
        // file of files[3 - 2], the second shard.
        return j < files.size() ? std::string("a shard")
                                : "the errors file of the shard " + files[j - files.size()];
    });

    Merge m{who, &output, &outfile, {}, fixedHeader(), {}, -1, 0};
    m.psa = m.names.id("PSA");
    std::vector<Shard> shards;
    for (const std::string& f : files) {
        shards.push_back(readShard(m, f));
    }
    const Shard& first = shards[0];
    for (std::size_t i = 1; i < shards.size(); ++i) {
        const Shard& s = shards[i];
        // Shards equal to the first are equal to each other, so the first one's header and numbers
        // stand for all from here on.
        if (s.run != first.run || s.n != first.n || s.total != first.total || s.nd != first.nd ||
            s.np != first.np || s.header != first.header) {
            refuse(
                format("%s: %s and %s are of different runs (shard %lld of %lld of %lld "
                       "records, run %s; shard %lld of %lld of %lld records, run %s).",
                       who, first.file.c_str(), s.file.c_str(), first.k, first.n, first.total,
                       first.run.c_str(), s.k, s.n, s.total, s.run.c_str()));
        }
    }
    const long long n = first.n;
    // Finding each number exactly once also means that there are n shards. n comes from a file and
    // may be large, but the loop ends at the first missing number, after at most files.size() + 1
    // turns.
    for (long long k = 1; k <= n; ++k) {
        std::vector<std::size_t> at;
        for (std::size_t i = 0; i < shards.size() && at.size() < 2; ++i) {
            if (shards[i].k == k) {
                at.push_back(i);
            }
        }
        if (at.empty()) {
            refuse(format("%s: shard %lld of %lld is missing.", who, k, n));
        }
        if (at.size() > 1) {
            refuse(format("%s: shard %lld of %lld is given twice: %s and %s.", who, k, n,
                          shards[at[0]].file.c_str(), shards[at[1]].file.c_str()));
        }
    }

    Reference reference;
    for (const Shard& s : shards) {
        sameRows(m, s, &reference);
    }

    // The records of all shards, in list order, are the shards' in turn.
    std::vector<std::pair<long long, std::size_t>> all;
    for (std::size_t i = 0; i < shards.size(); ++i) {
        for (long long record : shards[i].all) {
            all.emplace_back(record, i);
        }
    }
    // A stable sort, so that a record held twice is reported with its files in the order they were
    // given.
    std::stable_sort(all.begin(), all.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 1; i < all.size(); ++i) {
        if (all[i].first == all[i - 1].first) {
            refuse(format("%s: %s and %s both hold record %lld.", who,
                          shards[all[i - 1].second].file.c_str(),
                          shards[all[i].second].file.c_str(), all[i].first));
        }
    }
    for (std::size_t i = 0; i < all.size(); ++i) {
        // Shards take turns by place in the list, not by record number: with n 3, i 4 is the
        // list's fifth record and belongs to shard 4 % 3 + 1 = 2.
        const long long k = static_cast<long long>(i % static_cast<std::size_t>(n)) + 1;
        const Shard& s = shards[all[i].second];
        if (s.k != k) {
            refuse(
                format("%s: %s holds record %lld, the list's record %lld, which is shard "
                       "%lld's.",
                       who, s.file.c_str(), all[i].first, static_cast<long long>(i) + 1, k));
        }
    }

    TableSummary summary;
    // The counts readShard checked add up to total over the n shards, so total is also the number
    // of records found.
    summary.records = static_cast<int>(first.total);
    summary.computed = summary.records;
    for (const Shard& s : shards) {
        summary.failed += static_cast<int>(s.failed.size());
        summary.warned += static_cast<int>(s.warned);
    }
    // A record either failed or has rows, so those that did not fail were written.
    summary.written = summary.records - summary.failed;
    {
        PendingFile table, errors;
        openPending(who, outfile, &table);
        openPending(who, errorsName, &errors);
        writePending(who, &table, first.header + "\n");
        writePending(who, &errors, std::string(ERRORS_HEADER) + "\n");
        std::vector<std::string> tableFiles, errorsFiles;
        std::vector<const std::vector<long long>*> rowRecords, errorRecords;
        for (const Shard& s : shards) {
            tableFiles.push_back(s.file);
            errorsFiles.push_back(s.errorsFile);
            // These point into shards, which must not change until both copies are done.
            rowRecords.push_back(&s.rowRecord);
            errorRecords.push_back(&s.errorRecord);
        }
        // Two lines are skipped, the shard line and the header; an errors file has only its
        // header.
        copyInOrder(m, tableFiles, 2, rowRecords, &table);
        copyInOrder(m, errorsFiles, 1, errorRecords, &errors);
        // Comes last, so that a refusal or a stop during either copy leaves before it.
        commitPair(who, &table, &errors);
    }
    // Taken after the commit, so the time covers it too.
    summary.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::string failures = format("%d failed", summary.failed);
    if (summary.warned > 0) {
        failures += format(", %d warned", summary.warned);
    }
    summary.line = format("%s: %s, %s, %d written to %s, %s (listed in %s).", who,
                          counted(n, "shard").c_str(), counted(first.total, "record").c_str(),
                          summary.written, outfile.c_str(), failures.c_str(), errorsName.c_str());
    return summary;
}
