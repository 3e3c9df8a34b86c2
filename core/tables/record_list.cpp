// The list of a record set: its bytes, split into lines and names.
#include <cstdio>
#include <memory>

#include "tables/record_rows.h"
#include "tables/table_text.h"

namespace {

#if defined(_WIN32)
const char FILESEP = '\\';
bool separator(char c) { return c == '/' || c == '\\'; }
#else
const char FILESEP = '/';
bool separator(char c) { return c == '/'; }
#endif

// The list file's folder, as the host's fileparts gives it: "" for a bare
// name, "/" for a name in the root.
std::string folderOf(const std::string& file)
{
    std::size_t k = file.size();
    while (k > 0 && !separator(file[k - 1])) {
        --k;
    }
    if (k == 0) {
        return std::string();
    }
    return k == 1 ? file.substr(0, 1) : file.substr(0, k - 1);
}

bool readBytes(const std::string& file, std::string* bytes)
{
    struct Closer {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    std::unique_ptr<std::FILE, Closer> f(std::fopen(file.c_str(), "rb"));
    if (!f) {
        return false;
    }
    char buffer[65536];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f.get())) > 0) {
        bytes->append(buffer, n);
    }
    return !std::ferror(f.get());
}

// Whether a name (its bytes, quotes taken off) is absolute: it starts with
// a separator or ~, or with a drive letter, a colon and a separator.
bool absoluteName(const std::string& name)
{
    if (name.empty()) {
        return false;
    }
    const char c = name[0];
    if (c == '/' || c == '\\' || c == '~') {
        return true;
    }
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    return letter && name.size() >= 3 && name[1] == ':' && (name[2] == '/' || name[2] == '\\');
}

struct Word {
    std::size_t start;  // its first byte, the quote of a quoted one
    std::size_t end;    // one past its last byte
    int line;           // 1-based
    bool quoted;
};

}  // namespace

RecordList readRecordList(const char* who, const std::string& listfile)
{
    RecordList list;
    if (!readBytes(listfile, &list.bytes)) {
        failWhole("", format("%s: cannot open the list %s.", who, listfile.c_str()));
    }
    // A byte-order mark, as editors on Windows write one, is not a name.
    std::string text = list.bytes;
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        text.erase(0, 3);
    }
    const std::size_t n = text.size();

    // Lines end at LF, CR LF or CR; lineAt[i] is the line of byte i, and
    // stops[L - 1] one past the last byte of line L.
    std::vector<int> lineAt(n);
    std::vector<std::size_t> stops;
    int line = 1;
    for (std::size_t i = 0; i < n; ++i) {
        lineAt[i] = line;
        if (text[i] == '\n' || text[i] == '\r') {
            stops.push_back(i);
            if (text[i] == '\r' && i + 1 < n && text[i + 1] == '\n') {
                lineAt[++i] = line;
            }
            ++line;
        }
    }
    stops.push_back(n);
    const int lines = line;

    const std::size_t nul = text.find('\0');
    if (nul != std::string::npos) {
        failWhole("", format("%s: %s, line %d: a NUL byte; a list is text (ASCII, UTF-8 or "
                             "Latin-1), not UTF-16 or binary.",
                             who, listfile.c_str(), lineAt[nul]));
    }

    // The words: a name in double or single quotes (within its line) or a
    // run of bytes that are neither blanks nor quotes (a byte above 127 is
    // neither); any other byte (a lone quote) is stray. An unquoted word
    // that starts with # or % ends its line: it and what follows on the
    // line are left out. A stray byte, or two words touching, is the
    // line's problem.
    std::vector<Word> words;
    std::vector<bool> bad(static_cast<std::size_t>(lines) + 1, false);
    std::size_t i = 0;
    while (i < n) {
        const char c = text[i];
        if (tableBlank(c)) {
            ++i;
            continue;
        }
        const int at = lineAt[i];
        if (c == '#' || c == '%') {
            i = stops[static_cast<std::size_t>(at - 1)];
            continue;
        }
        if (c == '"' || c == '\'') {
            std::size_t j = i + 1;
            while (j < n && text[j] != c && text[j] != '\n' && text[j] != '\r') {
                ++j;
            }
            if (j < n && text[j] == c) {
                words.push_back(Word{i, j + 1, at, true});
                i = j + 1;
            } else {
                bad[static_cast<std::size_t>(at)] = true;
                ++i;
            }
            continue;
        }
        std::size_t j = i;
        while (j < n && !tableBlank(text[j]) && text[j] != '"' && text[j] != '\'') {
            ++j;
        }
        words.push_back(Word{i, j, at, false});
        i = j;
    }
    for (std::size_t k = 1; k < words.size(); ++k) {
        if (words[k].line == words[k - 1].line && words[k].start == words[k - 1].end) {
            bad[static_cast<std::size_t>(words[k].line)] = true;
        }
    }

    // A name that is not absolute is taken relative to the list's folder.
    const std::string folder = folderOf(listfile);
    std::string prefix = folder;
    if (!folder.empty() && folder.back() != '/' && folder.back() != FILESEP) {
        prefix += FILESEP;
    }

    // The records: the lines with a word or a problem, in order.
    std::size_t w = 0;
    for (int l = 1; l <= lines; ++l) {
        ListedRecord r;
        r.line = l;
        bool empty = false;
        for (; w < words.size() && words[w].line == l; ++w) {
            const Word& word = words[w];
            const std::size_t q = word.quoted ? 1 : 0;
            std::string name = text.substr(word.start + q, word.end - word.start - 2 * q);
            empty = empty || (word.quoted && name.empty());
            r.files.push_back(folder.empty() || absoluteName(name) ? name : prefix + name);
            r.names.push_back(std::move(name));
        }
        if (r.names.empty() && !bad[static_cast<std::size_t>(l)]) {
            continue;
        }
        if (bad[static_cast<std::size_t>(l)]) {
            r.problem = "a quote is not closed, or a name runs into a quoted one";
        } else if (r.names.size() > 2) {
            r.problem = format(
                "the line names %zu files; a record is one file (a single "
                "component) or two (the horizontal components)",
                r.names.size());
        } else if (empty) {
            r.problem = "a quoted name is empty";
        }
        list.records.push_back(std::move(r));
    }
    return list;
}
