// The readers' shared pieces (core/records/): the strict number scanner
// against the syntax checked on its own and the C library's correctly
// rounded strtod, bit for bit; free-format fields read once, with their
// refusals and shapes; a record's text with its line ends made one '\n'.
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "records/fields.h"
#include "records/formats.h"
#include "records/read_record.h"
#include "records/record_text.h"
#include "double_bits.h"

namespace {

// What the scanner must give for s, found another way: the longest prefix
// the syntax check accepts, its value by strtod (correctly rounded, ERANGE
// beyond the doubles), and how it is written counted from its text.
struct Expected {
    std::size_t length = 0;
    bool finite = false;
    double value = 0;
    NumberShape shape;
};

Expected expected(const std::string& s)
{
    Expected e;
    for (std::size_t n = s.size(); n > 0; --n) {
        if (isStrictNumber(s.data(), n)) {
            e.length = n;
            break;
        }
    }
    if (e.length == 0) {
        return e;
    }
    const std::string text = s.substr(0, e.length);
    e.value = std::strtod(text.c_str(), nullptr);
    e.finite = std::isfinite(e.value);
    const std::size_t dot = text.find('.');
    const std::size_t exp = text.find_first_of("eE");
    const std::size_t mantissaEnd = exp == std::string::npos ? text.size() : exp;
    if (dot != std::string::npos) {
        e.shape.decimals = static_cast<int>(mantissaEnd - dot - 1);
    }
    if (exp != std::string::npos) {
        const std::size_t digits = text.find_first_of("0123456789", exp);
        e.shape.exponentDigits = static_cast<int>(text.size() - digits);
    }
    return e;
}

void expectScan(const std::string& s)
{
    const Expected e = expected(s);
    double x = 0;
    bool finite = false;
    const std::size_t n = scanNumber(s.data(), s.size(), x, finite);
    ASSERT_EQ(n, e.length) << '"' << s << '"';
    if (n == 0) {
        return;
    }
    ASSERT_EQ(finite, e.finite) << '"' << s << '"';
    if (finite) {
        ASSERT_EQ(bitsOf(x), bitsOf(e.value))
            << '"' << s << "\": got " << std::hexfloat << x << ", want " << e.value;
    }
    // The same without a bound, where the text ends in a line feed.
    const std::string line = s + "\n";
    double y = 0;
    bool finiteY = false;
    NumberShape shape;
    ASSERT_EQ(scanRecordText(line.c_str(), y, finiteY, &shape), n) << '"' << s << '"';
    ASSERT_EQ(finiteY, finite);
    if (finite) {
        ASSERT_EQ(bitsOf(y), bitsOf(x)) << '"' << s << '"';
    }
    ASSERT_EQ(shape.decimals, e.shape.decimals) << '"' << s << '"';
    ASSERT_EQ(shape.exponentDigits, e.shape.exponentDigits) << '"' << s << '"';
}

RecordText textOf(const std::string& bytes) { return recordTextFromBytes("t.txt", bytes); }

std::string refusal(const std::string& bytes)
{
    const RecordText rec = textOf(bytes);
    std::vector<double> v;
    try {
        freeValues(rec, 1, rec.n, v, nullptr);
    } catch (const RecordError& e) {
        return e.text();
    }
    return "";
}

}  // namespace

TEST(StrictNumber, EdgesOfTheExactPathAndOfTheDoubles)
{
    // Around each bound of the one-operation path (19 digits, 2^53, 10^22),
    // signs and zeros, subnormals and overflow, and prefixes that stop
    // before a letter, a second point or an exponent without digits.
    const char* const CASES[] = {"0",
                                 "-0",
                                 "+0.0",
                                 "-0.000",
                                 ".5",
                                 "5.",
                                 "-.5e-3",
                                 "+7",
                                 "-",
                                 "+",
                                 ".",
                                 "-.",
                                 "e5",
                                 "1e",
                                 "1e+",
                                 "1E-",
                                 "1.e5",
                                 "1.5.3",
                                 "1.5e3.2",
                                 "12abc",
                                 "1,5",
                                 "1d5",
                                 "0x10",
                                 "inf",
                                 "9007199254740992",
                                 "9007199254740993",
                                 "-9007199254740993",
                                 "9007199254740992e1",
                                 "18446744073709551615",
                                 "18446744073709551616",
                                 "1234567890123456789",
                                 "12345678901234567890",
                                 "9999999999999999999",
                                 "99999999999999999999",
                                 "0.000000000000000000000000000001234567890123456789",
                                 "00000000000000000000000000001",
                                 "00000000000000000000000.000000000000000000000012345",
                                 "1e22",
                                 "1e23",
                                 "1e-22",
                                 "1e-23",
                                 "123456789e-22",
                                 "123456789e-23",
                                 "4.9e-324",
                                 "2.4703282292062328e-324",
                                 "2.4703282292062327e-324",
                                 "1e-400",
                                 "-1e-400",
                                 "1.7976931348623157e308",
                                 "1.7976931348623158e308",
                                 "1.7976931348623159e308",
                                 "1e400",
                                 "-1e400",
                                 "1e99999999999999999999",
                                 "0e99999999999",
                                 "0.0e-99999999999",
                                 "-4.2537755E-07",
                                 "7.2000E+00",
                                 "3.14159265358979323846264338327950288"};
    for (const char* s : CASES) {
        expectScan(s);
    }
    // An exponent of more digits than are added up, beside as many decimals
    // as its first digits: 10^999,994, beyond the doubles, not 0.1.
    expectScan("0." + std::string(100000, '0') + "1e1000005");
    expectScan("0." + std::string(100000, '0') + "1e-1000005");
}

TEST(StrictNumber, RandomTextsAgreeWithStrtodAndTheSyntax)
{
    // Numbers of every length and exponent, often followed by more text.
    std::mt19937_64 rng(20261225);
    const auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    const char TAIL[] = " \t,.eE+-0123456789x";
    for (int t = 0; t < 200000; ++t) {
        std::string s;
        if (pick(3) == 0) {
            s += "+-"[pick(2)];
        }
        const int whole = pick(4) == 0 ? pick(25) : pick(4);
        for (int k = 0; k < whole; ++k) {
            s += static_cast<char>('0' + (pick(3) == 0 ? 0 : pick(10)));
        }
        if (pick(4) != 0) {
            s += '.';
            const int fraction = pick(4) == 0 ? pick(30) : pick(13);
            for (int k = 0; k < fraction; ++k) {
                s += static_cast<char>('0' + pick(10));
            }
        }
        if (pick(2) == 0) {
            s += "eE"[pick(2)];
            if (pick(2) == 0) {
                s += "+-"[pick(2)];
            }
            s += std::to_string(pick(3) == 0 ? pick(400) : pick(30));
        }
        if (pick(2) == 0) {
            s += TAIL[pick(static_cast<int>(sizeof TAIL) - 1)];
        }
        expectScan(s);
    }
}

TEST(StrictNumber, RunsOfEveryLengthUpToTheTextsLastByte)
{
    // Runs of digits of every length around the two-a-turn loop's step and
    // the 19 digits a whole number holds (7, 8, 9, 16, 17, 19, 20 ...),
    // before and after the point, after leading zeros and with an exponent;
    // each scanned from a buffer of exactly its size (so that the sanitizer
    // build sees a read past it), and read as the last field of a record's
    // text, at each of four offsets from the line's start.
    std::mt19937_64 rng(20261226);
    const auto digits = [&](std::size_t n) {
        std::string d;
        for (std::size_t k = 0; k < n; ++k) {
            d += static_cast<char>('0' + rng() % 10);
        }
        return d;
    };
    const std::size_t LENGTHS[] = {1, 2, 3, 6, 7, 8, 9, 15, 16, 17, 18, 19, 20, 21, 24, 25};
    for (const std::size_t n : LENGTHS) {
        const std::string run = digits(n);
        const std::string forms[] = {run,
                                     "-" + run,
                                     "0." + run,
                                     "-4." + run + "E-07",
                                     run + "." + run,
                                     "000" + run,
                                     "0.000" + run + "e+3",
                                     "+" + run + ".",
                                     "." + run + "E1"};
        for (const std::string& s : forms) {
            expectScan(s);
            const Expected e = expected(s);
            const std::vector<char> exact(s.begin(), s.end());
            double x = 0;
            bool finite = false;
            ASSERT_EQ(scanNumber(exact.data(), exact.size(), x, finite), s.size()) << s;
            ASSERT_EQ(bitsOf(x), bitsOf(e.value)) << s;
            for (int blanks = 0; blanks < 4; ++blanks) {
                const RecordText rec =
                    textOf(std::string(1, ' ') + "1.5\n" +
                           std::string(static_cast<std::size_t>(blanks), ' ') + s + "\n");
                std::vector<double> v;
                FreeShapes shapes;
                freeValues(rec, 1, rec.n, v, nullptr, &shapes);
                ASSERT_EQ(v.size(), 2u) << s;
                EXPECT_EQ(bitsOf(v[1]), bitsOf(e.value)) << '"' << s << '"';
                EXPECT_EQ(shapes.last, e.shape) << s;
                EXPECT_EQ(shapes.lastAt, 5u + static_cast<std::size_t>(blanks)) << s;
            }
        }
    }
}

TEST(StatedUnit, AgreesWithItsExpressionsOnEveryLine)
{
    // statedUnit asks each expression only of lines that hold what it needs;
    // the same expressions asked of every line are the reference, on header
    // lines made of the words and signs they look for.
    const auto reference = [](const std::vector<std::string>& lines) {
        static const std::regex phrase =
            pattern("units?\\s*(?:of|in|are|:|=)?\\s*[(\\[]?\\s*([A-Za-z][A-Za-z0-9/^*.]*)", true);
        static const std::regex in =
            pattern("(?:^|[^A-Za-z])in\\s+([A-Za-z][A-Za-z0-9/^*.]*)", true);
        static const std::regex bracketed =
            pattern("[(\\[]\\s*([A-Za-z][A-Za-z0-9/^*.]*)\\s*[)\\]]", true);
        std::string found;
        bool twice = false;
        for (const std::string& line : lines) {
            for (const std::regex* re : {&phrase, &in, &bracketed}) {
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
    };
    const char* const WORDS[] = {
        "units", "UNIT",       "Units:", "unit=",  "in",    "IN",   "In\t",   "of", "are",
        "g",     "G",          "gal",    "cm/s^2", "m/s/s", "(",    ")",      "[",  "]",
        "(g)",   "[gal]",      "counts", ":",      "=",     "TIME", "SERIES", "5",  "x2",
        "sec",   "mm/sec/sec", "accel",  "within", "pin",   "ins"};
    const char* const BETWEEN[] = {" ", "", "  ", "\t", ","};
    std::mt19937_64 rng(20261226);
    const auto pick = [&](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
    for (int t = 0; t < 4000; ++t) {
        std::vector<std::string> lines(1 + pick(3));
        for (std::string& line : lines) {
            const std::size_t words = pick(7);
            for (std::size_t w = 0; w < words; ++w) {
                line += WORDS[pick(sizeof WORDS / sizeof WORDS[0])];
                line += BETWEEN[pick(sizeof BETWEEN / sizeof BETWEEN[0])];
            }
        }
        ASSERT_EQ(statedUnit(lines), reference(lines)) << join(lines, " | ");
    }
    EXPECT_EQ(statedUnit({"ACCELERATION TIME SERIES IN UNITS OF G"}), "g");
}

TEST(FreeValues, EachFieldOnceWithItsShapes)
{
    // Three lines; the range of the first two ends at the second's line
    // feed, so the third is not read.
    const RecordText rec = textOf(" 1.50E-01 -2.25E+00,3.00E+00\n\t-0.5E-01\n9 9\n");
    std::vector<double> v;
    std::vector<std::size_t> pos;
    FreeShapes shapes;
    freeValues(rec, 1, 2, v, &pos, &shapes);
    const std::vector<double> want = {0.15, -2.25, 3.0, -0.05};
    ASSERT_EQ(v.size(), want.size());
    for (std::size_t k = 0; k < want.size(); ++k) {
        EXPECT_EQ(bitsOf(v[k]), bitsOf(want[k])) << k;
    }
    EXPECT_EQ(pos, (std::vector<std::size_t>{1, 10, 20, 30}));
    EXPECT_EQ(shapes.first, (NumberShape{2, 2}));
    EXPECT_EQ(shapes.last, (NumberShape{1, 2}));
    EXPECT_EQ(shapes.lastAt, 30u);
    EXPECT_TRUE(shapes.middleAlike);
    freeValues(rec, 1, 3, v, nullptr, &shapes);
    EXPECT_EQ(v.size(), 6u);
    EXPECT_FALSE(shapes.middleAlike);  // the fourth, -0.5E-01, between the first and the last
    EXPECT_EQ(shapes.last, (NumberShape{-1, -1}));
}

TEST(FreeValues, Refusals)
{
    // The first field that is not a number is refused, even after one that
    // overflows; otherwise the first that overflows.
    const struct {
        const char* text;
        const char* message;
    } CASES[] = {
        {"1 2 x3\n", "readrecord: t.txt, line 1: \"x3\" is not a finite number."},
        {"1 2\n3 1.5e\n", "readrecord: t.txt, line 2: \"1.5e\" is not a finite number."},
        {"1 2\n3 +.\n", "readrecord: t.txt, line 2: \"+.\" is not a finite number."},
        {"1e400 2\n3 4.5.6\n", "readrecord: t.txt, line 2: \"4.5.6\" is not a finite number."},
        {"1 -1e400\n1e999 2\n", "readrecord: t.txt, line 1: \"-1e400\" is not a finite number."},
        {"1 2\n3 4", ""},
    };
    for (const auto& c : CASES) {
        EXPECT_EQ(refusal(c.text), c.message) << c.text;
    }
}

TEST(FreeValues, ColumnsOfManyLayoutsAgreeWithStrtodFieldByField)
{
    // Columns written as record formats write them (PEER's 1.7 and 0.7
    // digits with an exponent of two, ESM's 0.000001, and others), some
    // fields then written otherwise: another sign, more blanks, tabs or
    // commas, lines of other lengths, 'e' for 'E', an exponent without its
    // sign or beyond 10^22, more digits, a field that is no number. The
    // reference splits the lines at their separators and reads each field
    // with strtod.
    struct Style {
        int intDigits, fracDigits, expDigits;  // -1 fracDigits: no point; 0 expDigits: none
        const char* gap;                       // before a field with a sign; "": one field a line
    };
    const Style STYLES[] = {{1, 7, 2, " "}, {0, 7, 2, "  "},  {1, 6, 0, ""},
                            {1, 6, 2, " "}, {1, 5, 2, "   "}, {1, 8, 2, " "},
                            {2, 4, 0, " "}, {1, -1, 0, ","},  {3, 9, 3, " "}};
    std::mt19937_64 rng(20261226);
    const auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    const auto digits = [&](int n) {
        std::string d;
        for (int k = 0; k < n; ++k) {
            d += static_cast<char>('0' + pick(10));
        }
        return d;
    };
    for (int t = 0; t < 3000; ++t) {
        const Style& s = STYLES[pick(sizeof STYLES / sizeof STYLES[0])];
        const int perLine = *s.gap == '\0' ? 1 : 1 + pick(6);
        const int count = 1 + pick(t % 10 == 0 ? 400 : 40);
        const int odd = pick(4) == 0 ? pick(count) : -1;  // one field written otherwise
        std::string text = "header line\n";
        for (int k = 0; k < count; ++k) {
            const bool negative = pick(2) == 0;
            std::string f = digits(s.intDigits);
            if (s.fracDigits >= 0) {
                f += "." + digits(s.fracDigits);
            }
            if (s.expDigits > 0) {
                f += std::string("E") + (pick(3) == 0 ? "+" : "-") + digits(s.expDigits);
            }
            // Right-justified as a Fortran format writes it: the sign in a
            // blank's place.
            std::string field = (negative ? "-" : " ") + f;
            if (k == odd) {
                const char* const VARIANTS[] = {"+",  "  ", "\t", ",",    "e", "E+25",
                                                "E7", "9",  "x",  "1.5.", "",  "E"};
                const std::string v = VARIANTS[pick(sizeof VARIANTS / sizeof VARIANTS[0])];
                const std::size_t e = field.find('E');
                if (v == "+" || v == "  " || v == "\t" || v == ",") {
                    field = v + field;
                } else if (v == "e" && e != std::string::npos) {
                    field[e] = 'e';
                } else if (v.size() > 1 && v[0] == 'E' && e != std::string::npos) {
                    field = field.substr(0, e) + v;
                } else {
                    field = field + v;  // "9": one digit more; the others are no number
                }
            }
            text += (k % perLine == 0 ? std::string(static_cast<std::size_t>(pick(3)), ' ')
                                      : std::string(s.gap)) +
                    field;
            if (k % perLine == perLine - 1 || k == count - 1) {
                text += pick(8) == 0 ? " \n" : "\n";
            }
        }
        const RecordText rec = textOf(text);
        // The reference, field by field.
        std::vector<double> want;
        std::vector<std::size_t> wantPos;
        std::vector<NumberShape> wantShapes;
        std::string wantRefusal;
        std::string firstOverflow;
        for (std::size_t k = rec.starts[1]; k < text.size();) {
            if (isSeparator(text[k])) {
                ++k;
                continue;
            }
            std::size_t e = k;
            while (!isSeparator(text[e])) {
                ++e;
            }
            const std::string field = text.substr(k, e - k);
            const std::string message = "readrecord: t.txt, line " + std::to_string(rec.lineAt(k)) +
                                        ": \"" + field + "\" is not a finite number.";
            const Expected x = expected(field);
            if (x.length != field.size()) {
                wantRefusal = message;
                break;
            }
            if (!x.finite && firstOverflow.empty()) {
                firstOverflow = message;
            }
            want.push_back(x.value);
            wantPos.push_back(k);
            wantShapes.push_back(x.shape);
            k = e;
        }
        if (wantRefusal.empty()) {
            wantRefusal = firstOverflow;
        }
        std::vector<double> v;
        std::vector<std::size_t> pos;
        FreeShapes shapes;
        std::string refused;
        try {
            freeValues(rec, 2, rec.n, v, &pos, &shapes);
        } catch (const RecordError& e) {
            refused = e.text();
        }
        ASSERT_EQ(refused, wantRefusal) << text;
        if (!refused.empty()) {
            continue;
        }
        ASSERT_EQ(v.size(), want.size()) << text;
        for (std::size_t k = 0; k < v.size(); ++k) {
            ASSERT_EQ(bitsOf(v[k]), bitsOf(want[k])) << "field " << k << " of\n" << text;
        }
        ASSERT_EQ(pos, wantPos) << text;
        ASSERT_EQ(shapes.first, wantShapes.front()) << text;
        ASSERT_EQ(shapes.last, wantShapes.back()) << text;
        ASSERT_EQ(shapes.lastAt, wantPos.back()) << text;
        bool alike = true;
        for (std::size_t k = 1; k + 1 < wantShapes.size(); ++k) {
            alike = alike && wantShapes[k] == wantShapes.front();
        }
        ASSERT_EQ(shapes.middleAlike, alike) << text;
        // Without the places, the same values.
        std::vector<double> again;
        freeValues(rec, 2, rec.n, again, nullptr);
        ASSERT_EQ(again.size(), v.size());
        for (std::size_t k = 0; k < v.size(); ++k) {
            ASSERT_EQ(bitsOf(again[k]), bitsOf(v[k])) << text;
        }
    }
}

TEST(RecordText, LineEndsMarksAndPadding)
{
    // CR LF, CR CR LF and a lone CR each end one line; a run of CRs before
    // anything but LF one line each; a byte-order mark and Ctrl-Z padding
    // dropped; a last line without its end given one.
    const struct {
        const char* bytes;
        std::vector<std::string> lines;
    } CASES[] = {
        {"a\r\nb", {"a", "b"}},       {"a\r\r\nb\rc\n", {"a", "b", "c"}},
        {"a\r\rb\r", {"a", "", "b"}}, {"\xEF\xBB\xBFx y\n", {"x y"}},
        {"x\n\x1A\x1A", {"x"}},       {"\n\n", {"", ""}},
    };
    for (const auto& c : CASES) {
        const RecordText rec = textOf(c.bytes);
        ASSERT_EQ(rec.n, static_cast<int>(c.lines.size())) << c.bytes;
        for (int i = 1; i <= rec.n; ++i) {
            EXPECT_EQ(rec.line(i), c.lines[static_cast<std::size_t>(i - 1)]) << c.bytes;
            EXPECT_EQ(rec.text[rec.ends[static_cast<std::size_t>(i - 1)]], '\n');
        }
        EXPECT_EQ(rec.text.back(), '\n');
    }
    // Bytes above 127 are matched as '?', quoted as they were.
    const RecordText high = textOf("St\xE9 1\r\n");
    EXPECT_EQ(high.line(1), "St? 1");
    EXPECT_EQ(high.quoted(0, 5), "\"St\\xE9 1\"");
}

TEST(RecordText, Refusals)
{
    const struct {
        std::string bytes;
        const char* message;
    } CASES[] = {
        {"", "readrecord: t.txt: the file is empty."},
        {"\x1A\x1A", "readrecord: t.txt: the file holds nothing but padding."},
        {"1 2\n3\x01 4\n",
         "readrecord: t.txt, line 2: a binary file, not text: byte 0x01 at "
         "column 2."},
        {std::string("1\0"
                     "2\0"
                     "3\0"
                     "4\0",
                     8),
         "readrecord: t.txt, line 1: UTF-16 text (every other byte is zero); save it as ASCII or "
         "UTF-8."},
        {"\xFF\xFE"
         "1",
         "readrecord: t.txt, line 1: UTF-16 text (it starts with the byte-order "
         "mark FF FE); save it as ASCII or UTF-8."},
    };
    for (const auto& c : CASES) {
        std::string got;
        try {
            textOf(c.bytes);
        } catch (const RecordError& e) {
            got = e.text();
        }
        EXPECT_EQ(got, c.message);
    }
}

namespace {

// What a read of bytes gives, as one string: its refusal, or its text, the
// originals, and its line index checked against the text itself (a line
// from 0 and from one past each '\n' to the next '\n', the text ending in
// one).
std::string outcome(RecordText (*read)(const std::string&, std::string), const std::string& bytes,
                    bool recycle)
{
    RecordText rec;
    try {
        rec = read("t.txt", bytes);
    } catch (const RecordError& e) {
        return "refused: " + e.text();
    }
    std::vector<std::size_t> starts;
    std::vector<std::size_t> ends;
    for (std::size_t k = 0; k < rec.text.size(); ++k) {
        if (rec.text[k] == '\n') {
            starts.push_back(ends.empty() ? 0 : ends.back() + 1);
            ends.push_back(k);
        }
    }
    std::string out = rec.text + "|" + rec.orig + "|" + std::to_string(rec.n);
    if (rec.text.empty() || rec.text.back() != '\n') {
        out += " no final line feed";
    }
    if (rec.starts != starts || rec.ends != ends || rec.n != static_cast<int>(ends.size())) {
        out += " index differs from the text's line feeds";
    }
    if (recycle) {
        recycleRecordText(rec);  // the next read's index starts from this one's
    }
    return out;
}

}  // namespace

TEST(RecordText, BlockPassAgreesWithTheByteLoopAndTheTextsLineFeeds)
{
    // Line lengths around the block of 32 bytes and the 512 line ends held
    // between moves into the index (empty lines: 32 a block, from 0 or 1),
    // then random ones; each text as it is, without its last line feed,
    // behind a byte-order mark, with Ctrl-Z padding, and with one byte
    // replaced around a block's edge by what sends it off the plain path or
    // refuses it (tab, CR, form feed, a control character, NUL, Ctrl-Z
    // inside, bytes above 127) or keeps it there (DEL, a blank).
    std::vector<std::string> texts;
    const std::size_t LENGTHS[] = {0, 1, 2, 15, 16, 17, 30, 31, 32, 33, 63, 64, 65, 75, 76, 130};
    for (const std::size_t length : LENGTHS) {
        for (const std::size_t lines : {1u, 2u, 3u, 7u, 40u, 200u}) {
            std::string t;
            for (std::size_t i = 0; i < lines; ++i) {
                for (std::size_t c = 0; c < length; ++c) {
                    t += static_cast<char>(c % 11 == 0 ? ' ' : '0' + (c + i) % 10);
                }
                t += '\n';
            }
            texts.push_back(t);
        }
    }
    texts.push_back(std::string(600, '\n'));
    texts.push_back(std::string(1100, '\n') + "x");
    texts.push_back(std::string(31, 'x') + std::string(1100, '\n'));  // 481 held, then 32
    std::mt19937 random(23);
    for (int k = 0; k < 60; ++k) {
        std::string t;
        const std::size_t size = 1 + random() % (k < 50 ? 200 : 20000);
        while (t.size() < size) {
            const std::size_t length = random() % (random() % 3 == 0 ? 4 : 90);
            t += std::string(length, static_cast<char>('!' + random() % 94)) + "\n";
        }
        texts.push_back(t);
    }
    const char ODD[] = {'\t',   '\r', '\f',   '\x01', '\0',  '\x1A',
                        '\x7F', ' ',  '\xE9', '\x80', '\xFF'};
    std::vector<std::string> cases;
    for (const std::string& t : texts) {
        cases.push_back(t);
        cases.push_back(t.substr(0, t.size() - 1));
        cases.push_back("\xEF\xBB\xBF" + t);
        cases.push_back(t + "\x1A\x1A\x1A");
        for (const std::size_t at : {std::size_t{0}, std::size_t{30}, std::size_t{31},
                                     std::size_t{32}, std::size_t{33}, t.size() - 1}) {
            if (at < t.size()) {
                std::string u = t;
                u[at] = ODD[(at + t.size()) % sizeof ODD];
                cases.push_back(u);
                cases.push_back("\xEF\xBB\xBF" + u);
            }
        }
    }
    for (const std::string& bytes : cases) {
        const std::string want = outcome(recordTextFromBytesByteLoop, bytes, false);
        const std::string got = outcome(recordTextFromBytes, bytes, true);
        ASSERT_EQ(got, want) << "bytes (" << bytes.size() << "): " << escapeBytes(bytes);
        EXPECT_EQ(want.find(" index differs"), std::string::npos) << escapeBytes(bytes);
        EXPECT_EQ(want.find(" no final"), std::string::npos) << escapeBytes(bytes);
    }
}

TEST(RecordText, FilesReadOneAfterAnotherHoldOnlyTheirOwnText)
{
    // Each read reuses the buffers of the one before on its thread: a long
    // file, then short ones, one with CR LF ends, then a refused one, then
    // the long one again, each read from its file as from its bytes.
    std::string longText;
    for (int k = 0; k < 5000; ++k) {
        longText += std::to_string(k * 0.01) + " " + std::to_string((k % 17) - 8) + "e-3\n";
    }
    const std::string texts[] = {longText,       "0 5\n0.01 6\n", "0 1\r\n0.5 2\r\n1 3",
                                 "0 1\n0.5 x\n", "0 7\n1 8\n",    longText};
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() /
        ("record_fields_test_" + std::to_string(std::random_device()()));
    std::filesystem::create_directories(folder);
    int k = 0;
    for (const std::string& bytes : texts) {
        const std::string file = (folder / ("r" + std::to_string(k++) + ".txt")).string();
        std::ofstream(file, std::ios::binary) << bytes;
        const RecordText fromBytes = recordTextFromBytes(file, bytes);
        const RecordText fromFile = loadRecordText(file);
        EXPECT_EQ(fromFile.text, fromBytes.text) << file;
        EXPECT_EQ(fromFile.starts, fromBytes.starts) << file;
        EXPECT_EQ(fromFile.ends, fromBytes.ends) << file;
        std::string want;
        std::string got;
        try {
            const RecordRead r = readRecordText(recordTextFromBytes(file, bytes), RecordOptions());
            want = std::to_string(r.p.size()) + " " + std::to_string(r.dt);
            for (const double x : r.p) {
                want += " " + std::to_string(bitsOf(x));
            }
        } catch (const RecordError& e) {
            want = e.text();
        }
        try {
            const RecordRead r = readRecord(file, RecordOptions());
            got = std::to_string(r.p.size()) + " " + std::to_string(r.dt);
            for (const double x : r.p) {
                got += " " + std::to_string(bitsOf(x));
            }
        } catch (const RecordError& e) {
            got = e.text();
        }
        EXPECT_EQ(got, want) << file;
    }
    std::filesystem::remove_all(folder);
}
