// Output names checked against the inputs, and files written under a
// temporary name and renamed together (output_files.h).
#include "output_files.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <random>
#include <unordered_map>
#include <sys/stat.h>
#include <fcntl.h>

#if defined(_WIN32)
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

#include "records/record_error.h"

namespace {

#if defined(_WIN32)
const char* const SEPARATORS = "/\\";
#else
const char* const SEPARATORS = "/";
#endif

[[noreturn]] void refuse(const std::string& text) { failWhole("", text); }

// The kind of file name names (S_IFREG, S_IFDIR, ...), 0 where there is
// none; files of any size (a 32-bit Windows stat refuses those past 2 GB).
unsigned fileKind(const std::string& name)
{
#if defined(_WIN32)
    struct _stat64 s;
    return _stat64(name.c_str(), &s) == 0 ? (s.st_mode & S_IFMT) : 0u;
#else
    struct stat s;
    return stat(name.c_str(), &s) == 0 ? (s.st_mode & S_IFMT) : 0u;
#endif
}

bool isFolder(const std::string& name) { return fileKind(name) == S_IFDIR; }

// The absolute path of an existing file or folder, every symbolic link
// resolved ("" for a name that does not exist); on Windows the absolute
// path as written, in lower case, as names there ignore case.
std::string realPath(const std::string& name)
{
    if (name.empty() || fileKind(name) == 0) {
        return "";
    }
#if defined(_WIN32)
    char* got = _fullpath(nullptr, name.c_str(), 0);
    if (!got) {
        return "";
    }
    std::string path(got);
    std::free(got);
    for (char& c : path) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return path;
#else
    char* got = realpath(name.c_str(), nullptr);
    if (!got) {
        return "";
    }
    std::string path(got);
    std::free(got);
    return path;
#endif
}

std::string joinPath(const std::string& folder, const std::string& name)
{
    if (folder.empty()) {
        return name;
    }
    if (std::strchr(SEPARATORS, folder.back())) {
        return folder + name;
    }
    return folder + "/" + name;
}

// name's folder as written ("" for none; "/" for a file at the root) and
// its own name.
void splitName(const std::string& name, std::string* folder, std::string* own)
{
    const std::size_t cut = name.find_last_of(SEPARATORS);
    if (cut == std::string::npos) {
        folder->clear();
        *own = name;
        return;
    }
    *folder = name.substr(0, cut == 0 ? 1 : cut);
    *own = name.substr(cut + 1);
}

std::string randomTag()
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    static std::mt19937 generator{std::random_device{}() ^
                                  static_cast<unsigned>(reinterpret_cast<std::size_t>(&letters))};
    std::uniform_int_distribution<int> pick(0, 61);
    std::string tag(6, 'x');
    for (char& c : tag) {
        c = letters[pick(generator)];
    }
    return tag;
}

// A hidden name beside name for a file that does not exist yet:
// .NAME.XXXXXX.tmp, created (exclusively) and opened for writing.
std::FILE* createBeside(const std::string& name, std::string* temp)
{
    std::string folder, own;
    splitName(name, &folder, &own);
    for (int attempt = 0; attempt < 100; ++attempt) {
        *temp = joinPath(folder, "." + own + "." + randomTag() + ".tmp");
#if defined(_WIN32)
        const int fd =
            _open(temp->c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
        if (fd >= 0) {
            return _fdopen(fd, "wb");
        }
#else
        const int fd = open(temp->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            std::FILE* f = fdopen(fd, "wb");
            if (!f) {
                close(fd);
            }
            return f;
        }
#endif
        if (errno != EEXIST) {
            return nullptr;
        }
    }
    return nullptr;
}

// Renames from to to, replacing a file of that name; "" or why not.
std::string moveFile(const std::string& from, const std::string& to)
{
#if defined(_WIN32)
    if (MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        return "";
    }
    return "error " + std::to_string(static_cast<unsigned long>(GetLastError()));
#else
    if (std::rename(from.c_str(), to.c_str()) == 0) {
        return "";
    }
    return std::strerror(errno);
#endif
}

void move(const char* who, const std::string& from, const std::string& to)
{
    const std::string why = moveFile(from, to);
    if (!why.empty()) {
        refuse(
            format("%s: cannot rename %s to %s: %s", who, from.c_str(), to.c_str(), why.c_str()));
    }
}

void closePending(const char* who, PendingFile* f)
{
    std::FILE* file = f->file;
    f->file = nullptr;
    if (std::fclose(file) != 0) {
        refuse(format("%s: cannot finish writing %s.", who, f->temp.c_str()));
    }
}

}  // namespace

bool isRegularFile(const std::string& name) { return fileKind(name) == S_IFREG; }

void checkOutputs(const char* who, const std::vector<std::string>& outputs,
                  const std::vector<std::string>& inputs,
                  const std::function<std::string(std::size_t)>& role)
{
    std::vector<std::string> places;
    for (const std::string& name : outputs) {
        if (name.empty()) {
            refuse(format("%s: the output file name is empty.", who));
        }
        std::string folder, own;
        splitName(name, &folder, &own);
        // A trailing backslash is refused everywhere, as on Windows.
        if (name.back() == '/' || name.back() == '\\' || own.empty() || own == "." || own == ".." ||
            isFolder(name)) {
            refuse(
                format("%s: the output %s is a folder; give it a file name.", who, name.c_str()));
        }
        if (folder.empty()) {
            folder = ".";
        }
        const std::string real = realPath(folder);
        if (real.empty() || !isFolder(folder)) {
            refuse(format("%s: cannot write %s: its folder %s does not exist.", who, name.c_str(),
                          folder.c_str()));
        }
#if defined(_WIN32)
        std::string lowered = own;
        for (char& c : lowered) {
            if (c >= 'A' && c <= 'Z') {
                c = static_cast<char>(c - 'A' + 'a');
            }
        }
        places.push_back(joinPath(real, lowered));
#else
        places.push_back(joinPath(real, own));
#endif
        places.push_back(realPath(name));
    }
    // A list names the same files many times over (a record set listed
    // again, a file of two channels on two lines): each name is resolved
    // once.
    std::vector<std::string> targets(inputs.size());
    std::unordered_map<std::string, std::size_t> first;
    for (std::size_t j = 0; j < inputs.size(); ++j) {
        const auto seen = first.emplace(inputs[j], j);
        targets[j] = seen.second ? realPath(inputs[j]) : targets[seen.first->second];
    }
    for (std::size_t i = 0; i < places.size(); ++i) {
        if (places[i].empty()) {
            continue;
        }
        for (std::size_t j = 0; j < targets.size(); ++j) {
            if (!targets[j].empty() && targets[j] == places[i]) {
                refuse(format("%s: writing %s would replace %s, %s.", who, outputs[i / 2].c_str(),
                              inputs[j].c_str(), role(j).c_str()));
            }
        }
    }
}

PendingFile::~PendingFile()
{
    if (file) {
        std::fclose(file);
    }
    if (!temp.empty()) {
        std::remove(temp.c_str());
    }
}

void openPending(const char* who, const std::string& name, PendingFile* f)
{
    f->name = name;
    f->file = createBeside(name, &f->temp);
    if (!f->file) {
        const std::string temp = f->temp;
        f->temp.clear();
        refuse(
            format("%s: cannot write %s (in the folder of %s).", who, temp.c_str(), name.c_str()));
    }
    // Large writes: a table's rows are written a record at a time. The
    // buffer is given, as the C library may keep its own size otherwise.
    f->buffer.resize(std::size_t{1} << 20);
    std::setvbuf(f->file, f->buffer.data(), _IOFBF, f->buffer.size());
}

void writePending(const char* who, PendingFile* f, const std::string& text)
{
    if (!text.empty() && std::fwrite(text.data(), 1, text.size(), f->file) != text.size()) {
        refuse(format("%s: cannot finish writing %s.", who, f->temp.c_str()));
    }
}

void commitPair(const char* who, PendingFile* table, PendingFile* errors)
{
    closePending(who, table);
    closePending(who, errors);
    std::string aside;
    if (isRegularFile(errors->name)) {
        // A free hidden name beside it: created, then replaced by the rename.
        std::FILE* held = createBeside(errors->name, &aside);
        if (!held) {
            refuse(format("%s: cannot write %s (in the folder of %s).", who, aside.c_str(),
                          errors->name.c_str()));
        }
        std::fclose(held);
        const std::string why = moveFile(errors->name, aside);
        if (!why.empty()) {
            std::remove(aside.c_str());
            refuse(format("%s: cannot rename %s to %s: %s", who, errors->name.c_str(),
                          aside.c_str(), why.c_str()));
        }
    }
    const std::string why = moveFile(table->temp, table->name);
    if (!why.empty()) {
        if (!aside.empty()) {
            move(who, aside, errors->name);
        }
        refuse(format("%s: cannot rename %s to %s: %s", who, table->temp.c_str(),
                      table->name.c_str(), why.c_str()));
    }
    table->temp.clear();
    const std::string whyErrors = moveFile(errors->temp, errors->name);
    if (!whyErrors.empty()) {
        if (!aside.empty()) {
            std::remove(aside.c_str());
        }
        refuse(
            format("%s: %s is written but its errors file is not: %s: cannot rename %s to %s: "
                   "%s",
                   who, table->name.c_str(), who, errors->temp.c_str(), errors->name.c_str(),
                   whyErrors.c_str()));
    }
    errors->temp.clear();
    if (!aside.empty()) {
        std::remove(aside.c_str());
    }
}
