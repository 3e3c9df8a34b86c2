// mergeShards: every shard of one run once, each whole, or nothing written.
// The damaged merges of recordtable_merge's tests as one table, the shards
// of other runs, the outputs refused, and the run identity's exact text.
#include <gtest/gtest.h>

#include <functional>
#include <regex>

#include "tables/record_rows.h"
#include "tables/record_table.h"
#include "tables/sha256.h"
#include "table_fixtures.h"

using namespace table_fixtures;

namespace {

// Cuts at line feeds and drops them. Text that ends in a feed gives no empty last piece, because
// the loop stops once at reaches the size; "a\n\nb" gives "a", "" and "b". A last piece without a
// feed is kept, as substr clamps its length to what is left.
std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find('\n', at);
        lines.push_back(text.substr(at, end - at));
        // npos + 1 wraps to 0, which would start the split over without end, so the last piece
        // jumps to the size instead.
        at = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
}

// Lines 1-based, in the order given, each ended by a line feed.
std::string pick(const std::string& text, const std::vector<int>& order)
{
    const std::vector<std::string> lines = linesOf(text);
    std::string out;
    // An index may come twice or out of turn, so one list of numbers can drop, double or move
    // lines: {1, 2, 2} writes the second line twice. Indexes must lie between 1 and the number of
    // lines.
    for (int i : order) {
        out += lines[static_cast<std::size_t>(i - 1)] + "\n";
    }
    return out;
}

// Both ends are included: span(1, 3) is 1, 2, 3. A from above to gives an empty vector.
std::vector<int> span(int from, int to)
{
    std::vector<int> v;
    for (int i = from; i <= to; ++i) {
        v.push_back(i);
    }
    return v;
}

std::vector<int> operator+(std::vector<int> a, const std::vector<int>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Hands line i, counted from 1 and without its line feed, to edit and puts the result in its
// place. The text is rebuilt with a feed after each line, so a last line that had none gains one.
std::string setLine(const std::string& text, int i,
                    const std::function<std::string(std::string)>& edit)
{
    std::vector<std::string> lines = linesOf(text);
    lines[static_cast<std::size_t>(i - 1)] = edit(lines[static_cast<std::size_t>(i - 1)]);
    std::string out;
    for (const std::string& l : lines) {
        out += l + "\n";
    }
    return out;
}

// The search goes on behind the inserted text, so a replacement that contains from is not replaced
// again. Text without a match comes back unchanged. from must not be empty: an empty string is
// found at each position.
std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// Keeps the line up to and including its last comma: "a,b,3.2" with "1.50" becomes "a,b,1.50".
// Without a comma, rfind gives npos, npos + 1 is 0, and the field alone is left.
std::string lastFieldAs(const std::string& line, const std::string& field)
{
    return line.substr(0, line.rfind(',') + 1) + field;
}

// One small list computed as three shards. The tests hold it const and damage only what copies()
// makes, so a case never sees the damage of the case before it.
struct SmallShards {
    Scratch f;
    // Handed to smallSet by address before the first shard is computed, so the three shards and a
    // later whole run share whatever options it sets.
    TableOptions o;
    std::string list;
    std::vector<std::string> shards;
    SmallShards()
    {
        list = smallSet(f, &o);
        // k is the shard number, counted from 1, so shard k lies at shards[k - 1].
        for (int k = 1; k <= 3; ++k) {
            shards.push_back(f / ("shard" + std::to_string(k) + ".csv"));
            shard(list, shards.back(), o, k, 3);
        }
    }
    // Copies of the shards and their errors files in a folder of their own.
    std::vector<std::string> copies(const std::string& name) const
    {
        std::filesystem::create_directory(f / name);
        std::vector<std::string> out;
        for (const std::string& s : shards) {
            const std::string to = f / (name + "/" + std::filesystem::path(s).filename().string());
            writeFile(to, readFile(s));
            // A shard and its errors file belong together by name alone; a shard copied without
            // this second file is refused, as the lone.csv case shows.
            writeFile(to + ".errors.csv", readFile(s + ".errors.csv"));
            out.push_back(to);
        }
        return out;
    }
};

// Runs one merge and returns what refusal gives for it. The tests of damaged or mismatched shards
// search that text for the message they want; the merge of the undamaged shards ignores it and is
// judged by the files it wrote.
std::string merged(const std::string& out, const std::vector<std::string>& shards)
{
    return refusal([&] {
        Quiet quiet;
        mergeShards("recordtable_merge", out, shards, quiet.output());
    });
}

// Shard 1 holds records 1, 4, 7 (list lines 2, 5, 8); shard 2 records 2
// and 5 (lines 3 and 6), its file lines 3-4 the single component's rows
// and 5-8 the pair's; shard 3 records 3 and 6 (lines 4 and 7); line 8 is
// the missing file.
TEST(MergeShards, EachShardIsCheckedWhole)
{
    const SmallShards set;
    using Edit = std::function<std::string(const std::string&)>;
    struct Case {
        // Counted from 1; the loop below takes 1 off to index the copies.
        int shard;
        // Empty for the shard's table, ".errors.csv" for its errors file.
        const char* suffix;
        // Gets the whole file and returns the whole damaged file.
        Edit edit;
        // Part of the message, searched for anywhere in it, so the folder in front of the file
        // name can be left out.
        std::string want;
    } cases[] = {
        {2, "", [](const std::string& t) { return t.substr(0, t.size() - 7); },
         "shard2.csv does not end with a line feed: it is cut short."},
        {2, "", [](const std::string& t) { return pick(t, span(1, 7)); },
         "shard2.csv, line 5: record 6 has 3 rows"},
        {2, "", [](const std::string& t) { return pick(t, span(1, 4)); },
         "shard2.csv holds 1 records (1 with rows, 0 failed); shard 2 of 3 of 7 records has 2."},
        {2, "", [](const std::string& t) { return pick(t, span(1, 3) + span(5, 8)); },
         "shard2.csv, line 3: record 3 has 1 rows"},
        {2, "",
         [](const std::string& t) {
             return pick(t, {1, 2, 4, 5, 6, 7, 8, 3});
         },
         "shard2.csv, line 8: record 3 after record 6: rows out of the list's order, or a record's "
         "rows apart."},
        {2, "",
         [](const std::string& t) {
             return pick(t, {1, 2, 5, 6, 7, 8, 3, 4});
         },
         "shard2.csv, line 7: record 3 after record 6"},
        {2, "", [](const std::string& t) { return pick(t, span(1, 5) + span(5, 8)); },
         "shard2.csv, line 5: record 6 has 5 rows"},
        {2, "",
         [](const std::string& t) {
             return pick(t, {1, 2, 3, 4, 6, 5, 7, 8});
         },
         "shard2.csv, line 5: record 6 has 4 rows, not one for each of the run's 2 damping ratios "
         "(and 2 percentiles for a pair), alike for every record."},
        {2, "",
         [](const std::string& t) {
             // Takes out the comma behind the damping ratio, which runs two fields together and
             // leaves the row one field short.
             return setLine(t, 5, [](std::string l) { return replaced(l, ",0.02,", ",0.02"); });
         },
         "shard2.csv, line 5: not a row of recordtable"},
        {2, "",
         [](const std::string& t) { return setLine(t, 5, [](std::string l) { return l + ",1"; }); },
         "shard2.csv, line 5: not a row of recordtable"},
        {2, "",
         [](const std::string& t) {
             return setLine(t, 5, [](std::string l) {
                 // Strips the digits at the very end of the row, so "0.125" becomes "0.", a number
                 // broken off after its point.
                 return std::regex_replace(l, std::regex("[0-9]+$"), "");
             });
         },
         "shard2.csv, line 5: not a row of recordtable"},
        {2, "",
         [](const std::string& t) {
             // An exponent mark with no digits behind it.
             return setLine(t, 5, [](std::string l) { return lastFieldAs(l, "1.25e"); });
         },
         "shard2.csv, line 5: not a row of recordtable"},
        // Numbers as the table writes them, and no other spelling of them.
        {2, "",
         [](const std::string& t) {
             // The value 1.5 has a shorter spelling, "1.5", and the table writes the shortest one.
             return setLine(t, 6, [](std::string l) { return lastFieldAs(l, "1.50"); });
         },
         "shard2.csv, line 6: not a row of recordtable"},
        {2, "",
         [](const std::string& t) {
             // The table writes negative zero as "0", so "-0" cannot be its own output.
             return setLine(t, 6, [](std::string l) { return lastFieldAs(l, "-0"); });
         },
         "shard2.csv, line 6: not a row of recordtable"},
        {2, "",
         [](const std::string& t) {
             // Exponents in the table carry a sign, as in "1e+22".
             return setLine(t, 6, [](std::string l) { return lastFieldAs(l, "1e5"); });
         },
         "shard2.csv, line 6: not a row of recordtable"},
        {2, "",
         [](const std::string& t) {
             // Positive numbers are written without a sign.
             return setLine(t, 6, [](std::string l) { return lastFieldAs(l, "+1"); });
         },
         "shard2.csv, line 6: not a row of recordtable"},
        {2, "", [](const std::string& t) { return replaced(t, "\n3,s2", "\n4,s2"); },
         "both hold record 4."},
        {3, "", [](const std::string& t) { return replaced(t, "\n7,s6", "\n9,s6"); },
         "shard1.csv holds record 8, the list's record 6, which is shard 3's."},
        {1, ".errors.csv", [](const std::string& t) { return pick(t, {1}); },
         "shard1.csv holds 2 records (2 with rows, 0 failed); shard 1 of 3 of 7 records has 3."},
        {1, ".errors.csv", [](const std::string& t) { return t.substr(0, t.size() - 3); },
         "shard1.csv.errors.csv does not end with a line feed"},
        {1, ".errors.csv", [](const std::string& t) { return t + "2,p1_1.AT2,p1_2.AT2,broken,\n"; },
         "shard1.csv.errors.csv, line 3: record 2 after record 8: rows out of the list's order, or "
         "a record in two rows."},
        {1, ".errors.csv",
         [](const std::string& t) {
             // The same failed record twice: the list lines must rise strictly, so an equal number
             // is out of order too.
             return pick(t, {1, 2, 2});
         },
         "shard1.csv.errors.csv, line 3: record 8 after record 8"},
        {1, ".errors.csv", [](const std::string& t) { return replaced(t, "\n8,", "\n2,"); },
         "shard1.csv.errors.csv, line 2: record 2 failed, yet"},
        {1, ".errors.csv",
         [](const std::string& t) { return replaced(t, "\n8,missing.AT2,,", "\n8,missing.AT2,"); },
         "shard1.csv.errors.csv, line 2: not a row of recordtable"},
        {1, ".errors.csv", [](const std::string& t) { return t + "9,x,,,\n"; },
         "shard1.csv.errors.csv, line 3: a row with neither a message nor a warning."},
        {1, ".errors.csv", [](const std::string& t) { return t + "9,x,,,a warning\n"; },
         "shard1.csv.errors.csv, line 3: record 9 warned but did not fail, yet"},
        {1, ".errors.csv", [](const std::string&) { return std::string(); },
         "shard1.csv.errors.csv is empty."},
        {1, ".errors.csv", [](const std::string& t) { return "record,message\n" + t; },
         "shard1.csv.errors.csv is not the errors file of a shard of recordtable."},
        {1, "", [](const std::string& t) { return t.substr(t.find('\n') + 1); },
         "shard1.csv is not a shard file of recordtable."},
        {1, "", [](const std::string& t) { return replaced(t, "shard 1 of 3", "shard 0 of 3"); },
         "shard1.csv is not a shard file of recordtable."},
    };
    int i = 0;
    for (const Case& c : cases) {
        // Fresh copies in a folder named by the case's place in the table, counted from 1. The
        // same number is printed on a failure, which finds the case.
        const std::vector<std::string> copies = set.copies("case" + std::to_string(++i));
        const std::string damaged = copies[static_cast<std::size_t>(c.shard - 1)] + c.suffix;
        writeFile(damaged, c.edit(readFile(damaged)));
        const std::string out = set.f / ("case" + std::to_string(i) + "/merged.csv");
        const std::string why = merged(out, copies);
        EXPECT_NE(why.find(c.want), std::string::npos) << "case " << i << ": " << why;
        // 18 is the length of "recordtable_merge:". An empty text, where there was no refusal,
        // compares unequal and fails as well.
        EXPECT_EQ(why.compare(0, 18, "recordtable_merge:"), 0) << why;
        // Neither the merged table nor its errors file may be left behind, even where the damage
        // sits late in the last file read.
        EXPECT_FALSE(std::filesystem::exists(out) || std::filesystem::exists(out + ".errors.csv"))
            << "case " << i << " wrote";
    }
    // Shard 3 copied over shard 2, its shard line edited.
    const std::vector<std::string> copies = set.copies("copied");
    for (const char* suffix : {"", ".errors.csv"}) {
        writeFile(copies[1] + suffix,
                  replaced(readFile(set.shards[2] + suffix), "# recordtable shard 3 of",
                           "# recordtable shard 2 of"));
    }
    EXPECT_NE(merged(set.f / "copied/m.csv", copies)
                  .find("shard2.csv and " + copies[2] + " both hold record 4."),
              std::string::npos);
    // The shards as written merge to one run's bytes.
    merged(set.f / "whole.csv", set.shards);
    // The same list and options in one run give the reference. The errors files are compared too,
    // so the failed record must come through the merge byte for byte.
    run(set.list, set.f / "one.csv", set.o);
    EXPECT_EQ(readFile(set.f / "whole.csv"), readFile(set.f / "one.csv"));
    EXPECT_EQ(readFile(set.f / "whole.csv.errors.csv"), readFile(set.f / "one.csv.errors.csv"));
}

// Here the shard files are undamaged and it is the set that is wrong: one missing, one twice, one
// from other options, or a file that is no shard.
TEST(MergeShards, OnlyEveryShardOfOneRunOnce)
{
    const SmallShards set;
    const auto& s = set.shards;
    const Scratch& f = set.f;
    TableOptions other = set.o;
    // One option changed is enough to make another run, though the list, the shard number and the
    // shard count are those of s[1].
    other.periods = {1};
    shard(set.list, f / "other.csv", other, 2, 3);
    TableOptions units = set.o;
    units.units = "m/s^2";
    shard(set.list, f / "units.csv", units, 2, 3);
    // Same list and options, and the text that the run identity hashes names no shard count; what
    // sets this file apart is its "1 of 2" against "1 of 3".
    shard(set.list, f / "two.csv", set.o, 1, 2);
    run(set.list, f / "one.csv", set.o);
    // Shard 3's table copied without its errors file. The content is right, so the missing
    // companion is the only reason to refuse it.
    writeFile(f / "lone.csv", readFile(s[2]));
    struct Case {
        std::vector<std::string> shards;
        std::string want;
    } cases[] = {
        {{s[0], s[1]}, "recordtable_merge: shard 3 of 3 is missing."},
        {{s[0], s[1], s[1], s[2]}, "shard 2 of 3 is given twice: " + s[1] + " and " + s[1] + "."},
        {{s[0], f / "other.csv", s[2]},
         "recordtable_merge: " + s[0] + " and " + (f / "other.csv") +
             " are of different runs (shard 1 of 3 of 7 records, run "},
        {{s[0], f / "units.csv", s[2]}, "are of different runs"},
        {{s[0], f / "two.csv", s[2]}, "are of different runs"},
        {{s[0], s[1], set.list}, set.list + " is not a shard file of recordtable."},
        {{s[0], f / "one.csv"}, "one.csv is not a shard file of recordtable."},
        {{s[0], s[1], f / "nothing.csv"},
         "recordtable_merge: cannot open " + (f / "nothing.csv") + "."},
        {{s[0], s[1], f.path}, "recordtable_merge: cannot open " + f.path + "."},
        {{s[0], s[1], f / "lone.csv"},
         (f / "lone.csv") + " has no errors file " + (f / "lone.csv.errors.csv") + "."},
        {{}, "recordtable_merge: no shard files given."},
    };
    for (const Case& c : cases) {
        const std::string why = merged(f / "refused.csv", c.shards);
        EXPECT_NE(why.find(c.want), std::string::npos) << why;
        // The cases share one output name, so a file written by any of them would fail this check
        // from then on.
        EXPECT_FALSE(std::filesystem::exists(f / "refused.csv"));
    }
    // Outputs that would replace a shard or its errors file, or are no file name.
    struct Output {
        // The third output below takes the four characters ".csv" off shard 3's path and puts them
        // back, which gives the path of a shard again.
        std::string out, want;
    } outputs[] = {
        {s[1], "recordtable_merge: writing " + s[1] + " would replace " + s[1] + ", a shard."},
        {s[2] + ".errors.csv",
         "would replace " + s[2] + ".errors.csv, the errors file of the shard " + s[2] + "."},
        {s[2].substr(0, s[2].size() - 4) + ".csv", "would replace"},
        {"", "recordtable_merge: the output file name is empty."},
        {f.path, "recordtable_merge: the output " + f.path + " is a folder; give it a file name."},
    };
    // Taken once, before the first refusal. Comparing with it after each case shows that no file
    // was added to or removed from the folder.
    const std::vector<std::string> before = listing(f.path);
    for (const Output& o : outputs) {
        const std::string why = merged(o.out, s);
        EXPECT_NE(why.find(o.want), std::string::npos) << why;
        EXPECT_EQ(listing(f.path), before);
    }
}

TEST(MergeShards, ListsInAnotherOrderAreAnotherRun)
{
    Scratch f;
    for (const char* name : {"ab.AT2", "ba.AT2"}) {
        // The first letter of the name serves as the seed, so the two records differ in their
        // samples.
        writeFile(f / name, peerText(synthetic(300, 0.01, name[0]), 0.01));
    }
    writeFile(f / "a.txt", "ab.AT2\nba.AT2\n");
    writeFile(f / "b.txt", "ba.AT2\nab.AT2\n");
    TableOptions o;
    o.periods = {1};
    // Shard 1 of a.txt holds ab.AT2, and so does shard 2 of b.txt, where that file is the second
    // record. A merge of the two would hold one record twice and lose the other, although the
    // names, the options and the length of both lists agree. The list's bytes in the run identity
    // keep them apart.
    shard(f / "a.txt", f / "s1.csv", o, 1, 2);
    shard(f / "b.txt", f / "s2.csv", o, 2, 2);
    EXPECT_NE(merged(f / "m.csv", {f / "s1.csv", f / "s2.csv"}).find("are of different runs"),
              std::string::npos);
    // The run is the SHA-256 of the text docs/records.md gives.
    const std::string want = sha256Hex(
        "recordtable run\nlist 14 bytes\nab.AT2\nba.AT2\n\nperiods 1\ndamping 0.05\n"
        "percentiles 50,100\nunits g\nrecord units \n");
    // The list is two names of six characters with a line feed each, hence 14 bytes. Damping 0.05
    // and the percentiles 50 and 100 are not set in this test: they are the defaults, and they go
    // into the hashed text like given ones.
    EXPECT_EQ(
        linesOf(readFile(f / "s1.csv"))[0],
        "# recordtable shard 1 of 2, 2 records, 1 damping ratios, 2 percentiles, run " + want);
}

}  // namespace
