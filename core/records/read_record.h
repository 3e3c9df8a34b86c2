// readrecord's work without a host: a record file in, its samples, step,
// what was read and the warnings out; a refusal as RecordError.
#pragma once

#include <string>
#include <vector>

#include "record_error.h"

struct RecordOptions {
    double step = 0;           // > 0: given (text of one sample a line)
    int channelIndex = 0;      // > 0: the channel by its position
    std::string channelLabel;  // non-empty: the channel by its label (any case)
    std::string units;         // "" (the file's), "g", "cm/s^2", "mm/s^2" or "m/s^2"
    // The unit taken for a file that states none ("" none: such a file is
    // refused where units asks for a conversion); the names of units.
    std::string unstatedUnits;
};

struct RecordInfo {
    std::string format;
    std::string units;
    double npts = 0;
    double dt = 0;
    double channel = 0;
    std::string component;
    std::string station;
    std::string start;
    std::vector<std::string> channels;
    std::vector<double> horizontal;
    double peak = 0;
    std::vector<std::string> header;
};

struct RecordRead {
    std::vector<double> p;
    double dt = 0;
    RecordInfo info;
    std::vector<RecordWarning> warnings;  // in the order they arose
};

// Reads file. On a refusal the warnings that arose before it are in
// *warnings (when given).
RecordRead readRecord(const std::string& file, const RecordOptions& options,
                      std::vector<RecordWarning>* warnings = nullptr);

// The same on a file's text already read (loadRecordText, recordTextFromBytes).
struct RecordText;
RecordRead readRecordText(RecordText rec, const RecordOptions& options,
                          std::vector<RecordWarning>* warnings = nullptr);

// The option checks of the gateway: the texts of the host's errors.
extern const char* const RECORD_FIRST_ARGUMENT;
extern const char* const RECORD_STEP;
extern const char* const RECORD_PAIRS;
extern const char* const RECORD_OPTION_NAME;
extern const char* const RECORD_CHANNEL;
extern const char* const RECORD_UNITS;
// The refusal's message (RecordError::message) where units asks for a
// conversion of a file that states no unit and unstatedUnits gives none.
extern const char* const RECORD_NO_UNIT;
// "readrecord: unknown option 'NAME'; the options are 'Channel' and 'Units'."
std::string recordUnknownOption(const std::string& name);
// The unit name an option's text stands for ("gal" is "cm/s^2"), "" if none.
std::string recordUnitOption(const std::string& text);
// Blanks trimmed from both ends, as the host's strtrim.
std::string recordTrim(const std::string& text);
