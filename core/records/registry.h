// The one list of the record formats readrecord knows: recognition, the
// listing of known formats in messages, and dispatch all read it.
#pragma once

#include <string>
#include <vector>

#include "formats.h"

// What a detector sees: the file's first 80 lines and its name's extension
// (".AT2", "" if none).
struct RecordHead {
    std::vector<std::string> lines;
    std::string ext;
    bool has(std::size_t i, const std::regex& re) const
    {
        return i <= lines.size() && matches(lines[i - 1], re);
    }
};

struct RecordFormat {
    const char* name;         // info.format (a reader may refine it: dyna gives itaca)
    const char* family;       // as listed in messages: "K-NET/KiK-net"
    const char* description;  // "a K-NET/KiK-net record"
    int rank;                 // detectors are asked in rank order, lowest first
    bool (*detect)(const RecordHead& head);
    RecordSet (*read)(const RecordText& rec);
};

// The formats, in the order messages list them; text, which takes what no
// other does, is not among them.
const std::vector<RecordFormat>& recordFormats();

// The format of the file by its content (and a .AT2 extension); nullptr
// for text.
const RecordFormat* recogniseRecord(const RecordText& rec);

// "K-NET/KiK-net, COSMOS, ..., PEER .AT2".
std::string knownFormatList();
