/*
 * Builds the text of a record reader's error, throws it, and supplies the printf-style formatting
 * for such messages. The two raising functions differ in the whole flag, which decides whether
 * text() adds the file and line or returns the message untouched.
 */
#include "record_error.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

std::string RecordError::text() const
{
    if (whole) {
        return message;
    }
    if (line > 0) {
        return "readrecord: " + file + ", line " + std::to_string(line) + ": " + message + ".";
    }
    return "readrecord: " + file + ": " + message + ".";
}

void failRecord(const std::string& file, int line, const std::string& what)
{
    throw RecordError{"readrecord:malformed", file, line, what, false};
}

void failWhole(const std::string& id, const std::string& text)
{
    throw RecordError{id, "", 0, text, true};
}

#if defined(_WIN32)
#define OSC_VSNPRINTF __mingw_vsnprintf
#else
#define OSC_VSNPRINTF std::vsnprintf
#endif

std::string format(const char* pattern, ...)
{
    va_list args;
    va_start(args, pattern);
    va_list again;
    // The measuring call uses up args, so the writing call needs its own copy.
    va_copy(again, args);
    const int n = OSC_VSNPRINTF(nullptr, 0, pattern, args);
    va_end(args);
    std::string out;
    if (n > 0) {
        // One more than n for the closing NUL: "ab" measures 2 and needs 3.
        std::vector<char> buffer(static_cast<std::size_t>(n) + 1);
        OSC_VSNPRINTF(buffer.data(), buffer.size(), pattern, again);
        out.assign(buffer.data(), static_cast<std::size_t>(n));
    }
    va_end(again);
    return out;
}
