// Whether the processor has an instruction set, read from the compiler
// runtime's feature bits.
#include "instruction_sets.h"

bool processorHas(InstructionSet set)
{
#if defined(OSC_HAVE_SSE2_KERNELS)
    // Code built for SSE2 runs only where the processor has it.
    if (set == ISA_SSE2) {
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
    switch (set) {
    case ISA_SSE2:
        return __builtin_cpu_supports("sse2") != 0;
    case ISA_AVX:
        return __builtin_cpu_supports("avx") != 0;
    case ISA_AVX512:
        return __builtin_cpu_supports("avx512f") != 0;
    }
    return false;
#else
    // No reading of the feature bits here, and no wider kernel to run
    // (instruction_sets.h).
    (void)set;
    return false;
#endif
}
