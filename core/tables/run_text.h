// The words of a record-set run's progress lines and summaries.
#pragma once

#include <string>

// seconds, rounded, as H:MM:SS.
std::string clockText(double seconds);

// "1 record", "3 records": count and the noun, plural unless the count is 1.
std::string counted(long long count, const char* noun);

// "1 record" of a count, the noun agreeing with total: "2 of 3 records",
// "1 of 1 record".
std::string countedOf(long long count, long long total, const char* noun);
