// Checks of the host's arrays, shared by the gateways.
#pragma once

#include "host_api.h"

// The message every gateway raises for a step, damping ratio or period that
// is not a real double scalar.
extern const char* const NOT_A_SCALAR;

// True for a double array that is not complex and holds exactly one element.
// The tests run in that order and stop at the first that fails.
bool isRealScalar(const mxArray* a);

// The length of a list input (a record, damping ratios, periods): its number
// of columns, so a row vector gives all its values and a column vector one.
// Raises the host's error, and does not return, unless the array is a full,
// real double array whose stored values cover its columns and whose column
// count fits a signed 32-bit int. position is the 0-based argument index (1 to 3).
int checkedListLength(const mxArray* a, int position);

// The length of a vector input of rotdpeaks, a row or a column alike: its
// rows times its columns. Raises the host's error, and does not return,
// unless the array is a full, real double array with at most one row or at
// most one column (an empty one of any shape has length 0) whose length fits
// a signed 32-bit int. position is the 0-based argument index (1 to 5).
int checkedVectorLength(const mxArray* a, int position);
