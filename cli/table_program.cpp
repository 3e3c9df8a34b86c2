// oscspectra-table: the record-set engine (core/tables/record_table.h) as a
// command-line program, for machines without Octave or MATLAB (a cluster's
// nodes): the same tables, byte for byte, as recordtable and
// recordtable_merge.
#include <atomic>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "tables/record_table.h"

namespace {

// Handed to writeTable and mergeShards as their first argument, and the prefix of the error lines
// main writes for bad usage and for standard exceptions.
const char* const WHO = "oscspectra-table";

const char* const USAGE =
    "usage: oscspectra-table LIST OUT [options]\n"
    "       oscspectra-table merge OUT SHARD...\n"
    "       oscspectra-table --help | --version\n";

// Nothing ties this text to the code: a new option also needs an entry in parse's known list and a
// branch there, and the exit statuses must agree with what main returns.
const char* const HELP =
    "Response spectra of a whole record set, as one CSV table: the records\n"
    "LIST names (one a line: two files for the horizontal components of a\n"
    "pair, one for a single component; relative names from LIST's folder)\n"
    "read, their rows written to OUT in list order, the records that failed\n"
    "or warned to OUT.errors.csv. Byte for byte the files recordtable writes.\n"
    "\n"
    "Options (a value after the option or after '='):\n"
    "  --periods a,b,...      natural periods in seconds (default: the 111\n"
    "                         NGA-West2 periods, 0.01 s to 20 s)\n"
    "  --damping a,b,...      damping ratios (default 0.05)\n"
    "  --percentiles a,b,...  RotD percentiles of a pair (default 50,100)\n"
    "  --units U              the table's acceleration: g (default), cm/s^2\n"
    "                         or m/s^2\n"
    "  --record-units U       the unit of record files that state none\n"
    "  --workers N            threads computing records (default: every core)\n"
    "  --shard K/N            only records K, K+N, K+2N, ... of the list, into\n"
    "                         a shard file for 'merge'\n"
    "  --                     the end of the options (a name after it may\n"
    "                         begin with -)\n"
    "\n"
    "merge OUT SHARD... joins the N shard files of one run (and their errors\n"
    "files) into OUT: the same bytes as one run over the whole list. It\n"
    "refuses, writing nothing, unless they are every shard of one run once,\n"
    "each whole.\n"
    "\n"
    "An output that would replace the list, a record or a shard is refused\n"
    "before any work; both files are written under temporary names and\n"
    "renamed together at the end. Progress goes to standard error every five\n"
    "seconds or so, the summary to standard output. Ctrl-C or SIGTERM stops\n"
    "the run at once, leaving the previous files.\n"
    "\n"
    "Exit status: 0 done; 1 done, some records failed (see OUT.errors.csv);\n"
    "2 bad usage, a refusal or an I/O error; 128 + the signal's number when\n"
    "stopped by SIGINT (130) or SIGTERM (143).\n";

// Shared by the signal handler and the running engine, which gets its address through output.stop.
// They stand at namespace scope because a signal handler receives nothing but the signal's number.
std::atomic<bool> stopAsked{false};
volatile std::sig_atomic_t stopSignal = 0;

extern "C" void onStopSignal(int signal)
{
    // The number is stored before the flag is raised, so a run that stops because of the flag
    // finds the number already set when main works out the exit status. A handler may do very
    // little safely, hence two plain stores and no printing.
    stopSignal = signal;
    stopAsked.store(true);
}

// SIGINT and SIGTERM ask the run to stop (the sweeps ask between pieces
// of a fraction of a millisecond, so the run ends at once). A second
// signal asks again: a launcher that passes its signal on while Slurm
// signals every process of the job sends two.
void catchStopSignals()
{
#if defined(_WIN32)
    std::signal(SIGINT, onStopSignal);
    std::signal(SIGTERM, onStopSignal);
#else
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = onStopSignal;
    // Without SA_RESETHAND the handler stays installed after the first signal, so a second one
    // does not kill the process by default action; without SA_RESTART a blocked system call is
    // interrupted rather than resumed.
    action.sa_flags = 0;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
#endif
}

// Thrown through badUsage from any depth of parse; main catches it around parse alone, prints the
// text with USAGE and returns 2.
struct UsageError {
    std::string text;
};

[[noreturn]] void badUsage(const std::string& text) { throw UsageError{text}; }

// "a,b,c" as numbers, each in full (std::from_chars: no locale, no
// leading '+', no blanks).
std::vector<double> numberList(const std::string& option, const std::string& text)
{
    std::vector<double> values;
    std::size_t at = 0;
    for (;;) {
        const std::size_t comma = text.find(',', at);
        // For "50,100" the first comma is at 2, giving "50", and the search resumes at 3; no
        // further comma is found, so substr runs to the end and gives "100".
        const std::string item = text.substr(at, comma == std::string::npos ? comma : comma - at);
        double x = 0;
        const auto got = std::from_chars(item.data(), item.data() + item.size(), x);
        // The empty test refuses "", "1,,2" and "1,"; the end pointer refuses trailing text such
        // as "0.05x"; the error code refuses a number too large for a double. Only the form is
        // checked, not whether the value suits the option.
        if (item.empty() || got.ec != std::errc() || got.ptr != item.data() + item.size()) {
            badUsage(option + ": '" + item + "' is not a number (give a,b,... without blanks).");
        }
        values.push_back(x);
        if (comma == std::string::npos) {
            return values;
        }
        at = comma + 1;
    }
}

// A whole number from 1, digits only.
int countOf(const std::string& option, const std::string& text)
{
    int n = 0;
    const auto got = std::from_chars(text.data(), text.data() + text.size(), n);
    // from_chars would accept a minus sign, so the first character must be a digit. "4x" fails on
    // the end pointer, "99999999999" on the error code and "0" on the lower bound, while "007"
    // passes as 7.
    if (text.empty() || text[0] < '0' || text[0] > '9' || got.ec != std::errc() ||
        got.ptr != text.data() + text.size() || n < 1) {
        badUsage(option + ": '" + text + "' is not a whole number from 1.");
    }
    return n;
}

// What parse hands to main. With merge set, options keeps its defaults, since parse refuses every
// option there.
struct Run {
    bool merge = false;
    std::vector<std::string> names;  // LIST OUT, or OUT SHARD...
    TableOptions options;
};

// Takes names and options in any order in one pass; a repeated option replaces its earlier value.
// The word merge counts only as the first argument, so a list of that name can be given as ./merge
// or after "--".
Run parse(int argc, char** argv)
{
    Run run;
    int i = 1;
    if (argc > 1 && std::strcmp(argv[1], "merge") == 0) {
        run.merge = true;
        i = 2;
    }
    bool optionsEnd = false;
    for (; i < argc; ++i) {
        std::string arg = argv[i];
        // Everything after "--" is a name, even a second "--". Before it, a lone "-" is still a
        // name, but "-j" is refused rather than taken for a file.
        if (optionsEnd || arg.size() < 2 || arg.compare(0, 2, "--") != 0) {
            if (!optionsEnd && arg.size() > 1 && arg[0] == '-') {
                badUsage("unknown option '" + arg + "'.");
            }
            run.names.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnd = true;
            continue;
        }
        std::string name = arg, value;
        // Kept apart from value because "--units=" does give a value, an empty one, and must not
        // swallow the next argument.
        bool hasValue = false;
        const std::size_t eq = arg.find('=');
        if (eq != std::string::npos) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
            hasValue = true;
        }
        // Checked before a value is looked for, so a misspelt option is reported as unknown and
        // not as lacking a value. The last branch below takes whatever is left as --shard, so a
        // name added here needs its own branch before that one.
        static const char* const known[] = {"--periods", "--damping",      "--percentiles",
                                            "--units",   "--record-units", "--workers",
                                            "--shard"};
        bool isKnown = false;
        for (const char* k : known) {
            isKnown = isKnown || name == k;
        }
        if (!isKnown) {
            badUsage("unknown option '" + name + "'.");
        }
        if (run.merge) {
            badUsage("merge takes no option (" + name + "): the shards hold the run's.");
        }
        if (!hasValue) {
            if (i + 1 >= argc) {
                badUsage(name + " needs a value.");
            }
            // Steps the loop past the value, which is taken whatever it looks like: "--workers
            // --shard" fails in countOf because "--shard" is no number.
            value = argv[++i];
        }
        TableOptions& o = run.options;
        if (name == "--periods") {
            o.periods = numberList(name, value);
        } else if (name == "--damping") {
            o.zetas = numberList(name, value);
        } else if (name == "--percentiles") {
            o.percentiles = numberList(name, value);
        } else if (name == "--units") {
            o.units = value;
        } else if (name == "--record-units") {
            o.recordUnits = value;
        } else if (name == "--workers") {
            o.workers = countOf(name, value);
        } else {
            // "2/4" gives shard 2 of 4 and "5/4" is refused. In "1/2/3" the second part is "2/3",
            // which countOf refuses. "1/1" still counts as sharded.
            const std::size_t slash = value.find('/');
            if (slash == std::string::npos) {
                badUsage("--shard: '" + value + "' is not K/N.");
            }
            o.shard = countOf(name, value.substr(0, slash));
            o.shards = countOf(name, value.substr(slash + 1));
            if (o.shard > o.shards) {
                badUsage("--shard: " + value + " is not one of 1/N to N/N.");
            }
            o.sharded = true;
        }
    }
    // main indexes names without checking, so these counts are what make its accesses valid.
    if (run.merge ? run.names.size() < 2 : run.names.size() != 2) {
        badUsage(run.merge ? "merge needs OUT and at least one SHARD."
                           : "give the list and the output file, LIST OUT.");
    }
    return run;
}

}  // namespace

int main(int argc, char** argv)
{
    // Runs before parse, which does not know these options, so help is shown even when other
    // arguments are wrong. Stopping at "--" lets a file after it be called -h.
    for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(USAGE, stdout);
            std::fputs("\n", stdout);
            std::fputs(HELP, stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("oscspectra-table %s\n", OSC_VERSION);
            return 0;
        }
    }
    Run run;
    try {
        run = parse(argc, argv);
    } catch (const UsageError& e) {
        std::fprintf(stderr, "%s: %s\n%s", WHO, e.text.c_str(), USAGE);
        return 2;
    }
    // Until here a signal ends the process in the default way; from here on it only raises the
    // flag, and the run has to notice it.
    catchStopSignals();
    TableOutput output;
    // Messages go to standard error, so that standard output carries the summary line alone and
    // can be captured.
    output.message = [](const std::string& line) {
        std::fprintf(stderr, "%s\n", line.c_str());
        std::fflush(stderr);
    };
    output.stop = &stopAsked;
    try {
        TableSummary summary;
        if (run.merge) {
            const std::vector<std::string> shards(run.names.begin() + 1, run.names.end());
            summary = mergeShards(WHO, run.names[0], shards, output);
        } else {
            summary = writeTable(WHO, run.names[0], run.names[1], run.options, output);
        }
        std::printf("%s\n", summary.line.c_str());
        return summary.failed > 0 ? 1 : 0;
    } catch (const RecordError& e) {
        std::fprintf(stderr, "%s\n", e.text().c_str());
        // stopSignal is zero unless a signal came: SIGINT gives 128 + 2 = 130, SIGTERM 128 + 15 =
        // 143. A signal too late to make the run throw leaves the status at 0 or 1.
        return stopSignal ? 128 + stopSignal : 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", WHO, e.what());
        return 2;
    }
}
