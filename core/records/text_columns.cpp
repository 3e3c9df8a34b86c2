// Text in columns: a time and a sample a line (blanks, tabs or a comma
// between), the step from the time column; or one sample a line with the
// step given. Lines whose first character that is not blank is # or % are
// comments, kept as the header.
#include <cmath>
#include <cstring>

#include "fields.h"
#include "formats.h"
#include "registry.h"

namespace {

std::string plural(long long n, const char* noun)
{
    return n == 1 ? format("1 %s", noun) : format("%lld %ss", n, noun);
}

}  // namespace

RecordSet readColumns(const RecordText& rec, double step)
{
    const bool stepGiven = step > 0;
    const long long columns = stepGiven ? 1 : 2;
    Channel c;
    const char* t = rec.text.data();
    // The samples; where the step is not given, the times (each data line's
    // first field) apart.
    std::vector<double> values;
    std::vector<double> times;
    values.reserve(rec.text.size() / 8 + 1);
    std::vector<int> dataLines;  // the lines that hold fields
    long long wrongLine = 0;     // the first that holds the wrong count
    long long wrongCount = 0;
    bool allOne = true;                     // every data line one field
    std::size_t badAt = std::string::npos;  // the first field that is no number
    std::size_t badEnd = 0;
    std::size_t overAt = std::string::npos;  // the first that overflows
    std::size_t overEnd = 0;
    // Lines of description and a line of column titles may come before the
    // numbers: every line that is neither blank nor a comment before the
    // first row of numbers, where there is one. They are the header, with
    // the comments; non-numeric lines after it are refused as before.
    const auto isComment = [&](int i) {
        std::size_t k = rec.lineStart(i);
        const std::size_t b = rec.ends[RecordText::index(i)];
        while (k < b && (t[k] == ' ' || t[k] == '\t' || t[k] == '\f')) {
            ++k;
        }
        return k < b && (t[k] == '#' || t[k] == '%');
    };
    const auto hasFields = [&](int i) {
        const std::size_t b = rec.ends[RecordText::index(i)];
        for (std::size_t k = rec.lineStart(i); k < b; ++k) {
            if (!isSeparator(t[k])) {
                return true;
            }
        }
        return false;
    };
    const auto numberRow = [&](int i) {
        std::string line = rec.line(i);
        for (char& ch : line) {
            ch = ch == ',' ? ' ' : ch;
        }
        return isNumberRow(line);
    };
    int titled = 0;  // the last description line, 0 for none
    int from = 1;
    {
        int firstRow = 0;
        bool describedFirst = false;
        for (int i = 1; i <= rec.n && firstRow == 0; ++i) {
            if (isComment(i) || !hasFields(i)) {
                continue;
            }
            if (numberRow(i)) {
                firstRow = i;
            } else {
                describedFirst = true;
                titled = i;
            }
        }
        if (firstRow == 0 || !describedFirst) {
            titled = 0;  // no numbers after them: refused below as before
        } else {
            for (int i = 1; i < firstRow; ++i) {
                if (isComment(i) || hasFields(i)) {
                    c.header.push_back(rec.line(i));
                }
            }
            from = firstRow;
        }
    }
    dataLines.reserve(static_cast<std::size_t>(rec.n - from + 1));
    if (!stepGiven) {
        times.reserve(static_cast<std::size_t>(rec.n - from + 1));
    }
    for (int i = from; i <= rec.n; ++i) {
        const std::size_t a = rec.starts[static_cast<std::size_t>(i - 1)];
        const std::size_t b = rec.ends[static_cast<std::size_t>(i - 1)];
        std::size_t k = a;
        while (k < b && (t[k] == ' ' || t[k] == '\t' || t[k] == '\f')) {
            ++k;
        }
        if (k < b && (t[k] == '#' || t[k] == '%')) {
            c.header.push_back(rec.line(i));
            continue;
        }
        long long count = 0;
        for (;;) {
            while (k < b && isSeparator(t[k])) {
                ++k;
            }
            if (k >= b) {
                break;
            }
            // The number that starts the field, which must end with it.
            const std::size_t f = k;
            double x = 0;
            bool finite = false;
            k += scanRecordText(t + k, x, finite);  // the line's '\n' ends it
            if (k == f || !isSeparator(t[k])) {
                while (k < b && !isSeparator(t[k])) {
                    ++k;
                }
                if (badAt == std::string::npos) {
                    badAt = f;
                    badEnd = k;
                }
            } else if (!finite && overAt == std::string::npos) {
                overAt = f;
                overEnd = k;
            }
            (count == 0 && !stepGiven ? times : values).push_back(x);
            ++count;
        }
        if (count > 0) {
            dataLines.push_back(i);
            allOne = allOne && count == 1;
            if (count != columns && wrongLine == 0) {
                wrongLine = i;
                wrongCount = count;
            }
        }
    }
    if (dataLines.empty()) {
        rec.fail(0, "it holds no samples");
    }
    const int first = dataLines[0];
    // A first line that is not numbers: not a layout readrecord knows.
    std::string line = rec.line(first);
    for (char& ch : line) {
        ch = ch == ',' ? ' ' : ch;
    }
    if (!isNumberRow(line)) {
        std::size_t k = 0;
        std::size_t f = 0;
        std::size_t e = 0;
        while (k < line.size()) {
            while (k < line.size() && isSeparator(line[k])) {
                ++k;
            }
            f = k;
            while (k < line.size() && !isSeparator(line[k])) {
                ++k;
            }
            e = k;
            if (e > f && !isStrictNumber(line.data() + f, e - f)) {
                break;
            }
        }
        std::string hint;
        if (dataLines.size() > 1) {
            std::string second = rec.line(dataLines[1]);
            for (char& ch : second) {
                ch = ch == ',' ? ' ' : ch;
            }
            if (isNumberRow(second)) {
                hint = " (in text, a header line starts with # or %)";
            }
        }
        rec.fail(
            first,
            format("not a record readrecord knows (%s, or text of one or two numbers a line): %s "
                   "is not a "
                   "number%s",
                   knownFormatList().c_str(),
                   rec.quoted(rec.starts[static_cast<std::size_t>(first - 1)] + f, e - f).c_str(),
                   hint.c_str()));
    }
    if (wrongLine != 0) {
        const char* want = stepGiven ? "one sample, as the step is given"
                           : allOne  ? "a time and a sample (for one sample a line, give the step: "
                                       "readrecord (file, dt))"
                                     : "a time and a sample";
        rec.fail(static_cast<int>(wrongLine), format("%s where the line should hold %s",
                                                     plural(wrongCount, "field").c_str(), want));
    }
    if (badAt != std::string::npos) {
        failNotFinite(rec, badAt, badEnd);
    }
    if (overAt != std::string::npos) {
        failNotFinite(rec, overAt, overEnd);
    }
    c.line = first;
    c.dt = stepGiven ? step : evenly(rec, times, dataLines);
    c.p = std::move(values);
    RecordSet r;
    r.format = "text";
    // The unit the column titles name (for the acceleration column: the
    // titles name no other acceleration).
    if (titled > 0) {
        r.units = statedUnit({rec.line(titled)});
    }
    r.chans.push_back(std::move(c));
    return r;
}
