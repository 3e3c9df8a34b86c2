// Numbers and fields as the record tables write them.
#include <charconv>
#include <cmath>
#include <cstring>
#include <system_error>

#include "tables/record_rows.h"
#include "tables/table_text.h"

namespace {

// The double a text reads as (correctly rounded); NaN if it is no number.
double readBack(const char* first, const char* last)
{
    double x = std::nan("");
    const std::from_chars_result r = std::from_chars(first, last, x);
    return r.ec == std::errc() && r.ptr == last ? x : std::nan("");
}

}  // namespace

char* tableNumberInto(double x, char* text)
{
    const auto put = [text](const char* word) {
        const std::size_t n = std::strlen(word);
        std::memcpy(text, word, n);
        return text + n;
    };
    if (std::isnan(x)) {
        return put("NaN");
    }
    if (std::isinf(x)) {
        return put(x > 0 ? "Inf" : "-Inf");
    }
    if (x == 0) {
        return put("0");  // -0 too
    }
    // The shortest text that reads back as x, which fits.
    return std::to_chars(text, text + TABLE_NUMBER_MOST, x).ptr;
}

std::string tableNumber(double x)
{
    char text[TABLE_NUMBER_MOST];
    return std::string(text, tableNumberInto(x, text));
}

std::string fewestDecimals(double x, int least)
{
    // A double's fixed text with 17 decimals has at most 309 digits before
    // the point.
    char text[400];
    if (std::isfinite(x)) {
        for (int d = least; d <= 17; ++d) {
            const std::to_chars_result r =
                std::to_chars(text, text + sizeof text, x, std::chars_format::fixed, d);
            if (r.ec == std::errc() && readBack(text, r.ptr) == x) {
                return std::string(text, r.ptr);
            }
        }
    }
    const std::to_chars_result r =
        std::to_chars(text, text + sizeof text, x, std::chars_format::general, 17);
    return std::string(text, r.ptr);
}

std::string periodColumn(double period) { return "T" + fewestDecimals(period, 3) + "S"; }

std::string rotdMeasure(double nn) { return "RotD" + fewestDecimals(nn, 0); }

std::string oneLine(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] != '\n' && text[i] != '\r') {
            out += text[i++];
            continue;
        }
        // A run of line breaks: the blanks before it (already copied) and
        // after it go with it.
        while (!out.empty() && tableBlank(out.back())) {
            out.pop_back();
        }
        while (i < text.size() && tableBlank(text[i])) {
            ++i;
        }
        out += ' ';
    }
    const auto trimmed = [](char c) { return tableBlank(c) || c == '\0'; };
    std::size_t a = 0;
    std::size_t b = out.size();
    while (a < b && trimmed(out[a])) {
        ++a;
    }
    while (b > a && trimmed(out[b - 1])) {
        --b;
    }
    return out.substr(a, b - a);
}

std::string csvField(const std::string& text)
{
    const bool quote = text.find_first_of(",\"\r\n") != std::string::npos ||
                       (!text.empty() && (tableBlank(text.front()) || tableBlank(text.back())));
    if (!quote) {
        return text;
    }
    std::string out = "\"";
    for (char c : text) {
        out += c;
        if (c == '"') {
            out += '"';
        }
    }
    return out + "\"";
}
