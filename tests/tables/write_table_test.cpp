// writeTable: the same bytes on one thread, on all of them and as merged
// shards; a stop leaves the previous files and no temporary one; outputs
// that would lose data refused before any work; the summary's words.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "tables/record_rows.h"
#include "tables/record_table.h"
#include "table_fixtures.h"

using namespace table_fixtures;

namespace {

// A set of pairs and single components of unequal lengths (so that the
// workers finish out of order), a missing file, a line of three names and
// pairs of different lengths, and (where the data folder is there) the real
// PEER pairs.
std::string mixedSet(const Scratch& f, int records)
{
    // With 40 records, k = 9, 18, 27 and 36 add missing files, k = 13, 26 and 39 add lines of
    // three names, and k = 11 and 22 make pairs of unequal length. k = 33 would too, but 33 % 4 is
    // 1, so it is listed as a single.
    std::string list = "# pairs, singles and failures\n";
    for (int k = 1; k <= records; ++k) {
        // Lengths run from 200 samples at k = 7 to 3782 at k = 6 (200 + 97 * 6 + 3000), so a
        // worker with a short record can overtake one with a long record, and the rows must still
        // come out in list order.
        const int n = 200 + 97 * (k % 7) + (k % 3 == 0 ? 3000 : 0);
        const std::string a = "r" + std::to_string(k) + "a.AT2";
        writeFile(f / a, peerText(synthetic(n, 0.01, k), 0.01));
        if (k % 4 == 1) {
            list += a + "\n";
        } else {
            const std::string b = "r" + std::to_string(k) + "b.AT2";
            // At k = 11 the first component has 588 samples and this one 589. Adding 100 keeps the
            // last argument apart from those of the first components, which run from 1 to records.
            writeFile(f / b, peerText(synthetic(n + (k % 11 == 0 ? 1 : 0), 0.01, k + 100), 0.01));
            list += a + " " + b + "   % a pair\n";
        }
        if (k % 9 == 0) {
            list += "missing" + std::to_string(k) + ".AT2\n";
        }
        if (k % 13 == 0) {
            list += a + " " + a + " " + a + "\n";
        }
    }
#ifdef OSC_DATA_DIR
    const std::string peer = std::string(OSC_DATA_DIR) + "/peer/";
    // These records join the set only where the file exists, so the caller's counts are lower
    // bounds and not exact numbers.
    if (std::filesystem::exists(peer + "RSN8883_14383980_13849360.AT2")) {
        list += peer + "RSN8883_14383980_13849360.AT2 " + peer + "RSN8883_14383980_13849090.AT2\n";
        list += peer + "RSN8884_14383980_13873360.AT2\n";
    }
#endif
    writeFile(f / "list.txt", list);
    return f / "list.txt";
}

// A run on one worker gives the reference table and errors file. Later runs and merges are
// compared with those bytes, so a row out of place fails the test, and so does a digit that
// depends on which thread or shard computed it.
TEST(WriteTable, SameBytesOnOneThreadAllThreadsAndMergedShards)
{
    Scratch f;
    const std::string list = mixedSet(f, 40);
    TableOptions o;
    o.periods = {0.05, 0.1, 0.3, 1, 3};
    o.zetas = {0.02, 0.05, 0.1};
    o.percentiles = {0, 50, 100};
    o.workers = 1;
    const TableSummary one = run(list, f / "one.csv", o);
    const std::string table = readFile(f / "one.csv");
    const std::string errors = readFile(f / "one.csv.errors.csv");
    // Two empty tables would also be equal, so these fatal checks first make sure that the
    // reference holds many good rows and several failures.
    ASSERT_GT(one.written, 30);
    ASSERT_GE(one.failed, 4);  // missing, three names, different lengths
    EXPECT_EQ(one.workers, 1);
    for (int workers : {0, 2, 3, 16}) {
        o.workers = workers;
        const std::string out = f / ("w" + std::to_string(workers) + ".csv");
        const TableSummary s = run(list, out, o);
        EXPECT_EQ(readFile(out), table) << workers << " workers";
        EXPECT_EQ(readFile(out + ".errors.csv"), errors) << workers << " workers";
        EXPECT_EQ(s.failed, one.failed);
        EXPECT_EQ(s.written, one.written);
    }
    o.workers = 0;
    for (int n : {1, 2, 5}) {
        std::vector<std::string> shards;
        // For n = 5 the paths are passed as shards 5, 4, 3, 2, 1, so the merge cannot rely on the
        // order of its arguments. n = 1 covers the merge of a single shard.
        for (int k = n; k >= 1; --k) {  // given in any order
            shards.push_back(f / ("s" + std::to_string(k) + "of" + std::to_string(n) + ".csv"));
            shard(list, shards.back(), o, k, n);
        }
        const std::string out = f / ("merged" + std::to_string(n) + ".csv");
        Quiet quiet;
        const TableSummary m = mergeShards("recordtable_merge", out, shards, quiet.output());
        EXPECT_EQ(readFile(out), table) << n << " shards";
        EXPECT_EQ(readFile(out + ".errors.csv"), errors) << n << " shards";
        EXPECT_EQ(m.failed, one.failed);
    }
}

TEST(WriteTable, AStopLeavesThePreviousFilesAndNoTemporary)
{
    Scratch f;
    std::string list;
    writeFile(f / "a.AT2", peerText(synthetic(4000, 0.005, 1), 0.005));
    writeFile(f / "b.AT2", peerText(synthetic(4000, 0.005, 2), 0.005));
    // The list must keep the run busy for longer than the 300 ms before the flag is raised. With
    // fewer lines or shorter records the table could be finished first, and there would be no stop
    // to observe.
    for (int i = 0; i < 20000; ++i) {
        list += "a.AT2 b.AT2\n";
    }
    writeFile(f / "long.txt", list);
    writeFile(f / "t.csv", "the previous table\n");
    writeFile(f / "t.csv.errors.csv", "its errors file\n");
    // Taken once the two old output files exist, so the comparison below notices a lost old file
    // as well as a leftover temporary one.
    const std::vector<std::string> before = listing(f.path);
    for (int workers : {1, 4}) {
        TableOptions o;
        o.workers = workers;
        std::atomic<bool> stop{false};
        std::thread asker([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            stop = true;
        });
        const std::thread::id caller = std::this_thread::get_id();
        bool otherThread = false;
        TableOutput output;
        output.message = [&](const std::string&) {
            otherThread = otherThread || std::this_thread::get_id() != caller;
        };
        output.stop = &stop;
        const std::string why =
            refusal([&] { writeTable("recordtable", f / "long.txt", f / "t.csv", o, output); });
        // The asker holds a reference to stop, so it has to end before the locals of this loop
        // pass are destroyed. Destroying a std::thread that is still joinable would also terminate
        // the program.
        asker.join();
        EXPECT_EQ(why, "recordtable: stopped; " + (f / "t.csv") + " was left as it was.");
        EXPECT_FALSE(otherThread);
        EXPECT_EQ(readFile(f / "t.csv"), "the previous table\n");
        EXPECT_EQ(readFile(f / "t.csv.errors.csv"), "its errors file\n");
        EXPECT_EQ(listing(f.path), before) << "a temporary file was left";
    }
}

TEST(WriteTable, OutputsThatWouldLoseDataAreRefusedBeforeAnyWork)
{
    Scratch f;
    TableOptions o;
    const std::string list = smallSet(f, &o);
    // The errors file is named after the output with .errors.csv added, so this folder blocks the
    // output e.csv although e.csv itself is free.
    std::filesystem::create_directory(f / "e.csv.errors.csv");
    std::filesystem::create_symlink(f / "s4.AT2", f / "link.AT2");
    writeFile(f / "linked.txt", "link.AT2\n");
    // A good record that carries the name the errors file gets for the output rec.csv: the table
    // would replace nothing, but its errors file would replace an input.
    writeFile(f / "rec.csv.errors.csv", peerText(synthetic(300, 0.01, 9), 0.01));
    writeFile(f / "errs.txt", "rec.csv.errors.csv\n");
    // The scratch folder's own name lets a case spell a record as ../folder/s2.AT2. Together with
    // ./s2.AT2 and the symbolic link it shows that comparing the text of the paths is not enough.
    const std::string here = std::filesystem::path(f.path).filename().string();
    struct Case {
        std::string list, out, want;
    } cases[] = {
        {list, list, "recordtable: writing " + list + " would replace " + list + ", the list."},
        {list, f / "p1_2.AT2",
         "would replace " + (f / "p1_2.AT2") + ", a record of the list (line 2)."},
        {list, f / "./s2.AT2", "s2.AT2, a record of the list (line 3)."},
        {list, f / ("../" + here + "/s2.AT2"), "s2.AT2, a record of the list (line 3)."},
        {f / "linked.txt", f / "s4.AT2", "link.AT2, a record of the list (line 1)."},
        {f / "linked.txt", f / "link.AT2", "link.AT2, a record of the list (line 1)."},
        {f / "errs.txt", f / "rec.csv", "writing " + (f / "rec.csv.errors.csv") + " would replace"},
        {list, "", "recordtable: the output file name is empty."},
        {list, ".", "recordtable: the output . is a folder; give it a file name."},
        {list, "..", "recordtable: the output .. is a folder; give it a file name."},
        {list, f.path, "recordtable: the output " + f.path + " is a folder; give it a file name."},
        {list, f.path + "/", "is a folder; give it a file name."},
        {list, f / "e.csv", "e.csv.errors.csv is a folder; give it a file name."},
        {list, f / "no/such/t.csv",
         "cannot write " + (f / "no/such/t.csv") + ": its folder " + (f / "no/such") +
             " does not exist."},
    };
    const std::vector<std::string> before = listing(f.path);
    for (const Case& c : cases) {
        // Refusal and listing are checked for each case, so an output created before the refusal
        // would show even if the message is right.
        const std::string why = refusal([&] { run(c.list, c.out, o); });
        EXPECT_NE(why.find(c.want), std::string::npos) << "out " << c.out << ": " << why;
        EXPECT_EQ(listing(f.path), before) << "out " << c.out;
    }
    EXPECT_EQ(readFile(list).substr(0, 13), "# a small set");
}

// A K-NET record with its header's peak edited: the reader warns, the
// record is computed all the same.
std::string peakEdited(const std::string& file, const std::string& peak)
{
    std::string text = readFile(file);
    const std::size_t at = text.find("Max. Acc. (gal)");
    // The label has 15 characters and the 3 after it are kept, so the new value starts 18 after
    // the label's start. The old value is dropped up to the end of its line. The file must contain
    // the label and a newline after it.
    return text.substr(0, at + 18) + peak + text.substr(text.find('\n', at));
}

TEST(WriteTable, WarningsInListOrderOnTheCallingThread)
{
#ifdef OSC_DATA_DIR
    const std::string ns = std::string(OSC_DATA_DIR) + "/formats/knet/CHB0021412312349.NS";
#else
    const std::string ns;
#endif
    if (!std::filesystem::exists(ns)) {
        GTEST_SKIP() << "no K-NET record in the data folder";
    }
    Scratch f;
    writeFile(f / "peak1.NS", peakEdited(ns, "9.999"));
    writeFile(f / "peak2.NS", peakEdited(ns, "8.888"));
    writeFile(f / "good.NS", readFile(ns));
    std::string list;
    for (int i = 0; i < 6; ++i) {
        list += "good.NS\n";
    }
    // peak2 is record 7 and peak1 is record 10, so list order differs from name order. Record 9
    // fails, which leaves 9 of the 10 written, the two warned ones among them.
    list += "peak2.NS\ngood.NS\nmissing.NS\npeak1.NS\n";
    writeFile(f / "list.txt", list);
    TableOptions o;
    o.periods = {0.2, 2};
    o.units = "cm/s^2";
    for (int workers : {1, 4}) {
        o.workers = workers;
        const std::thread::id caller = std::this_thread::get_id();
        std::vector<std::string> lines;
        bool otherThread = false;
        TableOutput output;
        output.message = [&](const std::string& line) {
            lines.push_back(line);
            otherThread = otherThread || std::this_thread::get_id() != caller;
        };
        const TableSummary s = writeTable("recordtable", f / "list.txt", f / "t.csv", o, output);
        EXPECT_FALSE(otherThread);
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0].rfind("warning: readrecord: " + (f / "peak2.NS") + ": the peak read", 0),
                  0u)
            << lines[0];
        EXPECT_EQ(lines[1].rfind("warning: readrecord: " + (f / "peak1.NS") + ": the peak read", 0),
                  0u)
            << lines[1];
        EXPECT_EQ(s.warned, 2);
        EXPECT_EQ(s.failed, 1);
        EXPECT_EQ(s.written, 9);
        EXPECT_NE(s.line.find(", 9 written to "), std::string::npos) << s.line;
        EXPECT_NE(s.line.find(", 1 failed, 2 warned (listed in "), std::string::npos) << s.line;
        // The errors file: the warned records with no message, in list order.
        const std::string errors = readFile(f / "t.csv.errors.csv");
        // substr(9) drops the prefix "warning: ", which the errors file does not repeat. Finding
        // record 9 straight after this row shows that the good record 8 has no row.
        const std::string warned2 = "\n7,peak2.NS,,," + csvField(lines[0].substr(9)) + "\n";
        const std::string warned1 = "\n10,peak1.NS,,," + csvField(lines[1].substr(9)) + "\n";
        EXPECT_NE(errors.find(warned2 + "9,missing.NS,,"), std::string::npos) << errors;
        EXPECT_EQ(errors.substr(errors.size() - warned1.size()), warned1) << errors;
    }
}

TEST(WriteTable, SummaryInWords)
{
    Scratch f;
    TableOptions o;
    o.periods = {1};
    o.workers = 1;
    writeFile(f / "a.AT2", peerText(synthetic(300, 0.01, 1), 0.01));
    writeFile(f / "one.txt", "a.AT2\n");
    writeFile(f / "two.txt", "a.AT2\nmissing.AT2\n");
    // The elapsed time is matched as text, so the job is kept to one short record and one period.
    EXPECT_EQ(run(f / "one.txt", f / "t.csv", o).line,
              "recordtable: 1 record, 1 written to " + (f / "t.csv") + ", 0 failed (listed in " +
                  (f / "t.csv.errors.csv") + "), 0:00:00.");
    // Shard 2 of 2 over two lines gets just the second, the missing file, hence 1 of 2 records, 0
    // written and 1 failed.
    EXPECT_EQ(shard(f / "two.txt", f / "t.csv", o, 2, 2).line,
              "recordtable: shard 2 of 2, 1 of 2 records, 0 written to " + (f / "t.csv") +
                  ", 1 failed (listed in " + (f / "t.csv.errors.csv") + "), 0:00:00.");
    o.workers = 8;
    EXPECT_EQ(run(f / "two.txt", f / "t.csv", o).workers, 2) << "never more threads than records";
}

}  // namespace
