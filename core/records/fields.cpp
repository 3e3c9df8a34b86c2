#include "fields.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

#if (defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)) && \
    !defined(OSC_PORTABLE_CELLS)
#include <emmintrin.h>
#define OSC_CELLS_SSE2 1
#else
#define OSC_CELLS_SSE2 0
#endif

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

// Fields laid out alike, as a record's samples are, read a cell at a time.
// A cell is the character before a field's digits (a separator, or its
// sign), the digits, point, exponent letter and exponent sign at the
// places a layout has them, and the separator that ends the field; it
// starts where the last field's closing separator ends, one before (a
// number without a sign right after it: the separator is its lead) or one
// after (a second separator before a sign or before a number without one,
// as at the start of a line). Whether a cell fits its layout is one test
// of its 16 bytes, its digits are taken eight at a time, and where the
// next one starts depends on the two bytes at its own start alone (by
// table, without a branch), not on where this one's digits end: the scan
// of a field the whole way spends most of its time on the characters one
// at a time.
//
// A layout is the field's digits before the point (I), after it (F, -1 for
// no point) and in its exponent (X, with its sign; 0 for no exponent).
// Each layout of those a record format writes is a function of its own, so
// that its places and masks are constants.

constexpr std::uint64_t ONES = 0x0101010101010101u;
constexpr int CELL_BYTES = 16;  // the most a cell holds, its closing separator's included

#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
constexpr bool LITTLE_ENDIAN_WORDS = false;
#else
constexpr bool LITTLE_ENDIAN_WORDS = true;  // x86, ARM and MSVC's targets
#endif

inline std::uint64_t wordAt(const char* s)
{
    std::uint64_t w;
    std::memcpy(&w, s, sizeof w);
    return w;
}

#if !OSC_CELLS_SSE2
constexpr std::uint64_t HIGHS = 0x8080808080808080u;

// The high bit of each byte of w (every byte below 128) that is a digit.
inline std::uint64_t digitBits(std::uint64_t w)
{
    const std::uint64_t atLeast0 = w + (0x80 - '0') * ONES;  // high bit: byte >= '0'
    const std::uint64_t above9 = w + (0x7f - '9') * ONES;    // high bit: byte > '9'
    return atLeast0 & ~above9 & HIGHS;
}
#endif

// The whole number of the N digits (1 to 8) from s on, s[0] the first;
// the bytes after them are read and left out.
template <int N>
inline std::uint64_t eightDigits(const char* s)
{
    static_assert(N >= 1 && N <= 8, "one word of digits");
    std::uint64_t w = wordAt(s) - '0' * ONES;  // borrows run only into the bytes after the digits
    w <<= 8 * (8 - N);                         // the digits last, zeros before them
    w = w * 10 + (w >> 8);
    return (((w & 0x000000ff000000ffu) * (100 + (1000000ull << 32))) +
            (((w >> 16) & 0x000000ff000000ffu) * (1 + (10000ull << 32)))) >>
           32;
}

template <int N>
inline std::uint64_t digitsValue(const char* s)
{
    if constexpr (N == 0) {
        return 0;
    } else if constexpr (N == 1) {
        return strict_number::digitValue(s[0]);
    } else if constexpr (N == 2) {
        return strict_number::digitValue(s[0]) * 10u + strict_number::digitValue(s[1]);
    } else if constexpr (N <= 8) {
        return eightDigits<N>(s);
    } else {
        return eightDigits<N - 8>(s) * 100000000u + eightDigits<8>(s + N - 8);
    }
}

constexpr std::uint64_t tenTo(int n) { return n <= 0 ? 1 : 10 * tenTo(n - 1); }

// The byte masks of a layout's cell: which bytes are its digits, and which
// are the cell's at all, over its first 16 bytes.
struct CellMasks {
    std::uint64_t digits[2] = {0, 0};
    std::uint64_t span[2] = {0, 0};
    std::uint64_t fixed[2] = {0, 0};  // the point and the exponent's letter
};

#if OSC_CELLS_SSE2
// One bit a byte of the cell's 16, from masks of a byte's high bit.
constexpr unsigned byteBits(const std::uint64_t* words)
{
    unsigned bits = 0;
    for (int b = 0; b < 16; ++b) {
        bits |= ((words[b / 8] >> (8 * (b % 8) + 7)) & 1u) << b;
    }
    return bits;
}
#endif

constexpr CellMasks cellMasks(int I, int F, int X)
{
    CellMasks m{};
    const int width = 2 + I + (F >= 0 ? 1 + F : 0) + (X > 0 ? 2 + X : 0);
    int k = 1;
    for (int d = 0; d < I; ++d, ++k) {
        m.digits[k / 8] |= std::uint64_t{0x80} << (8 * (k % 8));
    }
    if (F >= 0) {
        m.fixed[k / 8] |= std::uint64_t{0xff} << (8 * (k % 8));
        ++k;
        for (int d = 0; d < F; ++d, ++k) {
            m.digits[k / 8] |= std::uint64_t{0x80} << (8 * (k % 8));
        }
    }
    if (X > 0) {
        m.fixed[k / 8] |= std::uint64_t{0xff} << (8 * (k % 8));
        k += 2;  // the letter and the sign
        for (int d = 0; d < X; ++d, ++k) {
            m.digits[k / 8] |= std::uint64_t{0x80} << (8 * (k % 8));
        }
    }
    for (int b = 0; b < width; ++b) {
        m.span[b / 8] |= std::uint64_t{0x80} << (8 * (b % 8));
    }
    return m;
}

// Each byte's part in where a cell starts: 1 a separator, 2 a sign, 0
// anything else.
struct LeadKinds {
    unsigned char of[256];
};

constexpr LeadKinds leadKinds()
{
    LeadKinds k{};
    for (int b = 0; b < 256; ++b) {
        const char c = static_cast<char>(b);
        k.of[b] = isSeparator(c) ? 1 : (c == '-' || c == '+') ? 2 : 0;
    }
    return k;
}

constexpr LeadKinds LEAD_KINDS = leadKinds();

// Where a cell starts from p, by the kinds of p[0] and p[1] (3 k0 + k1):
// one after p where p holds a separator and then a separator or a sign, at
// p where it holds a separator or a sign, one before otherwise.
constexpr signed char CELL_SHIFT[9] = {-1, -1, -1, 0, 1, 1, 0, 0, 0};

// What a run of cells leaves: where the scan goes on, the last cell's
// field and how many were read.
struct CellRun {
    const char* p;
    const char* lastAt;
    std::size_t count;
};

// At most max cells of layout (I, F, X) from p on, while they fit and
// start at most one past limit (see freeValues), each field's value into
// out (and where it starts into at, when given) as the whole scan gives
// it: the same whole number of its digits, the same power of ten and one
// correctly rounded operation. The exponent letter is as the learnt field
// had it. A cell whose power of ten is not exactly a double ends the run,
// and is read the whole way. The character before p is the separator that
// ended the last field.
template <int I, int F, int X>
CellRun readCells(const char* p, const char* limit, char letter, const char* text, double* out,
                  std::size_t* at, std::size_t max)
{
    constexpr int FRAC = F > 0 ? F : 0;
    constexpr int POINT = 1 + I;                          // where the point is
    constexpr int LETTER = POINT + (F >= 0 ? 1 + F : 0);  // where the exponent's letter is
    constexpr int EXP = LETTER + 2;                       // its first digit
    constexpr int WIDTH = 2 + I + (F >= 0 ? 1 + F : 0) + (X > 0 ? 2 + X : 0);
    static_assert(WIDTH <= CELL_BYTES && I + FRAC <= 14 && X <= 3, "a cell is one 16-byte test");
    constexpr CellMasks M = cellMasks(I, F, X);
    // The point's and the letter's bytes where the masks keep them.
    std::uint64_t bytes[2] = {0, 0};
    if constexpr (F >= 0) {
        bytes[POINT / 8] |= std::uint64_t{'.'} << (8 * (POINT % 8));
    }
    if constexpr (X > 0) {
        bytes[LETTER / 8] |= std::uint64_t{static_cast<unsigned char>(letter)}
                             << (8 * (LETTER % 8));
    }
    const std::uint64_t bytes0 = bytes[0];
    const std::uint64_t bytes1 = bytes[1];
#if OSC_CELLS_SSE2
    constexpr unsigned SPAN_BITS = byteBits(M.span);
    constexpr unsigned DIGIT_BITS = byteBits(M.digits);
    constexpr unsigned FIXED_BITS = byteBits(M.fixed);
    const __m128i learnt =
        _mm_set_epi64x(static_cast<long long>(bytes1), static_cast<long long>(bytes0));
    const __m128i zeroChars = _mm_set1_epi8('0'), nineChars = _mm_set1_epi8('9');
    const __m128i blanks = _mm_set1_epi8(' '), commas = _mm_set1_epi8(',');
#endif
    const char* c = p;
    std::size_t n = 0;
    while (n < max && p <= limit) {
        // The cell's lead: a separator or sign at p, the one after it where
        // p holds a separator and then another or a sign, and otherwise
        // the separator before p (whatever p holds is then the cell's
        // first digit or point, or it fits no layout).
        // Without a branch (the sign is a field's at random, and a branch
        // on it would be mispredicted half the time), from the two bytes'
        // kinds.
        c = p + CELL_SHIFT[3 * LEAD_KINDS.of[static_cast<unsigned char>(p[0])] +
                           LEAD_KINDS.of[static_cast<unsigned char>(p[1])]];
#if OSC_CELLS_SSE2
        // The 16 bytes' kinds, a bit a byte.
        const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c));
        const unsigned digits = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(_mm_max_epu8(w, zeroChars), w),
                                            _mm_cmpeq_epi8(_mm_min_epu8(w, nineChars), w))));
        const unsigned asLearnt =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(w, learnt)));
        const unsigned separators = static_cast<unsigned>(_mm_movemask_epi8(
            _mm_or_si128(_mm_cmpeq_epi8(_mm_min_epu8(w, blanks), w), _mm_cmpeq_epi8(w, commas))));
        const unsigned expSign =
            X > 0 ? static_cast<unsigned char>(c[EXP - 1]) - unsigned{'+'} : 0;  // 0 or 2
        // Every difference from the layout as a bit, all at once.
        const bool fits =
            (((digits & SPAN_BITS) ^ DIGIT_BITS) | ((asLearnt & FIXED_BITS) ^ FIXED_BITS) |
             (expSign & ~2u) | (~separators & (1u << (WIDTH - 1)))) == 0;
#else
        const std::uint64_t w0 = wordAt(c);
        const std::uint64_t w1 = wordAt(c + 8);
        const unsigned expSign =
            X > 0 ? static_cast<unsigned char>(c[EXP - 1]) - unsigned{'+'} : 0;  // 0 or 2
        const bool fits =
            (((digitBits(w0) & M.span[0]) ^ M.digits[0]) |
             ((digitBits(w1) & M.span[1]) ^ M.digits[1]) | ((w0 ^ bytes0) & M.fixed[0]) |
             ((w1 ^ bytes1) & M.fixed[1]) | (expSign & ~2u) | !isSeparator(c[WIDTH - 1])) == 0;
#endif
        if (!fits) {
            break;
        }
        const std::uint64_t mantissa =
            digitsValue<I>(c + 1) * tenTo(FRAC) + digitsValue<FRAC>(c + POINT + 1);
        long long scale = -FRAC;
        if constexpr (X > 0) {
            const long long e = static_cast<long long>(digitsValue<X>(c + EXP));
            scale += expSign != 0 ? -e : e;
        }
        if (static_cast<unsigned long long>(scale + 22) > 44) {
            break;
        }
        const double m = static_cast<double>(mantissa);
        const double v = scale < 0 ? m / strict_number::POWERS_OF_TEN[-scale]
                                   : m * strict_number::POWERS_OF_TEN[scale];
        out[n] = v * strict_number::SIGNS[c[0] == '-'];  // exact: v or -v
        if (at) {
            at[n] = static_cast<std::size_t>(c - text) + (c[0] == '-' || c[0] == '+' ? 0 : 1);
        }
        ++n;
        p = c + WIDTH;
    }
    // The last field read starts at its cell's sign or after its lead.
    const char* const last = p - WIDTH;
    return CellRun{p, n > 0 ? last + (last[0] == '-' || last[0] == '+' ? 0 : 1) : nullptr, n};
}

using CellReader = CellRun (*)(const char*, const char*, char, const char*, double*, std::size_t*,
                               std::size_t);

// The layouts read a cell at a time: those of the formats read in free
// format (PEER's samples, 1.7 and 0.7 digits with an exponent of two; an
// ESM/ITACA column of 0.000001).
struct CellLayout {
    int intDigits, fracDigits, expDigits;
    CellReader read;
};
constexpr CellLayout CELL_LAYOUTS[] = {
    {1, 7, 2, readCells<1, 7, 2>}, {0, 7, 2, readCells<0, 7, 2>}, {1, 6, 0, readCells<1, 6, 0>},
    {1, 6, 2, readCells<1, 6, 2>}, {1, 5, 2, readCells<1, 5, 2>}, {1, 8, 2, readCells<1, 8, 2>},
};

// How far past a cell's start its reads go, at most: its 16 bytes, and
// the eight of each run of digits.
constexpr std::ptrdiff_t CELL_REACH = 24;

// The reader of the field [a, e)'s layout (e its closing separator), or
// none; letter, its exponent's.
CellReader cellReaderOf(const char* a, const char* e, char& letter)
{
    if (!LITTLE_ENDIAN_WORDS) {
        return nullptr;
    }
    const char* k = (*a == '-' || *a == '+') ? a + 1 : a;
    const char* const intStart = k;
    while (k < e && strict_number::isDigit(*k)) {
        ++k;
    }
    const int I = static_cast<int>(k - intStart);
    int F = -1;
    if (k < e && *k == '.') {
        const char* const fracStart = ++k;
        while (k < e && strict_number::isDigit(*k)) {
            ++k;
        }
        F = static_cast<int>(k - fracStart);
    }
    int X = 0;
    letter = 'E';
    if (k < e && (*k == 'e' || *k == 'E')) {
        letter = *k++;
        if (k == e || (*k != '+' && *k != '-')) {
            return nullptr;
        }
        const char* const expStart = ++k;
        while (k < e && strict_number::isDigit(*k)) {
            ++k;
        }
        X = static_cast<int>(k - expStart);
        if (X == 0) {
            return nullptr;
        }
    }
    if (k != e) {
        return nullptr;
    }
    for (const CellLayout& l : CELL_LAYOUTS) {
        if (l.intDigits == I && l.fracDigits == F && l.expDigits == X) {
            return l.read;
        }
    }
    return nullptr;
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
    // Where cells may be read: every read inside the text, every cell
    // inside the range (see readCells).
    const std::ptrdiff_t room = std::min<std::ptrdiff_t>(
        stop - t - (CELL_BYTES + 1), static_cast<std::ptrdiff_t>(rec.text.size()) - 1 - CELL_REACH);
    const char* const limit = room > 0 ? t + room : t;
    // The layout of the last field read the whole way, while it pays: a
    // column whose fields are each laid out their own way looks again
    // only every 64th field.
    CellReader cells = nullptr;
    char letter = 'E';
    std::uint64_t cellShape = 0;
    int tries = 8;
    unsigned sinceLooked = 0;
    for (;;) {
        if (cells != nullptr && p <= limit) {
            const char* const before = p;
            for (;;) {
                constexpr std::size_t CHUNK = 256;
                double chunk[CHUNK];
                std::size_t chunkAt[CHUNK];
                const std::size_t count = values.size();
                const CellRun run =
                    cells(p, limit, letter, t, chunk, pos ? chunkAt : nullptr, CHUNK);
                if (run.count == 0) {
                    break;
                }
                values.insert(values.end(), chunk, chunk + run.count);
                if (pos) {
                    pos->insert(pos->end(), chunkAt, chunkAt + run.count);
                }
                // The shapes as the loop below keeps them field by field:
                // from the third field on, the one before it is between the
                // first and the last.
                if (count >= 2) {
                    middleAlike = middleAlike && lastShape == firstShape;
                }
                if (run.count >= 2 && count + run.count >= 3) {
                    middleAlike = middleAlike && cellShape == firstShape;
                }
                lastShape = cellShape;
                lastAt = run.lastAt;
                p = run.p;
                if (run.count < CHUNK) {
                    break;
                }
            }
            if (p != before) {
                tries = 8;
            } else if (tries > 0) {
                --tries;
            }
        }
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
        if (finite && (tries > 0 || ++sinceLooked % 64 == 0)) {
            cells = cellReaderOf(a, p, letter);
            cellShape = packed;
        }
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
