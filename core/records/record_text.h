// A record file read as text: bounded by its size, refused when it is not
// text, its line ends made one '\n', and indexed by line.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "record_error.h"

struct RecordText {
    std::string file;  // the name as the caller gave it
    // The bytes after the checks, every line ending in '\n', each byte above
    // 127 (a Latin-1 letter in a station name) made '?': what the readers
    // match against. orig holds the same bytes as they were, where any was
    // changed (messages quote from it), and is empty otherwise.
    std::string text;
    std::string orig;
    std::vector<std::size_t> starts;  // where each line starts (0-based)
    std::vector<std::size_t> ends;    // where each line's '\n' is
    int n = 0;                        // the number of lines

    // What the readers warn of, in order; the gateway shows them.
    mutable std::vector<RecordWarning> warnings;

    // Line i (1-based) without its '\n'; "" past the last line.
    std::string line(int i) const;
    std::size_t lineLength(int i) const { return ends[index(i)] - starts[index(i)]; }
    const char* lineData(int i) const { return text.data() + starts[index(i)]; }
    std::size_t lineStart(int i) const { return starts[index(i)]; }
    static std::size_t index(int i) { return static_cast<std::size_t>(i - 1); }
    // Lines first to last (clipped to the file), as a column of text.
    std::vector<std::string> lines(int first, int last) const;
    // The line (1-based) holding position pos.
    int lineAt(std::size_t pos) const;

    // Raises readrecord:malformed for line (0: the file as a whole).
    [[noreturn]] void fail(int line, const std::string& what) const
    {
        failRecord(file, line, what);
    }
    void warn(const char* id, const std::string& message) const
    {
        warnings.push_back({id, message});
    }

    // The text at position at, up to count characters, quoted: blanks
    // before it skipped, cut at its line's end, at most 24 shown (then
    // "..."), each byte that is not printable ASCII as \xHH.
    std::string quoted(std::size_t at, std::size_t count) const;
};

// Gives rec's buffers to the next record text read on this thread (rec's
// text and line index may be left empty); texts of up to 8 MB, and not on
// Windows, whose plug-ins may be unloaded while the host's threads live on.
void recycleRecordText(RecordText& rec);
// Reads file as a record's text, or raises the reason it is none.
RecordText loadRecordText(const std::string& file);
// The same checks on bytes already read (file names them in messages).
RecordText recordTextFromBytes(const std::string& file, std::string raw);
// The same, its line feeds found by the plain loops that builds without
// SSE2 run (the tests hold the two to the same text and line index).
RecordText recordTextFromBytesByteLoop(const std::string& file, std::string raw);

// Blanks: ' ', '\t', '\n', '\v', '\f', '\r' (what the host's strtrim takes,
// with NUL).
inline bool isBlankChar(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r' || c == '\0';
}
std::string trim(const std::string& s);
std::string trimRight(const std::string& s);
std::string lower(std::string s);
// Each byte that is not printable ASCII as \xHH.
std::string escapeBytes(const std::string& s);
// At most 24 characters of t, escaped, in quotes ("..." inside if cut).
std::string quotedText(const std::string& t);
// At most 40 characters of t, escaped ("..." after if cut).
std::string excerpt(const std::string& t);
std::string join(const std::vector<std::string>& parts, const std::string& between);
