// Reads a built Windows plug-in file itself and checks what the host and the
// users rely on:
//   pe_check PLUGIN LIBMX_DEF LIBMEX_DEF
// - a 32-bit i386 DLL;
// - exactly one export, mexFunction, by its plain name;
// - imports only from libmx.dll and libmex.dll, by names on our lists of
//   them (the .def files the import libraries are made from), and from the
//   system's KERNEL32.dll and msvcrt.dll, all by name; no delay-loaded DLL;
// - exactly one resource: the string table, language 1033, with id 100
//   "MATLAB R11 native", id 101 "not inlined" and no other string (so no
//   version block, no manifest).
// Prints what it found, then every failed check; exit status 0 when none failed.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// Thrown when a file cannot be read or its structure cannot be followed. It abandons the remaining
// checks, unlike a failed check in main, which is noted and lets the reading go on.
struct Malformed {
    std::string why;
};

// Little-endian view of the file's bytes. Every read goes through byte(), so an offset taken from
// the file that points past its end throws Malformed instead of reading outside the vector.
// sections_ starts empty, and main must fill it before offsetOf can resolve an address.
class Image {
public:
    explicit Image(std::vector<unsigned char> bytes) : bytes_(std::move(bytes)) {}

    std::uint32_t u8(std::size_t at) const { return byte(at); }
    std::uint32_t u16(std::size_t at) const { return byte(at) | byte(at + 1) << 8; }
    std::uint32_t u32(std::size_t at) const { return u16(at) | u16(at + 2) << 16; }

    std::string cString(std::size_t at) const
    {
        std::string s;
        for (; byte(at) != 0; ++at) {
            s += static_cast<char>(byte(at));
        }
        return s;
    }

    // File offset of a relative virtual address, through the section table.
    std::size_t offsetOf(std::uint32_t rva) const
    {
        // A section at address 0x1000 with virtual size 0x300, raw size 0x200 and raw offset 0x400
        // maps 0x1010 to offset 0x410. 0x1250 lies in the part that has no bytes in the file, so
        // it throws; 0x1300 is past the section and is left to the others.
        for (const Section& s : sections_) {
            if (rva >= s.address && rva < s.address + std::max(s.virtualSize, s.rawSize)) {
                if (rva - s.address >= s.rawSize) {
                    throw Malformed{"address in a section's uninitialised part"};
                }
                return s.rawOffset + (rva - s.address);
            }
        }
        throw Malformed{"address outside every section"};
    }

    struct Section {
        std::string name;
        std::uint32_t address, virtualSize, rawOffset, rawSize;
    };
    std::vector<Section> sections_;

private:
    std::uint32_t byte(std::size_t at) const
    {
        if (at >= bytes_.size()) {
            throw Malformed{"read past the end of the file"};
        }
        return bytes_[at];
    }
    std::vector<unsigned char> bytes_;
};

std::vector<unsigned char> readFile(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        throw Malformed{"cannot read " + path};
    }
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// The names a .def file lists after EXPORTS.
std::set<std::string> defNames(const std::string& path)
{
    std::ifstream f(path);
    if (!f) {
        throw Malformed{"cannot read " + path};
    }
    std::set<std::string> names;
    bool exports = false;
    std::string line;
    while (std::getline(f, line)) {
        // A comment runs from a semicolon to the end of the line; without one, find gives npos and
        // substr keeps the whole line. Just the first word counts after that, so an ordinal
        // written after a name is ignored.
        line = line.substr(0, line.find(';'));
        std::istringstream words(line);
        std::string word;
        if (!(words >> word)) {
            continue;
        }
        if (word == "EXPORTS") {
            exports = true;
        } else if (word == "LIBRARY") {
            exports = false;
        } else if (exports) {
            names.insert(word);
        }
    }
    return names;
}

std::string lower(std::string s)
{
    for (char& c : s) {
        // std::tolower is undefined for negative values other than EOF, and a char above 127 can
        // be negative; hence the inner cast.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return s;
}

const char* const STRING_100 = "MATLAB R11 native";
const char* const STRING_101 = "not inlined";

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::cerr << "usage: pe_check PLUGIN LIBMX_DEF LIBMEX_DEF\n";
        return 2;
    }
    std::vector<std::string> failures;
    auto check = [&](bool ok, const std::string& what) {
        if (!ok) {
            failures.push_back(what);
        }
    };
    try {
        // The keys are lower case because the case of DLL names in an import table varies;
        // look-ups pass through lower() first. Function names are compared with their case.
        const std::map<std::string, std::set<std::string>> hostNames = {
            {"libmx.dll", defNames(argv[2])}, {"libmex.dll", defNames(argv[3])}};
        const std::set<std::string> systemDlls = {"kernel32.dll", "msvcrt.dll"};

        Image pe(readFile(argv[1]));
        check(pe.u16(0) == 0x5a4d, "no MZ header");
        // The DOS header holds the PE header's offset at 0x3c. The signature takes 4 bytes and the
        // COFF header 20, so the optional header starts 24 bytes after that offset.
        const std::size_t header = pe.u32(0x3c);
        check(pe.u32(header) == 0x4550, "no PE signature");
        const std::size_t coff = header + 4;
        const std::uint32_t machine = pe.u16(coff);
        std::cout << "machine 0x" << std::hex << machine << std::dec
                  << (machine == 0x14c ? " (i386)" : "") << '\n';
        check(machine == 0x14c, "machine is not i386 (0x14c)");
        check((pe.u16(coff + 18) & 0x2000) != 0, "not a DLL");
        const std::size_t optional = coff + 20;
        check(pe.u16(optional) == 0x10b, "not a PE32 (32-bit) image");
        // In a PE32 optional header the directory count is at 92 and the entries start at 96, each
        // an address and then a size of 4 bytes. Directory 1, the imports, is thus read at 104 and
        // 108.
        const std::uint32_t directories = pe.u32(optional + 92);
        auto directory = [&](std::uint32_t k, std::uint32_t* size) -> std::uint32_t {
            // A directory beyond the count comes back as address 0 and size 0, like an empty
            // entry, so callers need one test for both.
            if (k >= directories) {
                *size = 0;
                return 0;
            }
            *size = pe.u32(optional + 96 + 8 * k + 4);
            return pe.u32(optional + 96 + 8 * k);
        };
        // The section table follows the optional header, whose length can vary and is therefore
        // taken from the COFF header.
        const std::size_t sectionTable = optional + pe.u16(coff + 16);
        for (std::uint32_t i = 0; i < pe.u16(coff + 2); ++i) {
            const std::size_t s = sectionTable + 40 * i;
            std::string name;
            for (int c = 0; c < 8 && pe.u8(s + c) != 0; ++c) {
                name += static_cast<char>(pe.u8(s + c));
            }
            // The file stores virtual size, address, raw size and raw offset at 8, 12, 16 and 20.
            // The reads leave that order to match the order of Section's fields.
            pe.sections_.push_back({name, pe.u32(s + 12), pe.u32(s + 8), pe.u32(s + 20),
                                    pe.u32(s + 16)});
        }

        // Exports.
        std::uint32_t size;
        const std::uint32_t exportRva = directory(0, &size);
        check(exportRva != 0, "no export table");
        if (exportRva != 0) {
            const std::size_t e = pe.offsetOf(exportRva);
            const std::uint32_t functions = pe.u32(e + 20), names = pe.u32(e + 24);
            std::vector<std::string> exported;
            for (std::uint32_t i = 0; i < names; ++i) {
                // Offset 32 holds the address of an array, whose entry i is the address of a name.
                // Each of these addresses is relative to the loaded image, so each needs its own
                // offsetOf.
                exported.push_back(pe.cString(pe.offsetOf(pe.u32(pe.offsetOf(pe.u32(e + 32)) + 4 * i))));
                std::cout << "export " << exported.back() << '\n';
            }
            // An export by ordinal alone has an address entry but no name. The list of names would
            // miss it; this count does not.
            check(functions == 1, "the export address table has " + std::to_string(functions) +
                                      " entries, not 1");
            check(exported == std::vector<std::string>{"mexFunction"},
                  "the exports are not exactly mexFunction");
        }

        // Imports.
        const std::uint32_t importRva = directory(1, &size);
        std::set<std::string> dlls;
        if (importRva != 0) {
            // Descriptors are 20 bytes long, and the list ends at one whose DLL name address, at
            // 12, is zero.
            for (std::size_t d = pe.offsetOf(importRva); pe.u32(d + 12) != 0; d += 20) {
                const std::string dll = pe.cString(pe.offsetOf(pe.u32(d + 12)));
                dlls.insert(lower(dll));
                const bool host = hostNames.count(lower(dll)) != 0;
                check(host || systemDlls.count(lower(dll)) != 0,
                      "imports from " + dll + ", neither the host's nor the system's");
                std::uint32_t thunks = pe.u32(d);  // the lookup table, else the address table
                if (thunks == 0) {
                    thunks = pe.u32(d + 16);
                }
                for (std::size_t t = pe.offsetOf(thunks); pe.u32(t) != 0; t += 4) {
                    const std::uint32_t entry = pe.u32(t);
                    // The top bit marks an import by ordinal, with the number in the low 16 bits.
                    // Such an entry is not the address of a name, so it must be left before the
                    // offsetOf below.
                    if (entry & 0x80000000u) {
                        std::cout << "import " << dll << " ordinal " << (entry & 0xffff) << '\n';
                        check(false, "imports from " + dll + " by ordinal");
                        continue;
                    }
                    // A 2-byte hint comes before the name. For the system's DLLs the name is
                    // printed but compared with no list.
                    const std::string name = pe.cString(pe.offsetOf(entry) + 2);
                    std::cout << "import " << dll << ' ' << name << '\n';
                    if (host) {
                        check(hostNames.at(lower(dll)).count(name) != 0,
                              "imports " + name + " from " + dll + ", not on our list");
                    }
                }
            }
        }
        check(dlls.count("libmx.dll") && dlls.count("libmex.dll"),
              "does not import from both libmx.dll and libmex.dll");
        directory(13, &size);
        check(size == 0, "has delay-loaded imports");

        // Resources: type, then name, then language.
        const std::uint32_t resourceRva = directory(2, &size);
        check(resourceRva != 0, "no resources");
        if (resourceRva != 0) {
            // Offsets between the tree's directories count from this base, while the address in a
            // leaf's data entry is relative to the image and goes through offsetOf.
            const std::size_t base = pe.offsetOf(resourceRva);
            int leaves = 0;
            std::vector<std::uint32_t> path;
            std::vector<std::string> strings;
            // Depth-first over the directory tree; every leaf is reported.
            struct Walker {
                const Image& pe;
                std::size_t base;
                int& leaves;
                std::vector<std::uint32_t>& path;
                std::vector<std::string>& strings;
                void walk(std::size_t dir, int depth)
                {
                    // Depth 0 is the type, 1 the name and 2 the language. The limit also ends the
                    // recursion when a directory points back to itself.
                    if (depth > 3) {
                        throw Malformed{"resource tree deeper than type/name/language"};
                    }
                    const std::uint32_t named = pe.u16(dir + 12), ids = pe.u16(dir + 14);
                    // Named entries and those with ids share one array after the 16-byte header, 8
                    // bytes each. In an entry's second half the top bit tells a further directory
                    // from a leaf.
                    for (std::uint32_t k = 0; k < named + ids; ++k) {
                        const std::size_t entry = dir + 16 + 8 * k;
                        const std::uint32_t id = pe.u32(entry), to = pe.u32(entry + 4);
                        path.push_back(id);
                        if (to & 0x80000000u) {
                            walk(base + (to & 0x7fffffffu), depth + 1);
                        } else {
                            leaf(base + to, depth);
                        }
                        path.pop_back();
                    }
                }
                void leaf(std::size_t dataEntry, int depth)
                {
                    ++leaves;
                    const std::uint32_t size = pe.u32(dataEntry + 4);
                    std::cout << "resource";
                    for (std::uint32_t id : path) {
                        std::cout << ' ' << ((id & 0x80000000u) ? "(named)" : std::to_string(id));
                    }
                    std::cout << " size " << size << '\n';
                    // Type 6 is a string table, and id 100 lies in block 100 / 16 + 1 = 7. Other
                    // leaves are counted and printed but not decoded.
                    if (depth != 2 || path != std::vector<std::uint32_t>{6, 7, 1033}) {
                        return;
                    }
                    // String block 7 holds ids 96 to 111: 16 counted UTF-16 strings.
                    std::size_t at = pe.offsetOf(pe.u32(dataEntry));
                    const std::size_t end = at + size;
                    // An empty slot still takes its 2-byte count. With the two expected strings of
                    // 17 and 11 characters the block needs 16 * 2 + 2 * 28 = 88 bytes.
                    for (int i = 0; i < 16; ++i) {
                        if (at + 2 > end) {
                            throw Malformed{"string block shorter than 16 strings"};
                        }
                        const std::uint32_t n = pe.u16(at);
                        at += 2;
                        std::string s;
                        for (std::uint32_t c = 0; c < n; ++c, at += 2) {
                            const std::uint32_t unit = pe.u16(at);
                            // A unit outside ASCII becomes a question mark, which neither expected
                            // string contains, so it cannot pass for a match.
                            s += unit < 128 ? static_cast<char>(unit) : '?';
                        }
                        if (at > end) {
                            throw Malformed{"string runs past its block"};
                        }
                        strings.push_back(s);
                        if (n > 0) {
                            std::cout << "string " << 96 + i << " \"" << s << "\"\n";
                        }
                    }
                }
            } walker{pe, base, leaves, path, strings};
            walker.walk(base, 0);
            check(leaves == 1, "has " + std::to_string(leaves) + " resources, not 1");
            // Empty strings are collected too, so a string's index is its id less 96: 100 is slot
            // 4 and 101 is slot 5. If the walk met no such block, strings has no elements and the
            // comparison fails as well.
            std::vector<std::string> expected(16);
            expected[4] = STRING_100;
            expected[5] = STRING_101;
            check(strings == expected,
                  "no string table in language 1033 holding exactly ids 100 and 101 as expected");
        }
    } catch (const Malformed& m) {
        // Failures noted before the throw stay in the list and are printed along with this one.
        failures.push_back("malformed: " + m.why);
    }
    for (const std::string& f : failures) {
        std::cout << "FAILED: " << f << '\n';
    }
    std::cout << (failures.empty() ? "all checks passed\n" : "");
    return failures.empty() ? 0 : 1;
}
