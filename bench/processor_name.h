// The processor a benchmark ran on, as it prints it: the "model name" of
// /proc/cpuinfo, or "unknown processor" where there is none.
#pragma once

#include <fstream>
#include <string>

inline std::string processorName()
{
    std::ifstream in("/proc/cpuinfo");
    std::string line;
    while (std::getline(in, line)) {
        if (line.compare(0, 10, "model name") == 0) {
            return line.substr(line.find(':') + 2);
        }
    }
    return "unknown processor";
}
