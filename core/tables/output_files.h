// The outputs of a record-set run or merge: the refusals of names that would
// lose data, checked before any work, and files written under a temporary
// name in their folder and renamed into place once complete.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

// Refuses, before any work, outputs that are no file name or whose writing
// would replace an input. Each output must name a file in a folder that
// exists: not "", ".", "..", a name ending in a separator or a folder.
// Writing it is a rename onto its directory entry (its folder's real path,
// then its own name); it is refused where that entry is the real path of
// an input (the input's own file, or the file it reaches through symbolic
// links), and where the output exists and its real path is an input's. A
// name that does not exist is no file to lose. role(j) says what inputs[j]
// is ("the list", "a record of the list (line 4)"). Messages (RecordError):
//   WHO: the output file name is empty.
//   WHO: the output NAME is a folder; give it a file name.
//   WHO: cannot write NAME: its folder FOLDER does not exist.
//   WHO: writing NAME would replace INPUT, ROLE.
void checkOutputs(const char* who, const std::vector<std::string>& outputs,
                  const std::vector<std::string>& inputs,
                  const std::function<std::string(std::size_t)>& role);

// Whether name is a regular file (or a symbolic link to one).
bool isRegularFile(const std::string& name);

// A file being written under a hidden temporary name in its folder
// (.NAME.XXXXXX.tmp); closed and removed when destroyed uncommitted (a
// refusal, a stop, an error), so that name keeps its previous file.
struct PendingFile {
    std::string name;  // the file it becomes
    std::string temp;  // the name it is written under
    std::FILE* file = nullptr;
    std::vector<char> buffer;  // file's, which outlives it

    PendingFile() = default;
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;
    ~PendingFile();
};

// Creates f->temp for name, never replacing a file there. Raises "WHO:
// cannot write TEMP (in the folder of NAME)."
void openPending(const char* who, const std::string& name, PendingFile* f);

// Appends text; raises "WHO: cannot finish writing TEMP." where the
// file system refuses (a full disk).
void writePending(const char* who, PendingFile* f, const std::string& text);

// Commits a table and its errors file together, so that neither is ever
// left beside the other's previous version:
//   1. both are closed (a failure there leaves both previous files);
//   2. a previous errors file is renamed to a hidden .tmp name beside it;
//   3. the table is renamed into place; if that fails, the previous errors
//      file gets its name back (both previous files stay);
//   4. the errors file is renamed into place; if that fails, the table is
//      the new one and there is no errors file (the message says so);
//   5. the previous errors file is deleted.
// Raises "WHO: cannot rename FROM to TO: WHY" and "WHO: NAME is written but
// its errors file is not: ...".
void commitPair(const char* who, PendingFile* table, PendingFile* errors);
