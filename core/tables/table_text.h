// The texts the record tables share between their files: numbers with the
// decimals they need, the period columns' and measures' names, messages on
// one line, and which bytes are blanks.
#pragma once

#include <string>

// A blank as the list and CSV rules see one: space, tab, line feed,
// vertical tab, form feed, carriage return.
inline bool tableBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// x with the fewest decimals, at least least, whose text reads back as x;
// with 17 significant digits where no count of decimals up to 17 does.
std::string fewestDecimals(double x, int least);

// "T0.010S": a period's column, as the NGA-West2 flat files name it (three
// decimals, more where the period needs them to be read back exactly).
std::string periodColumn(double period);

// "RotD50": the measure of percentile nn.
std::string rotdMeasure(double nn);

// The text on one line: each run of line breaks, with the blanks around it,
// one space; blanks (and NULs) trimmed from both ends.
std::string oneLine(const std::string& text);
