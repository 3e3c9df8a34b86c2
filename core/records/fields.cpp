#include "fields.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

namespace {

inline bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool isStrictNumber(const char* s, std::size_t n)
{
    std::size_t k = 0;
    if (k < n && (s[k] == '+' || s[k] == '-')) {
        ++k;
    }
    std::size_t digits = 0;
    while (k < n && isDigit(s[k])) {
        ++k;
        ++digits;
    }
    if (k < n && s[k] == '.') {
        ++k;
        while (k < n && isDigit(s[k])) {
            ++k;
            ++digits;
        }
    }
    if (digits == 0) {
        return false;
    }
    if (k < n && (s[k] == 'e' || s[k] == 'E')) {
        ++k;
        if (k < n && (s[k] == '+' || s[k] == '-')) {
            ++k;
        }
        std::size_t e = 0;
        while (k < n && isDigit(s[k])) {
            ++k;
            ++e;
        }
        if (e == 0) {
            return false;
        }
    }
    return k == n;
}

bool isStrictInteger(const char* s, std::size_t n)
{
    std::size_t k = 0;
    if (k < n && (s[k] == '+' || s[k] == '-')) {
        ++k;
    }
    if (k == n) {
        return false;
    }
    for (; k < n; ++k) {
        if (!isDigit(s[k])) {
            return false;
        }
    }
    return true;
}

std::size_t scanNumber(const char* s, std::size_t n, double& x, bool& finite)
{
    return scanStrictNumber(
        s, [s, n](std::size_t k) { return k < n ? s[k] : '\0'; }, x, finite, nullptr);
}

bool readNumber(const char* s, std::size_t n, double& x, bool& strict)
{
    bool finite = false;
    const std::size_t end = scanNumber(s, n, x, finite);
    strict = end == n && n > 0;
    return strict && finite;
}

bool parseNumber(const char* s, std::size_t n, double& x)
{
    // from_chars takes no leading '+'.
    const char* b = s;
    const char* e = s + n;
    bool negate = false;
    if (b < e && (*b == '+' || *b == '-')) {
        negate = *b == '-';
        ++b;
    }
    double v = 0;
    const std::from_chars_result r = std::from_chars(b, e, v, std::chars_format::general);
    if (r.ec == std::errc::result_out_of_range) {
        // Beyond the doubles (an overflow), or below them, where the value
        // is the nearest subnormal or zero.
        const std::string copy(b, e);
        v = std::strtod(copy.c_str(), nullptr);
        if (!std::isfinite(v)) {
            return false;
        }
    } else if (r.ec != std::errc() || r.ptr != e) {
        return false;
    }
    x = negate ? -v : v;
    return true;
}

double strictNumber(const std::string& s)
{
    double x = 0;
    if (isStrictNumber(s) && parseNumber(s.data(), s.size(), x)) {
        return x;
    }
    if (isStrictNumber(s)) {
        return s[0] == '-' ? -std::numeric_limits<double>::infinity()
                           : std::numeric_limits<double>::infinity();
    }
    return std::numeric_limits<double>::quiet_NaN();
}

double looseNumber(const std::string& s)
{
    const std::string t = lower(trim(s));
    std::string body = t;
    double sign = 1;
    if (!body.empty() && (body[0] == '+' || body[0] == '-')) {
        sign = body[0] == '-' ? -1 : 1;
        body = body.substr(1);
    }
    if (body == "inf" || body == "infinity") {
        return sign * std::numeric_limits<double>::infinity();
    }
    if (body == "nan") {
        return std::numeric_limits<double>::quiet_NaN();
    }
    return strictNumber(t);
}

bool isNumberRow(const char* s, std::size_t n)
{
    std::size_t k = 0;
    bool any = false;
    while (k < n) {
        while (k < n && isSeparator(s[k])) {
            ++k;
        }
        if (k == n) {
            break;
        }
        const std::size_t a = k;
        while (k < n && !isSeparator(s[k])) {
            ++k;
        }
        if (!isStrictNumber(s + a, k - a)) {
            return false;
        }
        any = true;
    }
    return any;
}

void failNotFinite(const RecordText& rec, std::size_t a, std::size_t b)
{
    rec.fail(rec.lineAt(a), rec.quoted(a, b - a) + " is not a finite number");
}

namespace {

// A number's shape as one word, decimals in the low half and exponent
// digits in the high, so that the loop over fields keeps one register for
// it.
inline std::uint64_t packShape(const NumberShape& s)
{
    return static_cast<std::uint32_t>(s.decimals) |
           (std::uint64_t{static_cast<std::uint32_t>(s.exponentDigits)} << 32);
}

inline NumberShape unpackShape(std::uint64_t w)
{
    return NumberShape{static_cast<int>(static_cast<std::uint32_t>(w)),
                       static_cast<int>(static_cast<std::uint32_t>(w >> 32))};
}

}  // namespace

void freeValues(const RecordText& rec, int first, int last, std::vector<double>& values,
                std::vector<std::size_t>* pos, FreeShapes* shapes)
{
    values.clear();
    if (pos) {
        pos->clear();
    }
    if (first > last || first > rec.n) {
        return;
    }
    last = std::min(last, rec.n);
    const char* const t = rec.text.data();
    const char* const stop = t + rec.ends[static_cast<std::size_t>(last - 1)] + 1;
    // Few values live across the loop, so that the compiler keeps them all
    // in registers: the shapes as words, the first overflow by its start
    // alone (its end is found again after).
    const char* overflow = nullptr;
    std::uint64_t firstShape = 0;
    std::uint64_t lastShape = 0;
    const char* lastAt = t;
    bool middleAlike = true;
    const char* p = t + rec.starts[static_cast<std::size_t>(first - 1)];
    for (;;) {
        while (p < stop && isSeparator(*p)) {
            ++p;
        }
        if (p >= stop) {
            break;
        }
        // Each field read once: the number that starts it, which must end
        // where the field does. The range ends in its last line's '\n', which
        // ends every number in it.
        const char* const a = p;
        double x = 0;
        bool finite = false;
        NumberShape shape;
        p += scanRecordText(a, x, finite, &shape);
        if (p == a || !isSeparator(*p)) {
            while (!isSeparator(*p)) {
                ++p;
            }
            failNotFinite(rec, static_cast<std::size_t>(a - t), static_cast<std::size_t>(p - t));
        }
        if (!finite && overflow == nullptr) {
            overflow = a;
        }
        const std::size_t count = values.size();
        values.push_back(x);
        if (pos) {
            pos->push_back(static_cast<std::size_t>(a - t));
        }
        const std::uint64_t packed = packShape(shape);
        if (count == 0) {
            firstShape = packed;
        } else if (count >= 2) {
            // The last but one is now one between the first and the last.
            middleAlike = middleAlike && lastShape == firstShape;
        }
        lastShape = packed;
        lastAt = a;
        ++p;  // the separator that ends the field
    }
    if (shapes) {
        shapes->first = unpackShape(firstShape);
        shapes->last = unpackShape(lastShape);
        shapes->lastAt = static_cast<std::size_t>(lastAt - t);
        shapes->middleAlike = middleAlike;
        if (values.empty()) {
            *shapes = FreeShapes();
        }
    }
    if (overflow != nullptr) {
        const char* e = overflow;
        while (!isSeparator(*e)) {
            ++e;
        }
        failNotFinite(rec, static_cast<std::size_t>(overflow - t), static_cast<std::size_t>(e - t));
    }
}

namespace {

std::string singular(const std::string& what)
{
    if (!what.empty() && what.back() == 's') {
        return what.substr(0, what.size() - 1);
    }
    return what;
}

bool hasThreeLetters(const std::string& s)
{
    int run = 0;
    for (const char c : s) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
            if (++run >= 3) {
                return true;
            }
        } else {
            run = 0;
        }
    }
    return false;
}

}  // namespace

std::vector<double> fixedValues(const RecordText& rec, int first, long long n, long long perLine,
                                long long width, bool integers, const std::string& what,
                                std::vector<std::string>* fields)
{
    std::vector<double> v;
    if (fields) {
        fields->clear();
    }
    if (n <= 0) {
        return v;
    }
    if (perLine < 1 || width < 1) {
        rec.fail(first, format("%lld %s in fields of %lld columns, %lld a line, cannot be read", n,
                               what.c_str(), width, perLine));
    }
    const long long nLines = (n + perLine - 1) / perLine;
    const long long last = first + nLines - 1;
    if (last > rec.n) {
        rec.fail(rec.n,
                 format("the file ends within the %lld %s that start on line %d (%lld lines "
                        "of the %lld they need)",
                        n, what.c_str(), first, std::max<long long>(rec.n - first + 1, 0), nLines));
    }
    const std::size_t W = static_cast<std::size_t>(perLine * width);
    std::size_t cols = W;
    for (long long k = 0; k < nLines; ++k) {
        cols = std::max(cols, rec.lineLength(first + static_cast<int>(k)));
    }
    // Anything but blanks beyond the fields.
    for (long long k = 0; k < nLines; ++k) {
        const int i = first + static_cast<int>(k);
        const std::size_t L = rec.lineLength(i);
        const char* s = rec.lineData(i);
        for (std::size_t c = W; c < L; ++c) {
            if (s[c] != ' ') {
                rec.fail(
                    i, format("%s beyond the %lld fields of %lld columns the header gives",
                              rec.quoted(rec.starts[static_cast<std::size_t>(i - 1)] + c, cols - c)
                                  .c_str(),
                              perLine, width));
            }
        }
    }
    v.resize(static_cast<std::size_t>(n));
    const std::size_t w = static_cast<std::size_t>(width);
    // Where each field's text ends (0 when blank): right-justified fields
    // all end at one column of their width.
    std::size_t firstEnd = 0;
    std::size_t lastEnd = 0;
    bool endsAlike = true;  // those between the first and the last
    for (long long j = 0; j < n; ++j) {
        const long long k = j / perLine;
        const int i = first + static_cast<int>(k);
        const std::size_t c = static_cast<std::size_t>((j - k * perLine) * width);
        const std::size_t L = rec.lineLength(i);
        const char* s = rec.lineData(i);
        // The field's text in the line, blanks past the line's end and
        // around it left out.
        std::size_t a = std::min(c, L);
        std::size_t b = std::min(c + w, L);
        while (a < b && s[a] == ' ') {
            ++a;
        }
        while (b > a && s[b - 1] == ' ') {
            --b;
        }
        const bool ok = integers ? isStrictInteger(s + a, b - a) : isStrictNumber(s + a, b - a);
        if (!ok) {
            const std::string line = rec.line(i);
            const std::size_t lineStart = rec.starts[static_cast<std::size_t>(i - 1)];
            if (hasThreeLetters(line) && !isNumberRow(line)) {
                rec.fail(
                    i, format("the %lld %s that start on line %d end before their count, at %s", n,
                              what.c_str(), first, rec.quoted(lineStart, line.size()).c_str()));
            }
            if (a == b) {
                rec.fail(
                    i, format("field %lld of the line (columns %zu-%zu) is blank, where %s %lld "
                              "of %lld should be",
                              j - k * perLine + 1, c + 1, c + w, singular(what).c_str(), j + 1, n));
            }
            rec.fail(
                i, format("%s (columns %zu-%zu) is not a %s", rec.quoted(lineStart + c, w).c_str(),
                          c + 1, c + w, integers ? "whole number" : "number"));
        }
        double x = 0;
        bool strict = false;
        if (!readNumber(s + a, b - a, x, strict)) {
            x = std::numeric_limits<double>::infinity();
        }
        v[static_cast<std::size_t>(j)] = x;
        const std::size_t e = b - c;
        if (j == 0) {
            firstEnd = e;
        } else if (j < n - 1) {
            endsAlike = endsAlike && e == firstEnd;
        }
        lastEnd = e;
        if (fields) {
            // The field's full width, blanks past the line's end.
            std::string field(w, ' ');
            if (c < L) {
                field.replace(0, std::min(w, L - c), s + c, std::min(w, L - c));
            }
            fields->push_back(field);
        }
    }
    // Nothing but blanks after the n-th field on its line.
    {
        const long long k = nLines - 1;
        const int i = first + static_cast<int>(k);
        const std::size_t L = rec.lineLength(i);
        const char* s = rec.lineData(i);
        for (long long j = n; j < nLines * perLine; ++j) {
            const std::size_t c = static_cast<std::size_t>((j - k * perLine) * width);
            bool blank = true;
            for (std::size_t q = c; q < c + w && q < L; ++q) {
                blank = blank && s[q] == ' ';
            }
            if (!blank) {
                rec.fail(
                    i,
                    format("%s after the last of the %lld %s that start on line %d",
                           rec.quoted(rec.starts[static_cast<std::size_t>(i - 1)] + c, w).c_str(),
                           n, what.c_str(), first));
            }
        }
    }
    // A last field that ends before the others was cut short (the file cut
    // inside it).
    if (n >= 2 && fields == nullptr && endsAlike && lastEnd < firstEnd) {
        const long long k = (n - 1) / perLine;
        const int i = first + static_cast<int>(k);
        const std::size_t c = static_cast<std::size_t>((n - 1 - k * perLine) * width);
        rec.fail(i, format("the last of the %lld %s, %s (columns %zu-%zu), is cut short: the "
                           "others end at "
                           "column %zu of their %lld",
                           n, what.c_str(), rec.quoted(rec.lineStart(i) + c, w).c_str(), c + 1,
                           c + w, firstEnd, width));
    }
    for (long long j = 0; j < n; ++j) {
        if (!std::isfinite(v[static_cast<std::size_t>(j)])) {
            const long long k = j / perLine;
            const int i = first + static_cast<int>(k);
            const std::size_t c = static_cast<std::size_t>((j - k * perLine) * width);
            rec.fail(
                i, format("%s is not a finite number",
                          rec.quoted(rec.starts[static_cast<std::size_t>(i - 1)] + c, w).c_str()));
        }
    }
    return v;
}

int skipBlock(const RecordText& rec, int first, long long n, long long perLine,
              const std::string& what)
{
    const long long lines = perLine > 0 ? (n + perLine - 1) / perLine : 0;
    const long long next = first + lines;
    if (next - 1 > rec.n) {
        rec.fail(rec.n, format("the file ends within the %lld %s that start on line %d", n,
                               what.c_str(), first));
    }
    return static_cast<int>(next);
}

bool isBlankLine(const RecordText& rec, int i)
{
    if (i < 1 || i > rec.n) {
        return true;
    }
    const char* s = rec.lineData(i);
    const std::size_t L = rec.lineLength(i);
    for (std::size_t k = 0; k < L; ++k) {
        if (!isBlankChar(s[k])) {
            return false;
        }
    }
    return true;
}

long long fixedCount(const RecordText& rec, int first, long long perLine, long long width)
{
    int last = rec.n;
    while (last >= first && isBlankLine(rec, last)) {
        --last;
    }
    if (last < first) {
        return 0;
    }
    const long long L = static_cast<long long>(trimRight(rec.line(last)).size());
    return static_cast<long long>(last - first) * perLine +
           std::min(perLine, (L + width - 1) / width);
}

void warnTrailing(const RecordText& rec, int from, const std::string& what)
{
    for (int i = std::max(from, 1); i <= rec.n; ++i) {
        if (!isBlankLine(rec, i)) {
            rec.warn(
                "readrecord:trailing",
                format("readrecord: %s, line %d: ignored: %d lines after the %s the header counts.",
                       rec.file.c_str(), i, rec.n - i + 1, what.c_str()));
            return;
        }
    }
}

int nextNonBlank(const RecordText& rec, int i)
{
    while (i <= rec.n && isBlankLine(rec, i)) {
        ++i;
    }
    return i;
}

double halfUnit(const std::string& s)
{
    // ^[+-]?\d*(?:\.(\d*))?(?:[eE]([+-]?\d+))?$
    if (s.empty()) {
        return 0;
    }
    std::size_t k = 0;
    const std::size_t n = s.size();
    if (s[k] == '+' || s[k] == '-') {
        ++k;
    }
    while (k < n && isDigit(s[k])) {
        ++k;
    }
    std::size_t frac = 0;
    if (k < n && s[k] == '.') {
        ++k;
        while (k < n && isDigit(s[k])) {
            ++k;
            ++frac;
        }
    }
    double e = 0;
    if (k < n && (s[k] == 'e' || s[k] == 'E')) {
        ++k;
        const std::size_t a = k;
        if (k < n && (s[k] == '+' || s[k] == '-')) {
            ++k;
        }
        const std::size_t d = k;
        while (k < n && isDigit(s[k])) {
            ++k;
        }
        if (k == d) {
            return 0;
        }
        e = strictNumber(s.substr(a, k - a));
    }
    if (k != n) {
        return 0;
    }
    return 0.5 * std::pow(10.0, e - static_cast<double>(frac));
}
