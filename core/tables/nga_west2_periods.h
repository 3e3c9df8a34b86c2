// The 111 periods of PEER's NGA-West2 response-spectrum tables, in seconds,
// 0.01 s to 20 s: the one definition of the list, which the record tables
// take by default and ngaperiods gives.
#pragma once

// The periods in increasing order; *count (when given) is set to 111.
const double* ngaWest2Periods(int* count);
