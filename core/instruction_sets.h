// The paths both engines (the sweep's, RotD's) run on, one per instruction
// set they have kernels in: which ones a build has, whether the processor
// running it has them, their names, and the widest. Both ask here and
// nowhere else.
#pragma once

// SSE2 wherever the compiler targets it (x86-64, and 32-bit x86 built with
// SSE2). AVX and AVX-512F on x86-64 with GCC or Clang outside Windows:
// Windows' 64-bit ABI gives GCC no way to align the stack for 256-bit and
// 512-bit spills, 32-bit Windows aligns it to 4 bytes only, and MSVC builds
// the core with its own flags (inst/build_plugins.m). A kernel file compiled
// elsewhere is empty.
#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#define OSC_HAVE_SSE2_KERNELS 1
#endif
#if defined(__x86_64__) && defined(__GNUC__) && !defined(_WIN32)
#define OSC_HAVE_AVX_KERNELS 1
#define OSC_HAVE_AVX512_KERNELS 1
#endif

// Vectors of one substep count an SSE2 kernel of either engine keeps in
// flight: three on x86-64, but two on 32-bit x86, where three need more than
// its eight vector registers.
#if defined(__x86_64__) || defined(_M_X64)
constexpr int SSE2_CHAINS = 3;
#else
constexpr int SSE2_CHAINS = 2;
#endif

// Vectors of mixed substep counts a kernel of either engine keeps in
// flight: each carries its own counts and excitation, so two with sixteen
// vector registers (SSE2, AVX; measured on an AMD EPYC, Zen 3: three or four
// spill and are slower) and three with AVX-512's 32, where two wait on a
// substep's latency (on an AMD EPYC of Zen 5, three took 13 % less time on
// the sweep's short job and 19 % less on its distinct one; four more than
// three on the short job).
constexpr int MIXED_COUNT_CHAINS = 2;
constexpr int AVX512_MIXED_COUNT_CHAINS = 3;

// The ways an engine can run; every one gives the same bits.
enum Path {
    PATH_SCALAR,  // the plain loops, built everywhere
    PATH_SSE2,    // 128-bit SSE2: every x86 build (32-bit Windows included)
    PATH_AVX,     // 256-bit AVX, no AVX2 instruction (x86-64 outside Windows)
    PATH_AVX512   // 512-bit AVX-512F (x86-64 outside Windows)
};

// Every path, narrowest first.
constexpr Path EVERY_PATH[] = {PATH_SCALAR, PATH_SSE2, PATH_AVX, PATH_AVX512};
constexpr int PATH_COUNT = sizeof EVERY_PATH / sizeof EVERY_PATH[0];

// "scalar", "sse2", "avx", "avx512".
const char* pathName(Path path);

// True when the path is built into this library and the processor and the
// operating system can run it (for AVX and AVX-512F, the operating system
// saves their registers). A quick read, fit for every call. PATH_SCALAR is
// always available.
bool pathAvailable(Path path);

// The widest available path, the one the engines take. (The 128-bit AVX
// encoding gains nothing over SSE2 where 256-bit AVX runs, so there is no
// such path: each wider one does the same work in vectors twice as wide.)
Path fastestPath();

// An engine's table of operations for each path, null where the build has
// none (OSC_PATH_TABLE below), and the one of them to run on: the path's
// where it is available, else the plain loops' (tables[PATH_SCALAR], which
// may be null for an engine whose plain loop is not a table).
template <class Table>
const Table* tableFor(Path path, const Table* const (&tables)[PATH_COUNT])
{
    const Table* t = pathAvailable(path) ? tables[path] : nullptr;
    return t != nullptr ? t : tables[PATH_SCALAR];
}

// &TABLE where the build has the instruction set's kernels (SSE2, AVX or
// AVX512), else null: TABLE is defined only in a kernel file built for it.
#if defined(OSC_HAVE_SSE2_KERNELS)
#define OSC_SSE2_TABLE(TABLE) (&(TABLE))
#else
#define OSC_SSE2_TABLE(TABLE) nullptr
#endif
#if defined(OSC_HAVE_AVX_KERNELS)
#define OSC_AVX_TABLE(TABLE) (&(TABLE))
#define OSC_AVX512_TABLE(TABLE) (&(TABLE))
#else
#define OSC_AVX_TABLE(TABLE) nullptr
#define OSC_AVX512_TABLE(TABLE) nullptr
#endif
