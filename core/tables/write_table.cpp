// writeTable (record_table.h): a list's records computed on worker threads,
// their rows written in list order by the calling thread, the table and its
// errors file committed together at the end.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <exception>
#include <string>
#include <utility>
#include <vector>

// libstdc++ without gthreads (mingw-w64's win32 thread model before GCC 13)
// has no std::thread: that build computes on the calling thread alone.
#if defined(__GLIBCXX__) && !defined(_GLIBCXX_HAS_GTHREADS)
#define OSC_TABLE_THREADS 0
#else
#define OSC_TABLE_THREADS 1
#include <condition_variable>
#include <mutex>
#include <thread>
#endif

#include "output_files.h"
#include "record_rows.h"
#include "record_table.h"
#include "run_text.h"
#include "sha256.h"

namespace {

using Clock = std::chrono::steady_clock;

// What computeRecord's sweeps ask as they go (a StopCheck takes no
// argument, so each thread keeps its run's flags): the caller's stop, and
// the run's own, which the calling thread sets when it leaves early (a
// stop, a write that failed), so that a record half done is abandoned.
thread_local const std::atomic<bool>* callerStop = nullptr;
thread_local const std::atomic<bool>* runStop = nullptr;

bool stopAsked()
{
    return (callerStop && callerStop->load(std::memory_order_relaxed)) ||
           (runStop && runStop->load(std::memory_order_relaxed));
}

// The stop flags of this thread for the scope, the previous ones restored.
struct StopFlags {
    const std::atomic<bool>* caller;
    const std::atomic<bool>* run;
    StopFlags(const std::atomic<bool>* c, const std::atomic<bool>* r)
        : caller(callerStop), run(runStop)
    {
        callerStop = c;
        runStop = r;
    }
    ~StopFlags()
    {
        callerStop = caller;
        runStop = run;
    }
    StopFlags(const StopFlags&) = delete;
    StopFlags& operator=(const StopFlags&) = delete;
};

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Records computed ahead of the one the calling thread writes next, per
// worker: enough to keep every worker busy while rows of unequal records are
// put back in order, few enough that memory stays a handful of records.
constexpr std::size_t AHEAD_PER_WORKER = 4;

// How often the calling thread looks at the stop flag and the clock while
// the workers compute (at least every 0.2 s, as TableOutput asks).
constexpr std::chrono::milliseconds WAKE_EVERY(100);

// Computes records[0..n) (each alone, by computeRecord) on `threads` workers,
// or on the calling thread where there are none, and hands each one's rows
// to write on the calling thread in list order. carryOn is called on the
// calling thread between records and at least every WAKE_EVERY; once it
// answers false (or stop is set) the workers take no more records, the
// ones they hold are abandoned where their sweeps next ask, and the call
// returns false.
template <class Write, class CarryOn>
bool computeInOrder(const std::vector<const ListedRecord*>& records, const TableOptions& options,
                    int threads, const std::atomic<bool>* stop, Write write, CarryOn carryOn)
{
    const std::size_t n = records.size();
    std::atomic<bool> leaving{false};
#if OSC_TABLE_THREADS
    if (threads > 0) {
        struct Slot {
            RecordRows rows;
            std::exception_ptr error;
            bool ready = false;
        };
        const std::size_t ahead = AHEAD_PER_WORKER * static_cast<std::size_t>(threads);
        std::vector<Slot> slots(ahead);
        std::mutex lock;
        std::condition_variable filled, freed;
        std::size_t next = 0, written = 0;
        bool stopping = false;
        auto work = [&]() {
            const StopFlags flags(stop, &leaving);
            RecordScratch scratch;
            std::unique_lock<std::mutex> held(lock);
            for (;;) {
                freed.wait(held, [&] { return stopping || next >= n || next < written + ahead; });
                if (stopping || next >= n) {
                    return;
                }
                const std::size_t i = next++;
                held.unlock();
                Slot got;
                try {
                    got.rows = computeRecord(*records[i], options, &scratch, stopAsked);
                } catch (...) {
                    got.error = std::current_exception();
                }
                held.lock();
                slots[i % ahead] = std::move(got);
                slots[i % ahead].ready = true;
                if (i == written) {
                    filled.notify_one();
                }
            }
        };
        // The workers are told to stop and joined however this returns
        // (a stop, a write that fails, a thread that would not start).
        std::vector<std::thread> pool;
        struct Joined {
            std::vector<std::thread>& pool;
            std::mutex& lock;
            std::condition_variable& freed;
            bool& stopping;
            std::atomic<bool>& leaving;
            ~Joined()
            {
                leaving = true;
                {
                    std::lock_guard<std::mutex> held(lock);
                    stopping = true;
                }
                freed.notify_all();
                for (std::thread& t : pool) {
                    t.join();
                }
            }
        } joined{pool, lock, freed, stopping, leaving};
        for (int t = 0; t < threads; ++t) {
            pool.emplace_back(work);
        }
        std::vector<Slot> batch;
        while (written < n) {
            batch.clear();
            {
                std::unique_lock<std::mutex> held(lock);
                filled.wait_for(held, WAKE_EVERY, [&] { return slots[written % ahead].ready; });
                while (written < n && slots[written % ahead].ready) {
                    batch.push_back(std::move(slots[written % ahead]));
                    slots[written % ahead] = Slot();
                    ++written;
                }
            }
            if (!batch.empty()) {
                freed.notify_all();
            }
            for (Slot& s : batch) {
                if (s.error) {
                    std::rethrow_exception(s.error);
                }
                if (s.rows.stopped) {
                    return false;
                }
                write(s.rows);
            }
            if (!carryOn()) {
                return false;
            }
        }
        return true;
    }
#else
    (void)threads;
#endif
    const StopFlags flags(stop, &leaving);
    RecordScratch scratch;
    for (std::size_t i = 0; i < n; ++i) {
        if (!carryOn()) {
            return false;
        }
        RecordRows rows = computeRecord(*records[i], options, &scratch, stopAsked);
        if (rows.stopped) {
            return false;
        }
        write(rows);
    }
    return carryOn();
}

// The worker threads a run starts: the option (0: every core), never more
// than the records; none for one worker, whose records the calling thread
// computes itself (as the build without threads does: the sweeps ask the
// stop as they go, so it still stops at once), nor without threads.
int workerThreads(int requested, std::size_t records)
{
#if OSC_TABLE_THREADS
    int want = requested;
    if (want <= 0) {
        want = static_cast<int>(std::thread::hardware_concurrency());
        want = want > 0 ? want : 1;
    }
    want = records < static_cast<std::size_t>(want) ? static_cast<int>(records) : want;
    return want > 1 ? want : 0;
#else
    (void)requested;
    (void)records;
    return 0;
#endif
}

std::string numberList(const std::vector<double>& values)
{
    std::string text;
    for (std::size_t i = 0; i < values.size(); ++i) {
        text += (i ? "," : "") + tableNumber(values[i]);
    }
    return text;
}

// What identifies a run to the merge of its shards: the list's bytes and
// the options as the table writes them, each part labelled and the list's
// length given, so that no two runs share the text (docs/records.md).
std::string runIdentity(const std::string& listBytes, const TableOptions& options)
{
    return "recordtable run\nlist " + std::to_string(listBytes.size()) + " bytes\n" + listBytes +
           "\nperiods " + numberList(options.periods) + "\ndamping " + numberList(options.zetas) +
           "\npercentiles " + numberList(options.percentiles) + "\nunits " + options.units +
           "\nrecord units " + options.recordUnits + "\n";
}

}  // namespace

TableSummary writeTable(const char* who, const std::string& listfile, const std::string& outfile,
                        const TableOptions& given, const TableOutput& output)
{
    const Clock::time_point started = Clock::now();
    TableOptions options = given;
    checkTableOptions(who, &options);
    const RecordList list = readRecordList(who, listfile);
    const std::size_t total = list.records.size();
    std::vector<const ListedRecord*> chosen;
    for (std::size_t i = static_cast<std::size_t>(options.shard - 1); i < total;
         i += static_cast<std::size_t>(options.shards)) {
        chosen.push_back(&list.records[i]);
    }
    const std::string header = tableHeader(options);
    const std::string errorsName = outfile + ".errors.csv";

    // Nothing the list names, nor the list, is ever replaced.
    std::vector<std::string> inputs = {listfile};
    std::vector<int> lines = {0};
    for (const ListedRecord& r : list.records) {
        for (const std::string& file : r.files) {
            inputs.push_back(file);
            lines.push_back(r.line);
        }
    }
    checkOutputs(who, {outfile, errorsName}, inputs, [&](std::size_t j) {
        return j == 0 ? std::string("the list")
                      : format("a record of the list (line %d)", lines[j]);
    });

    auto say = [&](const std::string& line) {
        if (output.message) {
            output.message(line);
        }
    };
    TableSummary summary;
    summary.records = static_cast<int>(total);
    summary.computed = static_cast<int>(chosen.size());
    const int threads = workerThreads(options.workers, chosen.size());
    summary.workers = threads > 1 ? threads : 1;
    bool finished;
    {
        PendingFile table, errors;
        openPending(who, outfile, &table);
        openPending(who, errorsName, &errors);
        if (options.sharded) {
            writePending(who, &table,
                         format("# recordtable shard %d of %d, %d records, %d damping ratios, %d "
                                "percentiles, run %s\n",
                                options.shard, options.shards, summary.records,
                                static_cast<int>(options.zetas.size()),
                                static_cast<int>(options.percentiles.size()),
                                sha256Hex(runIdentity(list.bytes, options)).c_str()));
        }
        writePending(who, &table, header + "\n");
        writePending(who, &errors, "record,component1,component2,message,warning\n");

        std::size_t done = 0;
        double lastReport = 0;
        auto write = [&](RecordRows& r) {
            if (r.message.empty()) {
                writePending(who, &table, r.rows);
                ++summary.written;
            } else {
                ++summary.failed;
            }
            std::string warning;
            for (std::size_t w = 0; w < r.warnings.size(); ++w) {
                say("warning: " + r.warnings[w]);
                warning += (w ? "; " : "") + r.warnings[w];
            }
            if (!warning.empty()) {
                ++summary.warned;
            }
            if (!r.message.empty() || !warning.empty()) {
                writePending(who, &errors,
                             r.prefix + "," + csvField(r.message) + "," + csvField(warning) + "\n");
            }
            ++done;
        };
        auto carryOn = [&]() {
            if (output.stop && output.stop->load()) {
                return false;
            }
            const double elapsed = secondsSince(started);
            if (elapsed - lastReport >= 5 && done < chosen.size()) {
                std::string line = format("%s: %s, %s elapsed", who,
                                          countedOf(static_cast<long long>(done),
                                                    static_cast<long long>(chosen.size()), "record")
                                              .c_str(),
                                          clockText(elapsed).c_str());
                if (done > 0) {
                    const double left = elapsed / static_cast<double>(done) *
                                        static_cast<double>(chosen.size() - done);
                    line += ", about " + clockText(left) + " left";
                }
                say(line);
                lastReport = elapsed;
            }
            return true;
        };
        finished = computeInOrder(chosen, options, threads, output.stop, write, carryOn);
        if (finished) {
            commitPair(who, &table, &errors);
        }
    }
    if (!finished) {
        failWhole("recordtable:stopped",
                  format("%s: stopped; %s was left as it was.", who, outfile.c_str()));
    }

    summary.seconds = secondsSince(started);
    std::string what;
    if (options.sharded) {
        what = format("shard %d of %d, ", options.shard, options.shards) +
               countedOf(summary.computed, summary.records, "record");
    } else {
        what = counted(summary.computed, "record");
    }
    std::string failures = format("%d failed", summary.failed);
    if (summary.warned > 0) {
        failures += format(", %d warned", summary.warned);
    }
    summary.line = format(
        "%s: %s, %d written to %s, %s (listed in %s), %s%s.", who, what.c_str(), summary.written,
        outfile.c_str(), failures.c_str(), errorsName.c_str(), clockText(summary.seconds).c_str(),
        summary.workers > 1 ? format(" on %d workers", summary.workers).c_str() : "");
    return summary;
}
