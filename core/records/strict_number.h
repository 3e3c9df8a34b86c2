// The strict decimal syntax of record files, [+-]digits[.digits][e[+-]digits]
// (or [+-].digits...), scanned in one pass to its correctly rounded double.
// Inline, so that each reader's loop over its fields keeps the scan in
// registers.
#pragma once

#include <cstddef>
#include <cstdint>

// How a number is written: its decimals (-1 without a point) and the
// digits of its exponent (-1 without one).
struct NumberShape {
    int decimals = -1;
    int exponentDigits = -1;
    bool operator==(const NumberShape& o) const
    {
        return decimals == o.decimals && exponentDigits == o.exponentDigits;
    }
    bool operator!=(const NumberShape& o) const { return !(*this == o); }
};

// The correctly rounded double of a strict number (not checked), with
// std::from_chars; false when it overflows.
bool parseNumber(const char* s, std::size_t n, double& x);

namespace strict_number {

inline bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The digit c stands for, or a number above 9 where it is none: one
// subtraction and one compare a character.
inline unsigned digitValue(char c) { return static_cast<unsigned char>(c) - unsigned{'0'}; }

// The run of digits from k on taken into mantissa, m·10 + d for each digit
// d (modulo 2^64), two a turn (m·100 + 10·d1 + d2, the same number);
// where the run ends. The character after a digit is always there: the
// text ends in a character that is none.
template <class At>
inline std::size_t digitRun(At at, std::size_t k, std::uint64_t& mantissa)
{
    for (;;) {
        const unsigned d1 = digitValue(at(k));
        if (d1 > 9) {
            return k;
        }
        const unsigned d2 = digitValue(at(k + 1));
        if (d2 > 9) {
            mantissa = mantissa * 10 + d1;
            return k + 1;
        }
        mantissa = mantissa * 100 + (d1 * 10 + d2);
        k += 2;
    }
}

// 10^0 .. 10^22: each exactly a double.
inline constexpr double POWERS_OF_TEN[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                           1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                           1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
inline constexpr double SIGNS[] = {1.0, -1.0};

// The digits of s[0..n-1] (digits and at most one point) from the first
// that is not 0 on.
inline std::size_t significantDigits(const char* s, std::size_t n)
{
    std::size_t count = 0;
    for (std::size_t k = 0; k < n; ++k) {
        count += isDigit(s[k]) && (count > 0 || s[k] != '0');
    }
    return count;
}

}  // namespace strict_number

// The longest prefix in the strict syntax, its value and how it is written.
// at(k) is the text's k-th character: a bounded text gives '\0' (outside the
// syntax) past its end, text that ends in a character outside the syntax
// (a record's, which ends in '\n') is read without a bound.
template <class At>
inline std::size_t scanStrictNumber(const char* s, At at, double& x, bool& finite,
                                    NumberShape* shape)
{
    // On the way, its digits as one whole number and the power of ten of its
    // last. Leading zeros add nothing to it, so each run of digits is one
    // loop whose length does not depend on the value: the sign, too, is
    // taken without a branch, as in a column of samples signs and leading
    // zeros vary at random.
    const bool negative = at(0) == '-';
    std::size_t k = negative || at(0) == '+' ? 1 : 0;
    std::uint64_t mantissa = 0;
    const std::size_t intStart = k;
    k = strict_number::digitRun(at, k, mantissa);
    std::size_t digits = k - intStart;
    std::size_t fraction = 0;
    int decimals = -1;
    if (at(k) == '.') {
        ++k;
        const std::size_t fracStart = k;
        k = strict_number::digitRun(at, k, mantissa);
        fraction = k - fracStart;
        digits += fraction;
        decimals = static_cast<int>(fraction);
    }
    finite = false;
    if (digits == 0) {
        return 0;
    }
    std::size_t end = k;
    long long exponent = 0;
    int exponentDigits = -1;
    if (at(k) == 'e' || at(k) == 'E') {
        std::size_t e = k + 1;
        bool negativeExponent = false;
        if (at(e) == '+' || at(e) == '-') {
            negativeExponent = at(e) == '-';
            ++e;
        }
        const std::size_t expStart = e;
        for (unsigned d; (d = strict_number::digitValue(at(e))) <= 9; ++e) {
            if (exponent < 100000) {
                exponent = exponent * 10 + d;
            }
        }
        if (e > expStart) {
            end = e;
            exponent = negativeExponent ? -exponent : exponent;
            exponentDigits = static_cast<int>(e - expStart);
        } else {
            exponent = 0;
        }
    }
    if (shape) {
        *shape = NumberShape{decimals, exponentDigits};
    }
    // Exactly representable digits scaled by an exact power of ten: one
    // correctly rounded operation gives the correctly rounded value.
    const long long scale = exponent - static_cast<long long>(fraction);
    // The whole number is exact up to 19 digits from the first that is not
    // 0 (beyond, it may have wrapped round): surely so where there are no
    // more than 19 digits in all. An exponent that had digits left out above
    // (it has 7 or more) comes within 22 of the decimals only where there
    // are more than 19 digits: there from_chars reads it.
    const bool exact =
        digits <= 19 ||
        (exponentDigits <= 6 && strict_number::significantDigits(s + intStart, k - intStart) <= 19);
    if (exact && mantissa <= (std::uint64_t{1} << 53) && scale >= -22 && scale <= 22) {
        const double m = static_cast<double>(mantissa);
        const double v = scale < 0 ? m / strict_number::POWERS_OF_TEN[-scale]
                                   : m * strict_number::POWERS_OF_TEN[scale];
        x = v * strict_number::SIGNS[negative];  // exact: v or -v
        finite = true;
        return end;
    }
    finite = parseNumber(s, end, x);
    return end;
}

// The same on text that a character outside the syntax ends (a record's
// text, which ends in '\n', from any position on), read without a bound.
inline std::size_t scanRecordText(const char* s, double& x, bool& finite,
                                  NumberShape* shape = nullptr)
{
    return scanStrictNumber(
        s, [s](std::size_t k) { return s[k]; }, x, finite, shape);
}
