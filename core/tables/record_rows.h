// One record of a list: the list's lines read into records, and a record's
// rows of the table (or the message of why it has none), computed without
// a host and safe to call from several threads at once.
#pragma once

#include <string>
#include <vector>

#include "measures/ground_motion_measures.h"
#include "record_table.h"
#include "stop_check.h"

// A record as the list gives it: its line, the names as written, the files
// they name (relative ones taken from the list's folder) and what is wrong
// with the line ("" if nothing).
struct ListedRecord {
    int line = 0;
    std::vector<std::string> names;
    std::vector<std::string> files;
    std::string problem;
};

struct RecordList {
    std::string bytes;  // the list's bytes, which identify the run to the merge
    std::vector<ListedRecord> records;
};

// Reads listfile as recordtable reads it; raises "WHO: cannot open the list
// NAME." and the NUL-byte refusal.
RecordList readRecordList(const char* who, const std::string& listfile);

// The header row of the table (no line end): record, component1,
// component2, station1, channel1, start1, station2, channel2, start2, dt,
// npts, damping, measure, units, PGA, PGV, PGD, CAV, AI, D5_75, D5_95, then
// a column per period (T0.010S, ...). options are checked.
std::string tableHeader(const TableOptions& options);

// One record's outcome: prefix is its first fields (record and the two
// names, as CSV writes them) for the errors file; rows its rows of the
// table, each ending with a line feed ("" when it failed); message why it
// failed ("" when it did not); warnings the readers' warnings for it that
// are not silenced, in order, each on one line.
// stopped: the stop check answered true during the work, which was left
// unfinished (no rows, no message).
struct RecordRows {
    std::string prefix;
    std::string rows;
    std::string message;
    std::vector<std::string> warnings;
    bool stopped = false;
};

// The working space of computeRecord, which a thread may keep from one
// record to the next so that no record allocates it anew (the RotD
// scratch alone is ROTD_SCRATCH doubles). Never shared between threads.
struct RecordScratch {
    std::vector<double> rotd;
    std::vector<double> table;
    std::vector<GroundMotionMeasures> measures;
};

// Reads the record's files with the core's readers and computes its rows;
// never raises (every failure is the message). options are checked.
// scratch: the calling thread's own working space (nullptr: the call's
// own); stop: asked by the spectra's sweeps as they go (stop_check.h).
// Holds no state between calls: threads may call it at once, each with
// its own scratch (or none).
RecordRows computeRecord(const ListedRecord& record, const TableOptions& options,
                         RecordScratch* scratch = nullptr, StopCheck stop = nullptr);

// A number as the table writes it: the shortest text that reads back as x
// (std::to_chars), -0 as 0, NaN as NaN.
std::string tableNumber(double x);

// The most characters tableNumber writes ("-2.2250738585072014e-308").
constexpr int TABLE_NUMBER_MOST = 24;

// tableNumber(x) into text (room for TABLE_NUMBER_MOST characters, no NUL
// written); returns one past its last character.
char* tableNumberInto(double x, char* text);

// A field as CSV writes it: quoted, its quotes doubled, when it holds a
// comma, a quote or a line break, or starts or ends with a blank.
std::string csvField(const std::string& text);
