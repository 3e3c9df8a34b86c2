// Drives plug-ins through the stand-in host from a text request, for tests.
//
//   standin_harness REQUEST RESPONSE   runs the commands of one file ("-" for
//                                      stdin or stdout)
//   standin_harness --serve            reads "run REQUEST" lines from stdin and
//                                      answers each with "done" once the
//                                      response, REQUEST.out, is complete
//
// Commands, one a line, each answered by the lines shown:
//   load NAME PATH          loaded NAME | failed NAME REASON
//   call NAME NLHS NRHS     then NRHS argument lines (below);
//                           a line "printed TEXT" if the call printed,
//                           a line "warned ID MESSAGE" for each warning the
//                           call gave (ID "-" for none), then
//                           raised MESSAGE | returned SLOTS, then one output
//                           line per slot 0..max(NLHS,1)-1 (below, or "none")
//   strings FIRST LAST PATH string ID TEXT (or "(none)") for ids FIRST to
//                           LAST of the module's string table, read with
//                           the Windows resource calls
//   x87 53|64               x87 PC   (Windows on x86: the x87 unit's precision
//                           control, as a host process may have set it)
//   live                    live N   (arrays not yet freed)
// Arrays, in arguments and outputs:
//   full CLASS ROWS COLS real|complex V...   ROWS*COLS values in column order,
//                                             then as many imaginary ones; an
//                                             output of more than two
//                                             dimensions has COLS D2xD3...
//   sparse CLASS ROWS COLS real|complex NNZ (ROW COL V [VI])...   0-based
//   full cell ROWS COLS real ELEMENT...      an argument cell: its ROWS*COLS
//                                             elements in column order, each
//                                             an argument in these forms
//   struct ROWS COLS NFIELDS NAME...         an output struct, then one line
//                                             per field of each element: an
//                                             array line, or "empty"
//   cell ROWS COLS                           an output cell, then one line
//                                             per element, likewise
//   char ROWS COLS CODE...                   an output char array, its
//                                             character codes in column order
// CLASS is double, single, int8 ... uint64, logical, char, cell, struct or
// function; values are the 16 hex digits of a double's bits, converted to the
// class on the way in. A message has "\" and newlines written as "\\" and "\n".
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#if defined(_WIN32)
#include <float.h>
#include <windows.h>
#endif

#include "standin_host.h"

namespace {

const char* const CLASS_NAMES[] = {"double",  "single", "int8",   "uint8",  "int16",
                                   "uint16",  "int32",  "uint32", "int64",  "uint64",
                                   "logical", "char",   "cell",   "struct", "function"};
const int CLASS_COUNT = sizeof CLASS_NAMES / sizeof CLASS_NAMES[0];

struct Failure {
    std::string why;
};

[[noreturn]] void fail(const std::string& why) { throw Failure{why}; }

std::string hexOf(double d)
{
    std::uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    char text[17];
    for (int i = 15; i >= 0; --i) {
        text[i] = "0123456789abcdef"[bits & 0xf];
        bits >>= 4;
    }
    text[16] = '\0';
    return text;
}

double doubleOf(const std::string& hex)
{
    if (hex.size() != 16) {
        fail("bad value " + hex);
    }
    std::uint64_t bits = 0;
    for (char ch : hex) {
        int v;
        if (ch >= '0' && ch <= '9') {
            v = ch - '0';
        } else if (ch >= 'a' && ch <= 'f') {
            v = ch - 'a' + 10;
        } else if (ch >= 'A' && ch <= 'F') {
            v = ch - 'A' + 10;
        } else {
            fail("bad value " + hex);
        }
        bits = (bits << 4) | static_cast<std::uint64_t>(v);
    }
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

StandinClass classOf(const std::string& name)
{
    for (int i = 0; i < CLASS_COUNT; ++i) {
        if (name == CLASS_NAMES[i]) {
            return static_cast<StandinClass>(i);
        }
    }
    fail("unknown class " + name);
}

template <class T>
T word(std::istream& in, const char* what)
{
    T value;
    if (!(in >> value)) {
        fail(std::string("missing ") + what);
    }
    return value;
}

// The host's conversion of a double to an integer class: round to nearest,
// saturate, NaN to 0.
template <class T>
T toInteger(double d)
{
    if (d != d) {
        return 0;
    }
    const double r = d < 0 ? -std::floor(-d + 0.5) : std::floor(d + 0.5);
    if (r <= static_cast<double>(std::numeric_limits<T>::min())) {
        return std::numeric_limits<T>::min();
    }
    if (r >= static_cast<double>(std::numeric_limits<T>::max())) {
        return std::numeric_limits<T>::max();
    }
    return static_cast<T>(r);
}

void store(StandinClass c, void* data, std::size_t k, double d)
{
    switch (c) {
    case STANDIN_DOUBLE:
        static_cast<double*>(data)[k] = d;
        break;
    case STANDIN_SINGLE:
        static_cast<float*>(data)[k] = static_cast<float>(d);
        break;
    case STANDIN_INT8:
        static_cast<std::int8_t*>(data)[k] = toInteger<std::int8_t>(d);
        break;
    case STANDIN_UINT8:
        static_cast<std::uint8_t*>(data)[k] = toInteger<std::uint8_t>(d);
        break;
    case STANDIN_INT16:
        static_cast<std::int16_t*>(data)[k] = toInteger<std::int16_t>(d);
        break;
    case STANDIN_UINT16:
        static_cast<std::uint16_t*>(data)[k] = toInteger<std::uint16_t>(d);
        break;
    case STANDIN_INT32:
        static_cast<std::int32_t*>(data)[k] = toInteger<std::int32_t>(d);
        break;
    case STANDIN_UINT32:
        static_cast<std::uint32_t*>(data)[k] = toInteger<std::uint32_t>(d);
        break;
    case STANDIN_INT64:
        static_cast<std::int64_t*>(data)[k] = toInteger<std::int64_t>(d);
        break;
    case STANDIN_UINT64:
        static_cast<std::uint64_t*>(data)[k] = toInteger<std::uint64_t>(d);
        break;
    case STANDIN_LOGICAL:
        static_cast<std::uint8_t*>(data)[k] = d != 0;
        break;
    case STANDIN_CHAR:
        static_cast<std::uint16_t*>(data)[k] = toInteger<std::uint16_t>(d);
        break;
    default:
        break;
    }
}

mxArray* readArray(std::istream& in)
{
    const std::string kind = word<std::string>(in, "array kind");
    const StandinClass c = classOf(word<std::string>(in, "class"));
    const int rows = word<int>(in, "rows");
    const int columns = word<int>(in, "columns");
    const std::string part = word<std::string>(in, "real or complex");
    if (rows < 0 || columns < 0 || (part != "real" && part != "complex")) {
        fail("bad array header");
    }
    const bool isComplex = part == "complex";
    // A cell: its elements follow, each an array in this form.
    if (kind == "full" && c == STANDIN_CELL) {
        mxArray* a = mxCreateCellMatrix(rows, columns);
        const int n = rows * columns;
        for (int k = 0; k < n; ++k) {
            mxSetCell(a, k, readArray(in));
        }
        return a;
    }
    if (kind == "full") {
        mxArray* a = standinCreateFull(c, rows, columns, isComplex);
        const std::size_t n = standinStoredCount(a);
        for (int half = 0; half < (isComplex ? 2 : 1); ++half) {
            void* data = half == 0 ? standinRealData(a) : standinImagData(a);
            for (std::size_t k = 0; k < n; ++k) {
                store(c, data, k, doubleOf(word<std::string>(in, "value")));
            }
        }
        return a;
    }
    if (kind == "sparse") {
        const int nnz = word<int>(in, "nonzero count");
        if (nnz < 0) {
            fail("bad nonzero count");
        }
        std::vector<int> r(static_cast<std::size_t>(nnz)), j(r.size());
        std::vector<double> re(r.size()), im(r.size());
        for (std::size_t k = 0; k < r.size(); ++k) {
            r[k] = word<int>(in, "row");
            j[k] = word<int>(in, "column");
            re[k] = doubleOf(word<std::string>(in, "value"));
            im[k] = isComplex ? doubleOf(word<std::string>(in, "value")) : 0.0;
        }
        return standinCreateSparse(c, rows, columns, isComplex, nnz, r.data(), j.data(), re.data(),
                                   im.data());
    }
    fail("unknown array kind " + kind);
}

void writeArray(std::ostream& out, mxArray* a)
{
    if (!a) {
        out << "none\n";
        return;
    }
    const StandinClass c = standinClassOf(a);
    // A struct: its size and field names on one line, then the value of
    // each field of each element (element by element, fields in order), one
    // array line each.
    if (c == STANDIN_STRUCT) {
        const int fields = standinFieldCount(a);
        const int elements = static_cast<int>(mxGetM(a) * mxGetN(a));
        out << "struct " << mxGetM(a) << ' ' << mxGetN(a) << ' ' << fields;
        for (int f = 0; f < fields; ++f) {
            out << ' ' << standinFieldName(a, f);
        }
        out << '\n';
        for (int k = 0; k < elements; ++k) {
            for (int f = 0; f < fields; ++f) {
                mxArray* value = standinFieldValue(a, k, f);
                if (value == nullptr) {
                    out << "empty\n";
                } else {
                    writeArray(out, value);
                }
            }
        }
        return;
    }
    // A char array: its size and character codes on one line.
    if (c == STANDIN_CHAR) {
        out << "char " << mxGetM(a) << ' ' << mxGetN(a);
        const std::uint16_t* chars = static_cast<const std::uint16_t*>(standinRealData(a));
        for (std::size_t k = 0; k < standinStoredCount(a); ++k) {
            out << ' ' << chars[k];
        }
        out << '\n';
        return;
    }
    // A cell array: its size on one line, then each element's value (in
    // column order), one array line each.
    if (c == STANDIN_CELL) {
        const int elements = static_cast<int>(mxGetM(a) * mxGetN(a));
        out << "cell " << mxGetM(a) << ' ' << mxGetN(a) << '\n';
        for (int k = 0; k < elements; ++k) {
            mxArray* value = standinCellValue(a, k);
            if (value == nullptr) {
                out << "empty\n";
            } else {
                writeArray(out, value);
            }
        }
        return;
    }
    if (c != STANDIN_DOUBLE || mxIsSparse(a)) {
        out << "other " << CLASS_NAMES[c] << ' ' << mxGetM(a) << ' ' << mxGetN(a) << '\n';
        return;
    }
    const bool isComplex = mxIsComplex(a);
    // COLS of an array of more than two dimensions lists them, D2xD3...
    int dims[8];
    const int ndim = standinDimensions(a, dims, 8);
    out << "full double " << mxGetM(a) << ' ';
    if (ndim > 2 && ndim <= 8) {
        for (int k = 1; k < ndim; ++k) {
            out << (k > 1 ? "x" : "") << dims[k];
        }
    } else {
        out << mxGetN(a);
    }
    out << (isComplex ? " complex" : " real");
    const std::size_t n = standinStoredCount(a);
    for (int half = 0; half < (isComplex ? 2 : 1); ++half) {
        const double* data =
            static_cast<const double*>(half == 0 ? standinRealData(a) : standinImagData(a));
        for (std::size_t k = 0; k < n; ++k) {
            out << ' ' << hexOf(data[k]);
        }
    }
    out << '\n';
}

std::string escaped(const std::string& text)
{
    std::string e;
    for (char ch : text) {
        if (ch == '\\') {
            e += "\\\\";
        } else if (ch == '\n') {
            e += "\\n";
        } else {
            e += ch;
        }
    }
    return e;
}

std::string restOfLine(std::istream& in)
{
    std::string rest;
    std::getline(in, rest);
    const std::size_t start = rest.find_first_not_of(' ');
    return start == std::string::npos ? std::string() : rest.substr(start);
}

std::map<std::string, MexFunction> plugins;

void callPlugin(std::istream& in, std::ostream& out)
{
    const std::string name = word<std::string>(in, "plug-in name");
    const int nlhs = word<int>(in, "output count");
    const int nrhs = word<int>(in, "input count");
    const auto found = plugins.find(name);
    if (found == plugins.end()) {
        fail("plug-in not loaded: " + name);
    }
    if (nlhs < 0 || nrhs < 0) {
        fail("bad counts");
    }
    std::vector<const mxArray*> inputs;
    for (int i = 0; i < nrhs; ++i) {
        inputs.push_back(readArray(in));
    }
    standinClearWarnings();
    const standin::Outcome r = standin::call(found->second, nlhs, inputs);
    for (const mxArray* a : inputs) {
        standinDestroy(const_cast<mxArray*>(a));
    }
    // What the plug-in printed, then its warnings, in order, before its
    // outputs or its error.
    if (standinPrinted()[0] != '\0') {
        out << "printed " << escaped(standinPrinted()) << '\n';
    }
    for (int k = 0; k < standinWarningCount(); ++k) {
        char id[256];
        char message[4096];
        standinWarning(k, id, sizeof id, message, sizeof message);
        out << "warned " << (id[0] ? id : "-") << ' ' << escaped(message) << '\n';
    }
    if (r.raised) {
        out << "raised " << escaped(r.message) << '\n';
        return;
    }
    out << "returned " << r.outputs.size() << '\n';
    for (mxArray* a : r.outputs) {
        writeArray(out, a);
        standinDestroy(a);
    }
}

void resourceStrings(std::istream& in, std::ostream& out)
{
    const int first = word<int>(in, "first id");
    const int last = word<int>(in, "last id");
    const std::string path = restOfLine(in);
#if defined(_WIN32)
    HMODULE module = LoadLibraryExA(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!module) {
        fail("cannot open " + path);
    }
    for (int id = first; id <= last; ++id) {
        char text[256];
        const int n = LoadStringA(module, static_cast<UINT>(id), text, sizeof text);
        out << "string " << id << ' '
            << (n > 0 ? std::string(text, static_cast<std::size_t>(n)) : std::string("(none)"))
            << '\n';
    }
    FreeLibrary(module);
#else
    (void)first;
    (void)last;
    (void)out;
    fail("string resources are read on Windows only: " + path);
#endif
}

void x87Precision(std::istream& in, std::ostream& out)
{
    const int bits = word<int>(in, "precision");
#if defined(_WIN32) && defined(__i386__)
    if (bits != 53 && bits != 64) {
        fail("x87 precision is 53 or 64");
    }
    _controlfp(bits == 53 ? _PC_53 : _PC_64, _MCW_PC);
    out << "x87 " << ((_controlfp(0, 0) & _MCW_PC) == _PC_53 ? 53 : 64) << '\n';
#else
    (void)bits;
    (void)out;
    fail("x87 precision is set on 32-bit Windows only");
#endif
}

// Runs every command of in; false after a malformed request (reported as
// "failed REASON", the rest of the request skipped).
bool runCommands(std::istream& in, std::ostream& out)
{
    std::string command;
    while (in >> command) {
        try {
            if (command == "load") {
                const std::string name = word<std::string>(in, "plug-in name");
                const std::string path = restOfLine(in);
                char why[512];
                if (MexFunction f = standinLoad(path.c_str(), why, sizeof why)) {
                    plugins[name] = f;
                    out << "loaded " << name << '\n';
                } else {
                    out << "failed " << name << ' ' << escaped(why) << '\n';
                }
            } else if (command == "call") {
                callPlugin(in, out);
            } else if (command == "strings") {
                resourceStrings(in, out);
            } else if (command == "x87") {
                x87Precision(in, out);
            } else if (command == "live") {
                out << "live " << standinLiveArrays() << '\n';
            } else {
                fail("unknown command " + command);
            }
        } catch (const Failure& f) {
            out << "failed " << escaped(f.why) << '\n';
            return false;
        }
    }
    return true;
}

bool runFile(const std::string& request, const std::string& response)
{
    std::ifstream inFile;
    std::ofstream outFile;
    if (request != "-") {
        inFile.open(request, std::ios::binary);
        if (!inFile) {
            std::cerr << "standin_harness: cannot read " << request << '\n';
            return false;
        }
    }
    if (response != "-") {
        outFile.open(response, std::ios::binary);
        if (!outFile) {
            std::cerr << "standin_harness: cannot write " << response << '\n';
            return false;
        }
    }
    std::istream& in = request == "-" ? std::cin : inFile;
    std::ostream& out = response == "-" ? std::cout : outFile;
    const bool ok = runCommands(in, out);
    out.flush();
    return ok && out.good();
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 3) {
        return runFile(argv[1], argv[2]) ? 0 : 1;
    }
    if (argc == 2 && std::strcmp(argv[1], "--serve") == 0) {
        std::string line;
        while (std::getline(std::cin, line)) {
            if (line.compare(0, 4, "run ") != 0) {
                std::cout << "failed expected: run REQUEST" << std::endl;
                continue;
            }
            std::string request = line.substr(4);
            if (!request.empty() && request.back() == '\r') {
                request.pop_back();
            }
            runFile(request, request + ".out");
            std::cout << "done" << std::endl;
        }
        return 0;
    }
    std::cerr << "usage: standin_harness REQUEST RESPONSE | standin_harness --serve\n";
    return 2;
}
