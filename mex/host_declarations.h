// Our declarations of the calls the gateways make into the MATLAB host's
// array library (libmx) and MEX library (libmex), for builds without the
// host's own headers: the 32-bit Windows deliverables and the stand-in host
// the tests use. The types are those of the 32-bit host generation the
// deliverables target: element counts are int, an array is an opaque
// handle, and an array's complexity is the flag mxREAL or mxCOMPLEX.
#pragma once

extern "C" {

// The host's array object, only ever handled through a pointer.
typedef struct mxArray_tag mxArray;

typedef enum { mxREAL = 0, mxCOMPLEX = 1 } mxComplexity;

// An array's dimensions and element counts, and an element's index, int in
// this host generation.
typedef int mwSize;
typedef int mwIndex;

// The class of a numeric array to create; only double is ever asked for.
typedef enum { mxDOUBLE_CLASS = 6 } mxClassID;

// The array tests answer through the low byte of the return register only,
// which reads the same whether the host returns a one-byte or a full-width
// truth value.
bool mxIsDouble(const mxArray* a);   // of class double (full or sparse)
bool mxIsComplex(const mxArray* a);  // has an imaginary part
bool mxIsSparse(const mxArray* a);   // stores only its nonzeros

int mxGetM(const mxArray* a);  // number of rows
int mxGetN(const mxArray* a);  // number of columns (all dimensions past the first)

double mxGetScalar(const mxArray* a);  // the first element, as a double
double* mxGetPr(const mxArray* a);     // the first stored real value

// A new rows-by-columns double matrix of zeros, owned by the host once it is
// placed in an output slot.
mxArray* mxCreateDoubleMatrix(int rows, int columns, mxComplexity flag);

// A new array of zeros of the given class with ndim dimensions dims[0..ndim-1]
// (trailing dimensions of 1 beyond the second are dropped), owned by the host
// once it is placed in an output slot.
mxArray* mxCreateNumericArray(mwSize ndim, const mwSize* dims, mxClassID classid,
                              mxComplexity flag);

// A new rows-by-columns struct array with the nfields fields named
// fieldnames[0..nfields-1], every field of every element empty, owned by the
// host once it is placed in an output slot.
mxArray* mxCreateStructMatrix(mwSize rows, mwSize columns, int nfields, const char** fieldnames);

// Puts value into the field named fieldname of element index (from 0) of the
// struct array a, which then owns it; the field must exist.
void mxSetField(mxArray* a, mwIndex index, const char* fieldname, mxArray* value);

// The class tests of the inputs readrecord takes.
bool mxIsChar(const mxArray* a);     // a char array
bool mxIsNumeric(const mxArray* a);  // double, single or an integer class

// Copies a char array's characters (column by column, one byte each) into
// buffer[0..length-1] with a terminating NUL; nonzero when they do not fit.
int mxGetString(const mxArray* a, char* buffer, mwSize length);

// A new 1-by-strlen(text) char array (0-by-0 for ""), owned by the host once
// placed in an output slot or in a struct or cell.
mxArray* mxCreateString(const char* text);

// A new rows-by-columns cell array, every cell empty until set.
mxArray* mxCreateCellMatrix(mwSize rows, mwSize columns);

// Sets cell index (0-based, column order) to value, which the cell then owns.
void mxSetCell(mxArray* a, mwIndex index, mxArray* value);

// The record-set gateways' inputs and the host's answers they read.
bool mxIsCell(const mxArray* a);  // a cell array
// Cell index (0-based, column order) of a, or null while it is empty.
mxArray* mxGetCell(const mxArray* a, mwIndex index);
// The value of the field named fieldname of element index (from 0) of the
// struct array a; null when the field is empty or does not exist.
mxArray* mxGetField(const mxArray* a, mwIndex index, const char* fieldname);

// Raises the host's error with identifier id and the printf-formatted
// message. Does not return.
void mexErrMsgIdAndTxt(const char* id, const char* format, ...);

// Shows the host's warning with identifier id and the printf-formatted
// message; the user can turn it off, or make it an error (then the host
// raises it and the call ends here).
void mexWarnMsgIdAndTxt(const char* id, const char* format, ...);

// Prints the printf-formatted text in the host's command window (standard
// output); returns the count of characters printed.
int mexPrintf(const char* format, ...);

// Calls the host's function name with the inputs prhs[0..nrhs-1] and nlhs
// outputs into plhs[0..nlhs-1], which the host frees when the plug-in's call
// ends; 0 when it succeeded. An error in the function raises it, ending the
// plug-in's call.
int mexCallMATLAB(int nlhs, mxArray* plhs[], int nrhs, mxArray* prhs[], const char* name);

// Raises message as the host's error. Does not return: the host unwinds the
// call to mexFunction.
void mexErrMsgTxt(const char* message);

// The entry point every plug-in exports: nlhs outputs are requested into
// plhs[0..nlhs-1] (the host always provides plhs[0]); prhs[0..nrhs-1] are the
// inputs, read only.
void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]);

}  // extern "C"
