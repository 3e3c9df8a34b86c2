// The stand-in host's MEX library: the error call that unwinds a plug-in call,
// the call bracket that catches it, and loading a plug-in by file name.
#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#define STANDIN_BUILDING_MEX
#include "standin_host.h"

#include <cstdarg>
#include <vector>

#if !defined(OSC_OWN_HOST_DECLARATIONS)
#include <octave/quit.h>
#endif

namespace {

// The one call in progress: where mexErrMsgTxt jumps back to, and what it raised.
std::jmp_buf callJump;
bool inCall = false;
std::string raisedMessage;
bool raisedWithOutputs = false;
bool raisedInterrupt = false;

struct Warning {
    std::string id;
    std::string message;
};
std::vector<Warning> warnings;

// What the plug-in printed since standinClearWarnings().
std::string printed;

void copyText(const std::string& text, char* out, int size)
{
    if (out && size > 0) {
        const std::size_t n = std::min(text.size(), static_cast<std::size_t>(size - 1));
        std::memcpy(out, text.data(), n);
        out[n] = '\0';
    }
}

}  // namespace

extern "C" {

void mexErrMsgTxt(const char* message)
{
    if (!inCall) {
        std::fprintf(stderr, "stand-in host: mexErrMsgTxt outside a plug-in call: %s\n",
                     message ? message : "(null)");
        std::fflush(stderr);
        std::abort();
    }
    raisedMessage = message ? message : "";
    raisedInterrupt = false;
    // The host ends the call here: back into standinCall, past every frame of
    // the plug-in (which holds no object with a destructor when it raises).
    std::longjmp(callJump, 1);
}

void mexErrMsgIdAndTxt(const char* id, const char* format, ...)
{
    (void)id;
    char text[4096];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (!inCall) {
        std::fprintf(stderr, "stand-in host: mexErrMsgIdAndTxt outside a plug-in call: %s\n", text);
        std::fflush(stderr);
        std::abort();
    }
    raisedMessage = text;
    raisedInterrupt = false;
    std::longjmp(callJump, 1);
}

bool standinCall(MexFunction f, int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[],
                 char* message, int messageSize)
{
    const int slots = nlhs > 1 ? nlhs : 1;
    for (int i = 0; i < slots; ++i) {
        plhs[i] = nullptr;
    }
    standinBeginCall();
    inCall = true;
    raisedWithOutputs = false;
    raisedInterrupt = false;
    // Only state outside this frame changes between setjmp and longjmp.
    if (setjmp(callJump) == 0) {
        f(nlhs, plhs, nrhs, prhs);
        inCall = false;
        standinEndCall(plhs, slots);
        return false;
    }
    inCall = false;
    raisedWithOutputs = false;
    for (int i = 0; i < slots; ++i) {
        raisedWithOutputs = raisedWithOutputs || plhs[i] != nullptr;
        plhs[i] = nullptr;
    }
    standinEndCall(nullptr, 0);
    copyText(raisedMessage, message, messageSize);
    return true;
}

MexFunction standinLoad(const char* path, char* why, int whySize)
{
#if defined(_WIN32)
    HMODULE module = LoadLibraryA(path);
    if (!module) {
        copyText("LoadLibrary failed, error " + std::to_string(GetLastError()), why, whySize);
        return nullptr;
    }
    FARPROC entry = GetProcAddress(module, "mexFunction");
    if (!entry) {
        copyText("no export named mexFunction", why, whySize);
        return nullptr;
    }
    return reinterpret_cast<MexFunction>(reinterpret_cast<void (*)()>(entry));
#else
    void* module = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        const char* e = dlerror();
        copyText(e ? e : "dlopen failed", why, whySize);
        return nullptr;
    }
    void* entry = dlsym(module, "mexFunction");
    if (!entry) {
        copyText("no symbol named mexFunction", why, whySize);
        return nullptr;
    }
    return reinterpret_cast<MexFunction>(entry);
#endif
}

bool standinRaisedWithOutputs(void) { return raisedWithOutputs; }

void mexWarnMsgIdAndTxt(const char* id, const char* format, ...)
{
    char text[4096];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    warnings.push_back(Warning{id ? id : "", text});
}

int mexPrintf(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    const int n = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    if (n > 0) {
        std::vector<char> text(static_cast<std::size_t>(n) + 1);
        std::vsnprintf(text.data(), text.size(), format, again);
        printed.append(text.data(), static_cast<std::size_t>(n));
    }
    va_end(again);
    return n;
}

// The host functions a plug-in may call: warning ('query', ID), answered as
// for a warning that is on (the stand-in has no warning states). Any other
// call raises, as a missing function does in the host.
int mexCallMATLAB(int nlhs, mxArray* plhs[], int nrhs, mxArray* prhs[], const char* name)
{
    char word[16] = "";
    char id[256] = "";
    const bool query = name != nullptr && std::strcmp(name, "warning") == 0 && nrhs == 2 &&
                       nlhs <= 1 && mxIsChar(prhs[0]) && mxIsChar(prhs[1]) &&
                       mxGetString(prhs[0], word, sizeof word) == 0 &&
                       std::strcmp(word, "query") == 0 && mxGetString(prhs[1], id, sizeof id) == 0;
    if (!query) {
        mexErrMsgTxt("stand-in host: mexCallMATLAB answers only warning ('query', ID)");
    }
    if (nlhs == 1) {
        const char* fields[] = {"identifier", "state"};
        plhs[0] = mxCreateStructMatrix(1, 1, 2, fields);
        mxSetField(plhs[0], 0, "identifier", mxCreateString(id));
        mxSetField(plhs[0], 0, "state", mxCreateString("on"));
    }
    return 0;
}

const char* standinPrinted(void) { return printed.c_str(); }

void standinClearWarnings(void)
{
    warnings.clear();
    printed.clear();
}

int standinWarningCount(void) { return static_cast<int>(warnings.size()); }

void standinWarning(int k, char* id, int idSize, char* message, int messageSize)
{
    const Warning& w = warnings.at(static_cast<std::size_t>(k));
    copyText(w.id, id, idSize);
    copyText(w.message, message, messageSize);
}

#if !defined(OSC_OWN_HOST_DECLARATIONS)
bool standinRaisedInterrupt(void) { return raisedInterrupt; }
#endif

}  // extern "C"

#if !defined(OSC_OWN_HOST_DECLARATIONS)
// Octave's, with C++ linkage as its header declares it: handles the caught
// signal; an interrupt ends the call (Octave throws its interrupt exception;
// here the call unwinds as for an error).
void octave_handle_signal(void)
{
    if (standinTakeSignal()) {
        if (!inCall) {
            std::fprintf(stderr, "stand-in host: an interrupt outside a plug-in call\n");
            std::abort();
        }
        raisedMessage.clear();
        raisedInterrupt = true;
        std::longjmp(callJump, 1);
    }
}
#endif
