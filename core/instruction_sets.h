// The instruction sets the vector paths are written in: which ones a build
// has kernels for, and whether the processor running it has them. Both
// engines (the sweep's paths, RotD's) ask here and nowhere else.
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

enum InstructionSet { ISA_SSE2, ISA_AVX, ISA_AVX512 };

// True when the processor and the operating system can run code in the
// instruction set (for AVX and AVX-512F, the operating system saves their
// registers). A quick read, fit for every call; it says nothing of whether
// this build has kernels in it (the macros above).
bool processorHas(InstructionSet set);
