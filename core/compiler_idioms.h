// The few things the core takes from the compiler rather than the language,
// each with a GCC and Clang form and an MSVC one (build_plugins compiles the
// core with MSVC for 64-bit Windows MATLAB). The functions have internal
// linkage, so that a kernel file built for a wider instruction set shares no
// copy of them with the rest (sweep_kernel_body.h).
#pragma once

#if defined(_MSC_VER) && !defined(__clang__)
#include <intrin.h>
#define OSC_MSVC 1
#endif

// Marks a function taking a printf-style pattern as argument P and its
// values from argument V on, so that the compiler checks the calls. The
// pattern has the C99 conversions (%zu, %lld) on every build: on Windows
// with GCC, the MinGW runtime's own formatting, which the library links in.
#if defined(OSC_MSVC)
#define OSC_PRINTF_LIKE(P, V)
#elif defined(_WIN32)
#define OSC_PRINTF_LIKE(P, V) __attribute__((format(gnu_printf, P, V)))
#else
#define OSC_PRINTF_LIKE(P, V) __attribute__((format(printf, P, V)))
#endif

namespace {

// The number of zero bits below the lowest set bit of bits, which is not 0.
inline int countTrailingZeros(unsigned bits)
{
#if defined(OSC_MSVC)
    unsigned long at;
    _BitScanForward(&at, bits);
    return static_cast<int>(at);
#else
    return __builtin_ctz(bits);
#endif
}

// Tells the compiler that memory may have changed, so that values kept in
// memory on purpose are not moved into registers; emits no instruction.
inline void compilerBarrier()
{
#if defined(OSC_MSVC)
    _ReadWriteBarrier();
#else
    __asm__ volatile("" ::: "memory");
#endif
}

}  // namespace
