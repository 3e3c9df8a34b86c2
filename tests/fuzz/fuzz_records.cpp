// libFuzzer target for the record readers (core/records/), one over the
// registry: each input is a file's bytes, read as readrecord reads a file,
// under a name and options taken from the input's length (so that every
// format, the .AT2 rule, a given step, a channel and a unit conversion are
// all reached). The read must end in the readers' one error type or give a
// record that holds what info says. The seeds are the real records of the
// shared data folder, copied into the build tree when it is built.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "records/read_record.h"
#include "records/record_text.h"

namespace {

void require(bool holds, const char* what)
{
    if (!holds) {
        std::fprintf(stderr, "invariant failed: %s\n", what);
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::size_t pick = size % 12;
    RecordOptions o;
    const char* name = pick % 2 == 0 ? "fuzz.txt" : "fuzz.AT2";
    if (pick == 2) {
        o.step = 0.01;
    }
    if (pick >= 4 && pick < 8) {
        o.channelIndex = static_cast<int>(pick) - 3;
    }
    if (pick == 8) {
        o.channelLabel = "up";
    }
    static const char* const UNITS[] = {"g", "cm/s^2", "mm/s^2", "m/s^2"};
    if (pick >= 9) {
        o.units = UNITS[pick - 9];
        o.channelIndex = 1;
    }
    try {
        const RecordRead r = readRecordText(
            recordTextFromBytes(name, std::string(reinterpret_cast<const char*>(data), size)), o);
        require(static_cast<double>(r.p.size()) == r.info.npts, "npts is the count of samples");
        require(r.dt == r.info.dt && r.dt > 0 && std::isfinite(r.dt), "a positive finite step");
        require(
            r.info.channel >= 1 && r.info.channel <= static_cast<double>(r.info.channels.size()),
            "the channel read is one of the file's");
        require(r.info.component == r.info.channels[static_cast<std::size_t>(r.info.channel) - 1],
                "the component is the channel's label");
        if (o.units.empty()) {
            for (const double x : r.p) {
                require(std::isfinite(x), "finite samples");
            }
        } else {
            require(r.info.units == o.units, "the unit asked for");
        }
    } catch (const RecordError& e) {
        const std::string text = e.text();
        require(text.compare(0, 12, "readrecord: ") == 0, "a message of readrecord");
        require(text.size() < 4096, "a message of bounded length");
    }
    return 0;
}
