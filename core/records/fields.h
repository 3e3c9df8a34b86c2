// Numbers in record files: a strict decimal syntax, read correctly rounded
// (std::from_chars), in free format or in fixed-width fields.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "record_text.h"
#include "strict_number.h"

// True when s[0..n-1] is wholly [+-]digits[.digits][e[+-]digits] (or
// [+-].digits...): no Inf, NaN, hexadecimal, 'd' exponent or blanks.
bool isStrictNumber(const char* s, std::size_t n);
inline bool isStrictNumber(const std::string& s) { return isStrictNumber(s.data(), s.size()); }
// True when s[0..n-1] is wholly [+-]digits.
bool isStrictInteger(const char* s, std::size_t n);

// The length of the longest prefix of s[0..n-1] in the strict syntax (0 if
// none), its value in x; finite false where it overflows.
std::size_t scanNumber(const char* s, std::size_t n, double& x, bool& finite);
// Both at once: strict tells whether s[0..n-1] is a strict number, and the
// result whether x then holds its value (false: it overflows).
bool readNumber(const char* s, std::size_t n, double& x, bool& strict);
// The number of text that is strict (infinite where it overflows), else NaN.
double strictNumber(const std::string& s);
// The host's lenient reading of a number's text (blanks around it, Inf and
// NaN words allowed), NaN where it is none.
double looseNumber(const std::string& s);

// What separates the numbers of free-format text: a character up to ' '
// (every other control character was refused on reading) or a comma.
constexpr bool isSeparator(char c) { return static_cast<unsigned char>(c) <= ' ' || c == ','; }

// Refuses the field [a, b) of rec's text as no finite number, with its line
// and text.
[[noreturn]] void failNotFinite(const RecordText& rec, std::size_t a, std::size_t b);

// True when line holds one or more numbers and nothing else but blanks and
// commas.
bool isNumberRow(const char* s, std::size_t n);
inline bool isNumberRow(const std::string& s) { return isNumberRow(s.data(), s.size()); }

// How the numbers of a block are written: the first's shape and the last's
// (and where the last starts), and whether every one between them is written
// as the first.
struct FreeShapes {
    NumberShape first;
    NumberShape last;
    std::size_t lastAt = 0;
    bool middleAlike = true;
};

// Every number in lines first..last, free format (blanks, tabs or commas
// between); pos, where each starts in the text; shapes, how they are
// written. A field that is not a finite number in the strict syntax raises
// its line and text. values keeps its capacity (reserve it for the count).
void freeValues(const RecordText& rec, int first, int last, std::vector<double>& values,
                std::vector<std::size_t>* pos, FreeShapes* shapes = nullptr);

// n numbers in fixed-width fields, perLine to a line of width columns each,
// from line first; whole numbers only when integers. Blanks beyond the
// fields and after the n-th field are allowed, anything else there raises,
// as does a field that is blank or not a number, or a file that ends before
// the n-th field. fields, when given, receives each field's text.
std::vector<double> fixedValues(const RecordText& rec, int first, long long n, long long perLine,
                                long long width, bool integers, const std::string& what,
                                std::vector<std::string>* fields = nullptr);

// The line after a block of n values, perLine to a line, from line first,
// skipped unread; raises where the file does not hold its lines.
int skipBlock(const RecordText& rec, int first, long long n, long long perLine,
              const std::string& what);

// The number of fixed-width fields from line first to the last line that is
// not blank: full lines of perLine, then those of the last line.
long long fixedCount(const RecordText& rec, int first, long long perLine, long long width);

// A warning (readrecord:trailing) when anything but blanks follows line from - 1.
void warnTrailing(const RecordText& rec, int from, const std::string& what);

// The first line from i on that holds more than blanks (rec.n + 1 if none).
int nextNonBlank(const RecordText& rec, int i);
bool isBlankLine(const RecordText& rec, int i);

// Half a unit in the last printed digit of a number's text (0 if none).
double halfUnit(const std::string& s);
