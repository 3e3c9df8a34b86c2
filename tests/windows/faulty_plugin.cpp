// A Windows plug-in file with faults the file check must report, for the
// check's own test: a second export, an import from a DLL that is not on the
// list, a host call that is not on our lists and one imported by ordinal
// (faulty_libmx.def); its resources (faulty_plugin.rc) add a version block
// and change a string.
#include <windows.h>

extern "C" {

double* mxGetPr(const void* a);
int* mxGetIr(const void* a);
int* mxGetJc(const void* a);

__declspec(dllexport) void mexFunction(int nlhs, void* plhs[], int nrhs, const void* prhs[])
{
    (void)nlhs;
    (void)plhs;
    if (nrhs > 0 && mxGetPr(prhs[0]) != nullptr && mxGetIr(prhs[0]) != nullptr &&
        mxGetJc(prhs[0]) != nullptr) {
        MessageBeep(0);
    }
}

__declspec(dllexport) int faultyExtra(void) { return 1; }

}  // extern "C"
