// The record-set engine without a host: a list of record files in, one CSV
// table of their measures and spectra out (and its errors file), computed
// on threads and written in list order; the merge of a sharded run's
// files. recordtable, recordtable_merge and oscspectra-table are thin over
// it. Refusals are RecordError (records/record_error.h), whose text() is
// the complete message ("recordtable: ..."), raised before any output is
// written; a failed record is a row of the errors file, not a refusal.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "records/record_error.h"

// The options of a run, as recordtable names them.
struct TableOptions {
    std::vector<double> periods;                      // empty: the 111 NGA-West2 periods
    std::vector<double> zetas = {0.05};               // "Damping"
    std::vector<double> percentiles = {50.0, 100.0};  // "Percentiles"
    std::string units = "g";  // "Units": the table's acceleration, "g", "cm/s^2" or "m/s^2"
    std::string recordUnits;  // "RecordUnits": the unit of files that state none ("" none)
    int workers = 0;          // "Workers": threads computing records; 0 all cores
    int shard = 1;            // "Shard" [shard shards]
    int shards = 1;
    bool sharded = false;  // "Shard" was given (a shard line is written, even for [1 1])
    // Reader warnings (RecordWarning::id) the host has turned off: neither
    // reported nor written to the errors file.
    std::vector<std::string> silenced;
};

// Checks options as recordtable does and completes them (the default
// periods, -0 taken as 0); who begins each message ("recordtable",
// "oscspectra-table"). Raises "WHO: Periods must be a vector of positive,
// finite periods." and the like, and "WHO: Periods repeat a period." where
// two periods have one column name.
void checkTableOptions(const char* who, TableOptions* options);

// What a run reports as it goes and at its end; every call comes from the
// thread that called writeTable or mergeShards.
struct TableOutput {
    std::function<void(const std::string&)> message;  // a line for standard error (no line end)
    const std::atomic<bool>* stop = nullptr;          // set (e.g. by Ctrl-C): stop within a second
};

// The counts of a finished run, and its one-line summary.
struct TableSummary {
    int records = 0;   // the list's records
    int computed = 0;  // the records this run (or shard) took
    int written = 0;   // of those, with rows in the table
    int failed = 0;    // with a message in the errors file
    int warned = 0;    // with a warning there
    int workers = 1;   // the most that computed at once
    double seconds = 0;
    std::string
        line;  // "recordtable: 3 records, 2 written to t.csv, 1 failed (listed in ...), 0:00:01."
};

// Writes outfile and outfile + ".errors.csv" for the records of listfile
// (the shard's only, when sharded) as recordtable does; both files are
// written under temporary names and renamed together at the end, so that a
// refusal, a stop or a crash leaves the previous files. A stop raises
// "WHO: stopped; OUT was left as it was." after removing the temporary files.
TableSummary writeTable(const char* who, const std::string& listfile, const std::string& outfile,
                        const TableOptions& options, const TableOutput& output);

// Joins the shard files of one run into outfile (and the errors files into
// outfile + ".errors.csv") as recordtable_merge does, refusing before any
// writing unless they are every shard of one run once, each whole.
TableSummary mergeShards(const char* who, const std::string& outfile,
                         const std::vector<std::string>& shards, const TableOutput& output);
