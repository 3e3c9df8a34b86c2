// The one error of the record readers: the file, the line (0 where the fault
// is the file's as a whole) and what is wrong. The gateway turns it into the
// host's error, "readrecord: FILE, line L: WHAT." (or "readrecord: FILE:
// WHAT."), with the identifier id.
#pragma once

#include <string>

#include "compiler_idioms.h"

struct RecordError {
    std::string id;  // "readrecord:malformed", "readrecord:channel" or "" (none)
    std::string file;
    int line;             // 1-based; 0 for none
    std::string message;  // what is wrong, without the file, line or full stop
    bool whole;           // true: message is the complete text, shown as it is

    // The complete text as the host shows it.
    std::string text() const;
};

// A warning of a reader: its identifier and its complete text.
struct RecordWarning {
    std::string id;
    std::string text;
};

// Raises "readrecord: FILE, line L: WHAT." under readrecord:malformed.
[[noreturn]] void failRecord(const std::string& file, int line, const std::string& what);

// Raises a message given whole ("readrecord: ..."), under id ("" for none).
[[noreturn]] void failWhole(const std::string& id, const std::string& text);

// printf-style formatting into a std::string, with the C99 conversions
// (%zu, %lld) on every build (compiler_idioms.h).
std::string format(const char* pattern, ...) OSC_PRINTF_LIKE(1, 2);
