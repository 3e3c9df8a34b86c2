#include "record_text.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "compiler_idioms.h"
#include "instruction_sets.h"

#if defined(OSC_HAVE_SSE2_KERNELS)
#include <emmintrin.h>
#endif

std::string RecordText::line(int i) const
{
    if (i < 1 || i > n) {
        return std::string();
    }
    return text.substr(starts[index(i)], ends[index(i)] - starts[index(i)]);
}

std::vector<std::string> RecordText::lines(int first, int last) const
{
    std::vector<std::string> out;
    last = std::min(last, n);
    for (int i = std::max(first, 1); i <= last; ++i) {
        out.push_back(line(i));
    }
    return out;
}

int RecordText::lineAt(std::size_t pos) const
{
    return static_cast<int>(std::upper_bound(starts.begin(), starts.end(), pos) - starts.begin());
}

std::string RecordText::quoted(std::size_t at, std::size_t count) const
{
    const std::string& src = orig.empty() ? text : orig;
    while (count > 1 && at + 1 < src.size() && src[at] == ' ') {
        ++at;
        --count;
    }
    std::size_t stop = std::min({src.size(), at + count, at + 24});
    std::string piece = at < stop ? src.substr(at, stop - at) : std::string();
    const std::size_t nl = piece.find('\n');
    if (nl != std::string::npos) {
        piece.resize(nl);
    }
    std::string s = "\"" + escapeBytes(trim(piece)) + "\"";
    if (count > 24 && nl == std::string::npos) {
        s.insert(s.size() - 1, "...");
    }
    return s;
}

std::string trim(const std::string& s)
{
    std::size_t a = 0;
    std::size_t b = s.size();
    while (a < b && isBlankChar(s[a])) {
        ++a;
    }
    while (b > a && isBlankChar(s[b - 1])) {
        --b;
    }
    return s.substr(a, b - a);
}

std::string trimRight(const std::string& s)
{
    std::size_t b = s.size();
    while (b > 0 && isBlankChar(s[b - 1])) {
        --b;
    }
    return s.substr(0, b);
}

std::string lower(std::string s)
{
    for (char& c : s) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return s;
}

std::string escapeBytes(const std::string& s)
{
    std::string out;
    for (const char c : s) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u < ' ' || u > '~') {
            out += format("\\x%02X", u);
        } else {
            out += c;
        }
    }
    return out;
}

std::string quotedText(const std::string& t)
{
    std::string s = "\"" + escapeBytes(t.substr(0, 24)) + "\"";
    if (t.size() > 24) {
        s.insert(s.size() - 1, "...");
    }
    return s;
}

std::string excerpt(const std::string& t)
{
    std::string s = escapeBytes(t.substr(0, 40));
    if (t.size() > 40) {
        s += "...";
    }
    return s;
}

std::string join(const std::vector<std::string>& parts, const std::string& between)
{
    std::string out;
    for (std::size_t k = 0; k < parts.size(); ++k) {
        if (k > 0) {
            out += between;
        }
        out += parts[k];
    }
    return out;
}

namespace {

const double READ_LIMIT = 512.0 * 1048576.0;  // bytes

struct Closer {
    std::FILE* f;
    ~Closer() { std::fclose(f); }
};

}  // namespace

namespace {

// The buffers of the last record text this thread is done with, kept for
// the next: a set of records read one after another then reuses the same
// memory rather than asking the system for fresh pages (and taking a page
// fault on each) for every file. Kept only up to a size records have.
struct SpareBuffers {
    std::string text;
    std::vector<std::size_t> starts;
    std::vector<std::size_t> ends;
};
const std::size_t SPARE_LIMIT = 8u << 20;  // bytes of text

// This thread's spare buffers; none on Windows, where a plug-in's DLL may be
// unloaded (clear mex) while the host's threads live on, and a thread_local
// with a destructor would then leave code that is gone to run at their exit.
SpareBuffers* spareBuffers()
{
#if defined(_WIN32)
    return nullptr;
#else
    thread_local SpareBuffers spare;
    return &spare;
#endif
}

}  // namespace

void recycleRecordText(RecordText& rec)
{
    SpareBuffers* spare = spareBuffers();
    if (spare && rec.text.capacity() <= SPARE_LIMIT) {
        spare->text.swap(rec.text);
        spare->starts.swap(rec.starts);
        spare->ends.swap(rec.ends);
    }
}

RecordText loadRecordText(const std::string& file)
{
    RecordText rec;
    rec.file = file;
#if defined(_WIN32)
    struct _stati64 st;
    const bool known = _stati64(file.c_str(), &st) == 0;
#else
    struct stat st;
    const bool known = stat(file.c_str(), &st) == 0;
#endif
    if (known && S_ISDIR(st.st_mode)) {
        rec.fail(0, "a folder, not a record file");
    }
    if (known && !S_ISREG(st.st_mode)) {
        rec.fail(0, "not a regular file (a device, pipe or socket)");
    }
    std::FILE* f = std::fopen(file.c_str(), "rb");
    if (!f) {
        failWhole("", "readrecord: cannot open " + file + ".");
    }
    Closer closer{f};
    const double bytes = known ? static_cast<double>(st.st_size) : 0.0;
    if (bytes > READ_LIMIT) {
        rec.fail(0, format("%.0f MB, larger than the %d MB readrecord reads", bytes / 1048576.0,
                           static_cast<int>(READ_LIMIT / 1048576.0)));
    }
    const std::size_t size = static_cast<std::size_t>(bytes);
    SpareBuffers* spare = spareBuffers();
    // The spare text's bytes are written over, not cleared first: resize
    // fills only what it adds.
    std::string raw = spare ? std::move(spare->text) : std::string();
    raw.resize(size + 1);
    const std::size_t got = std::fread(&raw[0], 1, size + 1, f);
    if (got > size) {
        rec.fail(0, "not a regular file: it reads on past its size");
    }
    raw.resize(got);
    return recordTextFromBytes(file, std::move(raw));
}

namespace {

// How the line feeds of a text are found: in blocks of 32 bytes, by SSE2
// compares where the build targets it, or by the plain loops every build
// has (the check, then memchr a line), which the tests hold it to.
enum class LineScan { blocks, byteLoop };

#if defined(OSC_HAVE_SSE2_KERNELS)
// Of the 32 bytes at p: bit k set where p[k] is a line feed; the bits of
// bad set where a byte is a control character other than a line feed or
// above 127 (as a signed byte, below 32).
inline unsigned lineFeedsOf32(const unsigned char* p, unsigned& bad)
{
    const __m128i lf = _mm_set1_epi8(10);
    const __m128i space = _mm_set1_epi8(32);
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
    const __m128i fa = _mm_cmpeq_epi8(a, lf);
    const __m128i fb = _mm_cmpeq_epi8(b, lf);
    const __m128i odd = _mm_or_si128(_mm_andnot_si128(fa, _mm_cmplt_epi8(a, space)),
                                     _mm_andnot_si128(fb, _mm_cmplt_epi8(b, space)));
    bad |= static_cast<unsigned>(_mm_movemask_epi8(odd));
    return static_cast<unsigned>(_mm_movemask_epi8(fa)) |
           static_cast<unsigned>(_mm_movemask_epi8(fb)) << 16;
}

// Every line feed of data[0, size) as a line's end (ends) after its start
// (starts: 0, then one past each line feed before); whether every byte is
// printable ASCII or a line feed. One pass in blocks of 32 bytes, the line
// feeds taken from each block's mask into arrays of the stack and moved into
// the index a few hundred at a time, so that the loop calls nothing; the
// last block is copied into one of blanks.
bool blockLineIndex(const unsigned char* data, std::size_t size, std::vector<std::size_t>& starts,
                    std::vector<std::size_t>& ends)
{
    starts.clear();
    ends.clear();
    const std::size_t HELD = 512;
    std::size_t heldStarts[HELD];
    std::size_t heldEnds[HELD];
    std::size_t held = 0;
    std::size_t start = 0;
    unsigned bad = 0;
    const auto take = [&](std::size_t at, unsigned feeds) {
        while (feeds != 0) {
            const std::size_t nl = at + static_cast<unsigned>(countTrailingZeros(feeds));
            heldStarts[held] = start;
            heldEnds[held] = nl;
            ++held;
            start = nl + 1;
            feeds &= feeds - 1;
        }
    };
    const auto move = [&] {
        starts.insert(starts.end(), heldStarts, heldStarts + held);
        ends.insert(ends.end(), heldEnds, heldEnds + held);
        held = 0;
    };
    std::size_t k = 0;
    const auto blocks = [&](std::size_t stop) {
        for (; stop - k >= 32; k += 32) {
            if (held > HELD - 32) {
                move();
            }
            take(k, lineFeedsOf32(data + k, bad));
        }
    };
    // The index sized once, where the text's first 16 KB tell its lines (a
    // quarter more than they promise, at most one a byte), not grown in
    // doublings over a long text; a spare index is mostly large enough.
    blocks(std::min(size, std::size_t{16384}));
    if (k > 0 && k < size) {
        const double guess = static_cast<double>(held + ends.size()) *
                             (static_cast<double>(size) / static_cast<double>(k)) * 1.25;
        const std::size_t lines =
            std::min(size + 1, static_cast<std::size_t>(guess) + std::size_t{32});
        starts.reserve(lines);
        ends.reserve(lines);
    }
    blocks(size);
    if (held > HELD - 32) {
        move();
    }
    if (k < size) {
        unsigned char last[32];
        std::memset(last, ' ', sizeof last);
        std::memcpy(last, data + k, size - k);
        take(k, lineFeedsOf32(last, bad));
    }
    move();
    return bad == 0;
}
#endif

// The line index of data[0, size), which holds lineFeeds line feeds: memchr
// from line to line.
void memchrLineIndex(const unsigned char* data, std::size_t size, std::size_t lineFeeds,
                     std::vector<std::size_t>& starts, std::vector<std::size_t>& ends)
{
    starts.clear();
    ends.clear();
    // One more for a last line without its line feed, which the caller adds.
    starts.reserve(lineFeeds + 1);
    ends.reserve(lineFeeds + 1);
    const char* p = reinterpret_cast<const char*>(data);
    std::size_t start = 0;
    for (;;) {
        const void* hit = std::memchr(p + start, '\n', size - start);
        if (!hit) {
            break;
        }
        const std::size_t nl = static_cast<std::size_t>(static_cast<const char*>(hit) - p);
        starts.push_back(start);
        ends.push_back(nl);
        start = nl + 1;
    }
}

// What blockLineIndex gives, by the plain loops: the check, two compares a
// byte that the compiler makes vector code, the line feeds counted into one
// byte per block of 128 so that the vector adds stay bytes; then, where the
// text is plain or check is false, the index by memchr. Returns whether it
// is plain, or true where check is false.
bool byteLoopLineIndex(const unsigned char* data, std::size_t size,
                       std::vector<std::size_t>& starts, std::vector<std::size_t>& ends, bool check)
{
    // The line feeds, the line index's size reserved (past 4 G of them the
    // count wraps, and the index would only grow as it goes).
    std::uint32_t lineFeeds = 0;
    unsigned char unusual = 0;
    const auto scan = [&](std::size_t from, std::size_t to) {
        unsigned char feeds = 0;
        for (std::size_t k = from; k < to; ++k) {
            const unsigned char c = data[k];
            unusual |= static_cast<unsigned char>((c < 32 && c != 10) | (c >= 128));
            feeds = static_cast<unsigned char>(feeds + (c == 10));
        }
        lineFeeds += feeds;
    };
    const std::size_t BLOCK = 128;
    std::size_t block = 0;
    for (; size - block >= BLOCK; block += BLOCK) {
        scan(block, block + BLOCK);
    }
    scan(block, size);
    if (check && unusual != 0) {
        return false;
    }
    memchrLineIndex(data, size, lineFeeds, starts, ends);
    return true;
}

// Whether data[0, size) is plain text (printable ASCII and line feeds;
// the plain loops answer true unasked where check is false); where it is,
// or where check is false, starts and ends index its lines (each ended by
// a line feed; a last line without one is not indexed). Where it is not
// and check is true, starts and ends hold anything.
bool lineIndex(const unsigned char* data, std::size_t size, std::vector<std::size_t>& starts,
               std::vector<std::size_t>& ends, LineScan how, bool check)
{
#if defined(OSC_HAVE_SSE2_KERNELS)
    if (how == LineScan::blocks) {
        return blockLineIndex(data, size, starts, ends);
    }
#endif
    (void)how;
    return byteLoopLineIndex(data, size, starts, ends, check);
}

RecordText textFromBytes(const std::string& file, std::string raw, LineScan how)
{
    RecordText rec;
    rec.file = file;
    if (raw.empty()) {
        rec.fail(0, "the file is empty");
    }
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(raw[k]); };
    if (raw.size() >= 2 &&
        ((byte(0) == 255 && byte(1) == 254) || (byte(0) == 254 && byte(1) == 255))) {
        rec.fail(1, format("UTF-16 text (it starts with the byte-order mark %02X %02X); save it as "
                           "ASCII or UTF-8",
                           byte(0), byte(1)));
    }
    std::size_t begin = 0;
    if (raw.size() >= 3 && byte(0) == 239 && byte(1) == 187 && byte(2) == 191) {
        begin = 3;  // a UTF-8 byte-order mark: text follows
    }
    std::size_t end = raw.size();
    if (end > begin && raw[end - 1] == 26) {  // Ctrl-Z padding at the end
        while (end > begin && raw[end - 1] == 26) {
            --end;
        }
        if (end == begin) {
            rec.fail(0, "the file holds nothing but padding");
        }
    }
    if (end == begin) {
        rec.fail(0, "the file is empty");
    }
    // A control character other than tab, line feed, carriage return and
    // form feed (binary, or UTF-16 without a byte-order mark), and whether
    // there are carriage returns or bytes above 127. Plain text, every byte
    // printable ASCII or a line feed, is checked and indexed in one pass
    // (lineIndex); other text is looked at again byte by byte, and
    // indexed once its line ends are made '\n'.
    const unsigned char* data = reinterpret_cast<const unsigned char*>(raw.data());
    unsigned char anyCr = 0;
    unsigned char anyHigh = 0;
    unsigned char anyControl = 0;
    if (SpareBuffers* spare = spareBuffers()) {
        rec.starts.swap(spare->starts);
        rec.ends.swap(spare->ends);
    }
    const bool plain = lineIndex(data + begin, end - begin, rec.starts, rec.ends, how, true);
    if (!plain) {
        for (std::size_t k = begin; k < end; ++k) {
            const unsigned char c = data[k];
            anyCr |= c == 13;
            anyHigh |= c >= 128;
            anyControl |= c < 32 && c != 9 && c != 10 && c != 12 && c != 13;
        }
    }
    const bool cr = anyCr != 0;
    const bool high = anyHigh != 0;
    for (std::size_t k = begin; anyControl != 0 && k < end; ++k) {
        const unsigned char c = byte(k);
        if (c >= 32 && c < 128) {
            continue;
        }
        if (c >= 128 || c == 13 || c == 9 || c == 10 || c == 12) {
            continue;
        }
        int line = 1;
        std::size_t lastNl = std::string::npos;
        for (std::size_t j = begin; j < k; ++j) {
            if (raw[j] == '\n') {
                ++line;
                lastNl = j;
            }
        }
        const std::size_t col = lastNl == std::string::npos ? k - begin + 1 : k - lastNl;
        const std::size_t headEnd = std::min(end, begin + 64);
        if (c == 0 && headEnd - begin >= 4) {
            bool evenZero = true;
            bool oddZero = true;
            for (std::size_t j = begin; j < headEnd; ++j) {
                if ((j - begin) % 2 == 1) {
                    evenZero = evenZero && raw[j] == 0;
                } else {
                    oddZero = oddZero && raw[j] == 0;
                }
            }
            if (evenZero || oddZero) {
                rec.fail(line, "UTF-16 text (every other byte is zero); save it as ASCII or UTF-8");
            }
        }
        rec.fail(line, format("a binary file, not text: byte 0x%02X at column %zu", c, col));
    }
    // The text in raw's own buffer: what precedes begin and follows end
    // dropped, line ends made one '\n' each.
    if (!cr) {
        raw.resize(end);
        raw.erase(0, begin);
    } else {
        // CR LF, CR CR LF and a lone CR each end one line: a run of CRs
        // before an LF is one line end, a run before anything else one line
        // end each. The text only shrinks, so it is rewritten where it is.
        std::size_t w = 0;
        for (std::size_t k = begin; k < end; ++k) {
            const char c = raw[k];
            if (c == '\r') {
                std::size_t j = k;
                while (j < end && raw[j] == '\r') {
                    ++j;
                }
                if (j < end && raw[j] == '\n') {
                    raw[w++] = '\n';
                    k = j;
                } else {
                    for (; k < j; ++k) {
                        raw[w++] = '\n';
                    }
                    k = j - 1;
                }
            } else {
                raw[w++] = c;
            }
        }
        raw.resize(w);
    }
    if (raw.back() != '\n') {
        raw += '\n';
    }
    if (high) {
        rec.orig = raw;
        for (char& c : raw) {
            if (static_cast<unsigned char>(c) > 127) {
                c = '?';
            }
        }
    }
    rec.text = std::move(raw);
    if (!plain) {
        lineIndex(reinterpret_cast<const unsigned char*>(rec.text.data()), rec.text.size(),
                  rec.starts, rec.ends, how, false);
    } else if (rec.ends.empty() || rec.ends.back() + 1 != rec.text.size()) {
        // The last line's '\n' was added above.
        rec.starts.push_back(rec.ends.empty() ? 0 : rec.ends.back() + 1);
        rec.ends.push_back(rec.text.size() - 1);
    }
    rec.n = static_cast<int>(rec.starts.size());
    return rec;
}

}  // namespace

RecordText recordTextFromBytes(const std::string& file, std::string raw)
{
    return textFromBytes(file, std::move(raw), LineScan::blocks);
}

RecordText recordTextFromBytesByteLoop(const std::string& file, std::string raw)
{
    return textFromBytes(file, std::move(raw), LineScan::byteLoop);
}
