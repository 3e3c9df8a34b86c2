// Fixtures of the record-set engine's tests: a scratch folder, files
// written and read as bytes, PEER files of reproducible synthetic records,
// and a small record set with its three shards.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tables/record_table.h"

namespace table_fixtures {

// A folder of its own under the system's temporary folder, removed with
// everything in it when the fixture ends.
struct Scratch {
    std::string path;
    Scratch()
    {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "oscspectra-tables-XXXXXX").string();
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        path = mkdtemp(name.data());
    }
    ~Scratch()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::string operator/(const std::string& name) const { return path + "/" + name; }
};

inline void writeFile(const std::string& file, const std::string& bytes)
{
    std::ofstream out(file, std::ios::binary);
    out << bytes;
}

inline std::string readFile(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A few decaying harmonics, as the Octave tests' synthetic records.
inline std::vector<double> synthetic(int n, double dt, int seed)
{
    std::vector<double> p(static_cast<std::size_t>(n), 0.0);
    for (int h = 1; h <= 3; ++h) {
        const double f = 0.7 + std::fmod(seed * 1.37 + h * 2.11, 6.0);
        for (int k = 0; k < n; ++k) {
            const double t = k * dt;
            p[static_cast<std::size_t>(k)] += (0.1 + 0.05 * h) *
                                              std::sin(2 * M_PI * f * t + seed + h) *
                                              std::exp(-(0.2 + 0.1 * h) * t);
        }
    }
    return p;
}

// A PEER NGA-West2 file of p, in g.
inline std::string peerText(const std::vector<double>& p, double dt)
{
    char line[128];
    std::snprintf(line, sizeof line, "NPTS=%7d, DT=%9.4f SEC\n", static_cast<int>(p.size()), dt);
    std::string text =
        "PEER NGA STRONG MOTION DATABASE RECORD\nTest record\n"
        "ACCELERATION TIME SERIES IN UNITS OF G\n" +
        std::string(line);
    for (std::size_t i = 0; i < p.size(); ++i) {
        std::snprintf(line, sizeof line, " %24.16E", p[i]);
        text += line;
        if (i % 5 == 4 || i + 1 == p.size()) {
            text += "\n";
        }
    }
    return text;
}

// The small set: a comment line, then seven records, line L+1 being
// record L: pairs (1, 3, 5), single components (2, 4, 6) and a missing
// file (7). Periods 0.1 and 1 s, damping 0.02 and 0.05, RotD50 and
// RotD100, one worker.
inline std::string smallSet(const Scratch& f, TableOptions* options)
{
    std::string list = "# a small set\n";
    for (int k = 1; k <= 6; ++k) {
        const std::vector<double> p = synthetic(300 + 10 * k, 0.01, k);
        if (k % 2 == 1) {
            const std::string a = "p" + std::to_string(k) + "_1.AT2";
            const std::string b = "p" + std::to_string(k) + "_2.AT2";
            writeFile(f / a, peerText(p, 0.01));
            writeFile(f / b, peerText(synthetic(300 + 10 * k, 0.01, k + 50), 0.01));
            list += a + " " + b + "\n";
        } else {
            const std::string s = "s" + std::to_string(k) + ".AT2";
            writeFile(f / s, peerText(p, 0.01));
            list += s + "\n";
        }
    }
    list += "missing.AT2\n";
    writeFile(f / "list.txt", list);
    options->periods = {0.1, 1};
    options->zetas = {0.02, 0.05};
    options->percentiles = {50, 100};
    options->workers = 1;
    return f / "list.txt";
}

// Runs that keep their lines; a run's messages in order.
struct Quiet {
    std::vector<std::string> lines;
    TableOutput output()
    {
        TableOutput o;
        o.message = [this](const std::string& line) { lines.push_back(line); };
        return o;
    }
};

inline TableSummary run(const std::string& list, const std::string& out, TableOptions options)
{
    Quiet quiet;
    return writeTable("recordtable", list, out, options, quiet.output());
}

inline TableSummary shard(const std::string& list, const std::string& out, TableOptions options,
                          int k, int n)
{
    options.shard = k;
    options.shards = n;
    options.sharded = true;
    return run(list, out, options);
}

// The text of the RecordError f raises ("" if none).
template <class F>
std::string refusal(F f)
{
    try {
        f();
    } catch (const RecordError& e) {
        return e.text();
    }
    return "";
}

// The names in a folder, hidden ones included, sorted.
inline std::vector<std::string> listing(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
        names.push_back(e.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace table_fixtures
