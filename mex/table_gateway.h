// What the record-set gateways (recordtable, recordtable_merge) share: the
// text inputs, the engine's messages on standard error, the host's
// interrupt as the engine's stop, and the refusal raised once every object
// of the work is gone.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "host_api.h"
#include "tables/record_table.h"

#if !defined(OSC_OWN_HOST_DECLARATIONS)
#include <octave/quit.h>

#include <thread>
#endif

namespace table_gateway {

// A char row's text (a char array's characters, column by column); false
// for anything else.
inline bool charText(const mxArray* a, std::string& text)
{
    if (!mxIsChar(a) || (mxGetM(a) > 1 && mxGetN(a) > 0)) {
        return false;
    }
    const std::size_t count =
        static_cast<std::size_t>(mxGetM(a)) * static_cast<std::size_t>(mxGetN(a));
    std::vector<char> buffer(count + 1, '\0');
    mxGetString(a, buffer.data(), static_cast<mwSize>(buffer.size()));
    text.assign(buffer.data(), count);
    return true;
}

// A line of the engine for standard error, where the interpreted functions
// wrote theirs.
inline void toStandardError(const std::string& line)
{
    std::fputs(line.c_str(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

// The refusal of a call, kept until every object of the work is gone.
struct Refusal {
    bool pending = false;
    char id[64] = "";
    char text[4096] = "";

    void keep(const RecordError& e)
    {
        pending = true;
        copy(id, sizeof id, e.id);
        copy(text, sizeof text, e.text());
    }
    void keep(const char* who, const char* what)
    {
        pending = true;
        copy(id, sizeof id, "");
        copy(text, sizeof text, std::string(who) + ": " + what);
    }
    static void copy(char* out, std::size_t size, const std::string& s)
    {
        const std::size_t n = s.size() < size - 1 ? s.size() : size - 1;
        std::memcpy(out, s.data(), n);
        out[n] = '\0';
    }
};

// Raises the refusal as the host's error. Octave puts the function's name
// in front of a plug-in's message: there it goes without its own.
inline void raise(const char* who, const Refusal& r)
{
    const char* text = r.text;
#if !defined(OSC_OWN_HOST_DECLARATIONS)
    const std::size_t n = std::strlen(who);
    if (std::strncmp(text, who, n) == 0 && text[n] == ':' && text[n + 1] == ' ') {
        text += n + 2;
    }
#else
    (void)who;
#endif
    if (r.id[0] != '\0') {
        mexErrMsgIdAndTxt(r.id, "%s", text);
    }
    mexErrMsgTxt(text);
}

// The host's interrupt (Ctrl-C) as the engine's stop flag, for the length
// of one run: a watcher asks the host's signal state every 20 ms. In the
// builds of our own host declarations there is no interrupt to watch.
class InterruptWatch {
public:
    InterruptWatch()
    {
#if !defined(OSC_OWN_HOST_DECLARATIONS)
        watcher_ = std::thread([this] {
            while (!done_.load()) {
                if (octave_signal_caught != 0) {
                    stop_.store(true);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        });
#endif
    }
    ~InterruptWatch() { finish(); }
    InterruptWatch(const InterruptWatch&) = delete;
    InterruptWatch& operator=(const InterruptWatch&) = delete;

    const std::atomic<bool>* flag() const { return &stop_; }
    bool stopped() const { return stop_.load(); }
    void finish()
    {
        done_.store(true);
#if !defined(OSC_OWN_HOST_DECLARATIONS)
        if (watcher_.joinable()) {
            watcher_.join();
        }
#endif
    }

private:
    std::atomic<bool> stop_{false};
    std::atomic<bool> done_{false};
#if !defined(OSC_OWN_HOST_DECLARATIONS)
    std::thread watcher_;
#endif
};

// Hands a caught signal to the host: an interrupt unwinds the call there;
// any other (a child process's end, after system ()) is handled and the
// call goes on.
inline void handOverInterrupt()
{
#if !defined(OSC_OWN_HOST_DECLARATIONS)
    if (octave_signal_caught != 0) {
        octave_quit();
    }
#endif
}

// A refusal of the arguments, raised as the engine raises its own.
[[noreturn]] inline void refuseArguments(const char* who, const char* what)
{
    failWhole("", std::string(who) + ": " + what);
}

// One call of a record-set gateway: work checks and converts the inputs
// and runs the engine, raising RecordError to refuse; its summary line is
// printed and its failed count answered. A refusal or the host's interrupt
// is raised once every object of the work is gone.
typedef TableSummary (*TableWork)(int nrhs, const mxArray* prhs[], const TableOutput& output);

inline void serve(const char* who, int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[],
                  TableWork work)
{
    if (nlhs > 1) {
        mexErrMsgTxt("function called with too many outputs");
    }
    static Refusal refusal;
    double failed = 0;
    // The watch stops the work at any signal the host caught, since only
    // the host's thread may tell an interrupt from another signal. A run
    // stopped so leaves the previous files; when the host then finds no
    // interrupt (a child's end, which Octave also catches), it runs again,
    // as the other gateways' calls do.
    bool again = false;
    do {
        refusal.pending = false;
        bool signalled = false;
        {
            InterruptWatch watch;
            try {
                TableOutput output;
                output.message = toStandardError;
                output.stop = watch.flag();
                const TableSummary s = work(nrhs, prhs, output);
                watch.finish();
                mexPrintf("%s\n", s.line.c_str());
                failed = s.failed;
            } catch (const RecordError& e) {
                refusal.keep(e);
                signalled =
                    watch.stopped() && std::strcmp(e.id.c_str(), "recordtable:stopped") == 0;
            } catch (const std::bad_alloc&) {
                refusal.keep(who, "out of memory.");
            }
        }
        handOverInterrupt();
        again = signalled;
    } while (again);
    if (refusal.pending) {
        raise(who, refusal);
    }
    plhs[0] = mxCreateDoubleMatrix(1, 1, mxREAL);
    *mxGetPr(plhs[0]) = failed;
}

}  // namespace table_gateway
