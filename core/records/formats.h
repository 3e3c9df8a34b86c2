// What a reader gives: the file's acceleration channels and what its header
// says of them; and the readers of each format family, with the helpers
// they share for header text.
#pragma once

#include <limits>
#include <regex>
#include <string>
#include <vector>

#include "record_text.h"

struct Channel {
    std::string label;
    std::vector<double> p;
    double dt = 0;
    int line = 0;                                           // where its data start (for messages)
    double len = std::numeric_limits<double>::quiet_NaN();  // the header's record length
    std::string lenText;
    double peak = std::numeric_limits<double>::quiet_NaN();  // the header's stated peak
    std::string peakText;
    double peakTime = std::numeric_limits<double>::quiet_NaN();
    std::string peakTimeText;
    std::string start;  // yyyy-mm-ddTHH:MM:SS.FFFZ or ""
    std::vector<std::string> header;
};

struct RecordSet {
    std::string format;  // the short name (info.format)
    std::string units;
    std::string station;
    std::vector<Channel> chans;
};

// The readers, one per format family (registry.cpp lists them).
RecordSet readKnet(const RecordText& rec);
RecordSet readCosmos(const RecordText& rec);
RecordSet readSmc(const RecordText& rec);
RecordSet readCsmip(const RecordText& rec);
RecordSet readKeyed(const RecordText& rec);  // ESM and ITACA (DYNA 1.0 and 1.2, ITACA 1.1)
RecordSet readGeonet(const RecordText& rec);
RecordSet readCwa(const RecordText& rec);
RecordSet readPeer(const RecordText& rec);
// Text in columns: a time and a sample a line, or samples alone with the
// step given (step > 0).
RecordSet readColumns(const RecordText& rec, double step);

// The line of a PEER header that gives NPTS and DT (1-based), 0 if none.
int peerLine(const std::vector<std::string>& head);

// --- header text ------------------------------------------------------------

// A regular expression of the header texts (ECMAScript syntax, which has
// neither look-behind nor named groups).
std::regex pattern(const char* re, bool icase = false);
// The first match of re in s: its groups (1..), "" for one that took no part.
bool find(const std::string& s, const std::regex& re, std::vector<std::string>& groups);
bool matches(const std::string& s, const std::regex& re);
// The first group of the first match, "" if none.
std::string token(const std::string& s, const std::regex& re);
// A number from a header text: the first group of re where it is a strict
// number (text gets its printed text), else NaN and "".
double headerNumber(const std::string& s, const std::regex& re, std::string* text = nullptr);
// The number pattern as text, for building expressions.
extern const char* const NUMBER;
// The header's peak (and time of the peak) into c, where given.
void withPeak(Channel& c, const std::string& peakText, const std::string& timeText = std::string());

// A unit as header texts write it, in readrecord's names: "g", "cm/s^2",
// "mm/s^2", "m/s^2", "counts", or "" where it is none of these.
std::string unitName(const std::string& s);

// The one unit of acceleration that lines state in free text ("units of
// g", "Units: cm/s^2", "in gal", "(g)", "[cm/s/s]", a column title
// "acc (cm/s/s)"), in readrecord's names; "" where they state none, or more
// than one.
std::string statedUnit(const std::vector<std::string>& lines);

// yyyy-mm-ddTHH:MM:SS.FFFZ of a local time offsetHours east of UTC; "" when
// any part is NaN. Years below 100 are 1950-2049.
std::string isoTime(double y, double mo, double d, double h, double mi, double sec,
                    double offsetHours);

// The samples of time-value pairs, evenly sampled: their step, or an error
// naming the line (lines[k] of pair k) where they are not.
double evenly(const RecordText& rec, const std::vector<double>& t, const std::vector<int>& lines);

// The count a header's sampling rate (Hz) and record length (s, printed
// lenText) call for: refused, at line, where the n samples the data hold
// differ from rate * length by more than half a sample. A NaN length is
// no statement.
void checkCountForLength(const RecordText& rec, int line, double rate, double len,
                         const std::string& lenText, long long n);

std::vector<std::string> split(const std::string& s, char at);
