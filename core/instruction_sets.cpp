// The paths' names and availability, read from the compiler runtime's
// feature bits.
#include "instruction_sets.h"

namespace {

// Whether the processor and the operating system run the path's
// instruction set.
bool processorHas(Path path)
{
#if defined(OSC_HAVE_SSE2_KERNELS)
    // Code built for SSE2 runs only where the processor has it.
    if (path == PATH_SSE2) {
        return true;
    }
#endif
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
    // The compiler runtime reads the processor's feature bits once, in its
    // own start-up, and counts AVX and AVX-512F as present only where the
    // operating system also saves the registers they use (XGETBV: the
    // 256-bit halves for AVX; the mask registers and all 32 512-bit
    // registers for AVX-512F), so asking it is a memory read. (Executing
    // CPUID at every call would cost microseconds under a hypervisor, which
    // traps it.) __builtin_cpu_init returns at once when that start-up has
    // run.
    __builtin_cpu_init();
    switch (path) {
    case PATH_SSE2:
        return __builtin_cpu_supports("sse2") != 0;
    case PATH_AVX:
        return __builtin_cpu_supports("avx") != 0;
    case PATH_AVX512:
        return __builtin_cpu_supports("avx512f") != 0;
    default:
        return false;
    }
#else
    // No reading of the feature bits here, and no wider kernel to run
    // (instruction_sets.h).
    (void)path;
    return false;
#endif
}

}  // namespace

const char* pathName(Path path)
{
    switch (path) {
    case PATH_SSE2:
        return "sse2";
    case PATH_AVX:
        return "avx";
    case PATH_AVX512:
        return "avx512";
    default:
        return "scalar";
    }
}

bool pathAvailable(Path path)
{
    switch (path) {
    case PATH_SCALAR:
        return true;
#if defined(OSC_HAVE_SSE2_KERNELS)
    case PATH_SSE2:
#endif
#if defined(OSC_HAVE_AVX_KERNELS)
    case PATH_AVX:
    case PATH_AVX512:
#endif
        return processorHas(path);
    default:
        return false;
    }
}

Path fastestPath()
{
    for (int p = PATH_COUNT - 1; p > 0; --p) {
        if (pathAvailable(EVERY_PATH[p])) {
            return EVERY_PATH[p];
        }
    }
    return PATH_SCALAR;
}
