# Floating-point and warning flags for every translation unit of the numerics
# and the plug-ins: each operation rounded to double on its own, no fused
# multiply-add, no fast-math, SSE2 arithmetic on 32-bit x86.
function(osc_numeric_flags target)
  target_compile_options(${target} PRIVATE
    -ffp-contract=off -fno-fast-math -fno-unsafe-math-optimizations
    -Wall -Wextra -Wconversion -Wshadow)
  if(OSC_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  if(CMAKE_SIZEOF_VOID_P EQUAL 4 AND CMAKE_SYSTEM_PROCESSOR MATCHES "86")
    target_compile_options(${target} PRIVATE -msse2 -mfpmath=sse)
  endif()
endfunction()
