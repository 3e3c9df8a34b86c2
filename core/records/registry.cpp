/*
 * Decides which record format a file is in by looking at its first 80 lines and its name's
 * extension. recogniseRecord gathers these into a RecordHead and hands it to the detectors in rank
 * order; the first to accept wins, and its table row carries the reader to call. Adding a format
 * therefore takes a detector, a row and a rank that suits how loosely the detector matches.
 */
#include "registry.h"

#include <algorithm>
#include <cstring>

#include "fields.h"

namespace {

bool startsWith(const std::string& s, const char* prefix)
{
    // A string shorter than the prefix compares unequal, so short and empty lines need no check.
    return s.compare(0, std::strlen(prefix), prefix) == 0;
}

bool lineStarts(const RecordHead& h, std::size_t i, const char* prefix)
{
    // Lines count from 1, so i must not be 0; a file with fewer than i lines simply does not
    // match.
    return i <= h.lines.size() && startsWith(h.lines[i - 1], prefix);
}

bool anyLineStarts(const RecordHead& h, const char* prefix)
{
    for (const std::string& l : h.lines) {
        if (startsWith(l, prefix)) {
            return true;
        }
    }
    return false;
}

// The detectors test plain text first, and an expression only on the lines
// that hold its fixed words.
bool isKnet(const RecordHead& h)
{
    return lineStarts(h, 1, "Origin Time") && anyLineStarts(h, "Scale Factor") &&
           anyLineStarts(h, "Sampling Freq");
}

bool isCosmos(const RecordHead& h)
{
    static const std::regex textLines = pattern("with\\s+\\d+\\s+text lines", true);
    if (!h.lines.empty() && lower(h.lines[0]).find("text lines") != std::string::npos &&
        matches(h.lines[0], textLines)) {
        return true;
    }
    // The second way in: this phrase anywhere in the head is enough, but only in this exact case.
    for (const std::string& l : h.lines) {
        if (l.find("Integer-header values follow") != std::string::npos) {
            return true;
        }
    }
    return false;
}

bool isDyna(const RecordHead& h) { return lineStarts(h, 1, "EVENT_NAME:"); }

bool isCwa(const RecordHead& h)
{
    return anyLineStarts(h, "#SampleRate(Hz):") && anyLineStarts(h, "#DataSequence:");
}

bool isGeonet(const RecordHead& h)
{
    // Both labels must stand on their exact lines, so a file of fewer than 13 lines is never
    // taken.
    return lineStarts(h, 10, "Number of points") && lineStarts(h, 13, "Component");
}

bool isSmc(const RecordHead& h)
{
    static const std::regex title = pattern("^\\s*[0-9]\\s+[A-Z][A-Z ]*\\S\\s*$");
    // Blanks between the eight integers are optional, so columns that touch, as in 123-456, still
    // count as two.
    static const std::regex ints = pattern("^(\\s*-?\\d+){8}\\s*$");
    static const std::regex reals = pattern("^\\s*-?\\d*\\.\\d+E[+-]\\d\\d");
    // The title's digit first, after blanks and control characters (\s is
    // one of them): the expressions only where it is there.
    if (h.lines.empty()) {
        return false;
    }
    const std::string& first = h.lines[0];
    std::size_t k = 0;
    // Without the cast, a byte above 127 could be negative where char is signed and be skipped as
    // a blank.
    while (k < first.size() && static_cast<unsigned char>(first[k]) <= ' ') {
        ++k;
    }
    if (k == first.size() || first[k] < '0' || first[k] > '9') {
        return false;
    }
    return h.has(1, title) && h.has(12, ints) && h.has(18, reals);
}

bool isCsmip(const RecordHead& h)
{
    static const std::regex block =
        pattern("^\\s*\\d+\\s+(Accelerogram points at|points of accel\\w*\\s+data)", true);
    for (const std::string& l : h.lines) {
        const std::string low = lower(l);
        if ((low.find("accelerogram points at") != std::string::npos ||
             low.find("points of accel") != std::string::npos) &&
            matches(l, block)) {
            return true;
        }
    }
    return false;
}

// The extension alone is enough, whatever the content, so this detector has to be asked last or it
// would claim other formats' files named .at2.
bool isPeer(const RecordHead& h) { return peerLine(h.lines) > 0 || lower(h.ext) == ".at2"; }

}  // namespace

const std::vector<RecordFormat>& recordFormats()
{
    // Row order is the order in messages, while the number is the rank for detection: CSMIP is
    // listed fourth but asked seventh.
    static const std::vector<RecordFormat> formats = {
        {"knet", "K-NET/KiK-net", "a K-NET/KiK-net record", 1, isKnet, readKnet},
        {"cosmos", "COSMOS", "a COSMOS record", 2, isCosmos, readCosmos},
        {"smc", "SMC", "an SMC record", 6, isSmc, readSmc},
        {"csmip", "CSMIP", "a CSMIP record", 7, isCsmip, readCsmip},
        {"dyna", "ESM/ITACA", "an ESM/ITACA record", 3, isDyna, readKeyed},
        {"geonet", "GeoNet", "a GeoNet record", 5, isGeonet, readGeonet},
        {"cwa", "CWA", "a CWA record", 4, isCwa, readCwa},
        {"at2", "PEER .AT2", "a PEER record", 8, isPeer, readPeer},
    };
    return formats;
}

const RecordFormat* recogniseRecord(const RecordText& rec)
{
    RecordHead head;
    head.lines = rec.lines(1, 80);
    // The extension of the name's last part.
    const std::size_t slash = rec.file.find_last_of("/\\");
    // Folders are cut off first, so that a dot in one is not taken for the extension:
    // "run.1/quake" gives "", and "run.1/quake.AT2" gives ".AT2".
    const std::string name = slash == std::string::npos ? rec.file : rec.file.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    head.ext = dot == std::string::npos ? std::string() : name.substr(dot);
    // The formats in the order their detectors are asked, sorted once.
    static const std::vector<const RecordFormat*> order = [] {
        std::vector<const RecordFormat*> o;
        for (const RecordFormat& f : recordFormats()) {
            // These pointers stay good because the table is a static that is not changed once
            // built.
            o.push_back(&f);
        }
        // Equal ranks would keep their table order.
        std::stable_sort(o.begin(), o.end(), [](const RecordFormat* a, const RecordFormat* b) {
            return a->rank < b->rank;
        });
        return o;
    }();
    for (const RecordFormat* f : order) {
        if (f->detect(head)) {
            return f;
        }
    }
    return nullptr;
}

std::string knownFormatList()
{
    std::vector<std::string> names;
    for (const RecordFormat& f : recordFormats()) {
        names.push_back(f.family);
    }
    return join(names, ", ");
}
