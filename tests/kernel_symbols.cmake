# Fails when an instruction-set kernel of osccore defines a weak or unique
# symbol (an inline function, a template, a static of either): the linker
# keeps one copy of such a symbol for the whole program, perhaps the one built
# for the wider instruction set, and a processor without it would then fault
# in code outside the kernel's own dispatch. With OBJDUMP, also fails when
# any code of the library uses a fused multiply-add (-mavx512f allows them;
# -ffp-contract=off must keep them out, or the bits change), or when an
# AVX-512 kernel file (the sweep's, RotD's, the pair measures') holds no
# 512-bit register. Each kernel file exports its table of operations
# (SWEEP_*_KERNELS, ROTD_*_OPS, MEASURES_*_OPS, instruction_sets.h), the
# operations themselves of internal linkage; the
# check fails if it finds no table, or no spectra kernel (responsepeaks's, the
# sweep's kernel templates with SPECTRA true) in the sweep's kernel files.
#   cmake -DNM=nm [-DOBJDUMP=objdump] -DLIBRARY=libosccore.a -P kernel_symbols.cmake
execute_process(COMMAND ${NM} -A --defined-only ${LIBRARY}
  OUTPUT_VARIABLE symbols RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${NM} failed on ${LIBRARY}")
endif()
string(REPLACE "\n" ";" lines "${symbols}")
set(kernels 0)
set(spectra 0)
set(bad "")
foreach(line IN LISTS lines)
  if(line MATCHES "(sweep|rotd|measures)_kernel_[a-z0-9]+\\.cpp\\.o")
    if(line MATCHES " [DR] (SWEEP_[A-Z0-9]+_KERNELS|ROTD_[A-Z0-9]+_OPS|MEASURES_[A-Z0-9]+_OPS)$")
      math(EXPR kernels "${kernels} + 1")
    elseif(line MATCHES "sweep_kernel_[a-z0-9]+\\.cpp\\.o:.* t [_A-Za-z0-9]*(oneCount|mixedCount)KernelILi[0-9]+ELb1E")
      math(EXPR spectra "${spectra} + 1")
    elseif(line MATCHES " [WVu] ")
      string(APPEND bad "\n  ${line}")
    endif()
  endif()
endforeach()
if(kernels EQUAL 0)
  message(FATAL_ERROR "no kernel table found in ${LIBRARY}")
endif()
if(spectra EQUAL 0)
  message(FATAL_ERROR "no spectra kernel found in ${LIBRARY}")
endif()
if(bad)
  message(FATAL_ERROR "kernel files define symbols the linker may merge:${bad}")
endif()
if(OBJDUMP)
  execute_process(COMMAND ${OBJDUMP} -d ${LIBRARY} OUTPUT_VARIABLE code RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${OBJDUMP} failed on ${LIBRARY}")
  endif()
  string(REGEX MATCHALL "[ \t]v?f(n?m(add|sub)|maddsub|msubadd)[0-9]+[a-z]*[ \t][^\n]*" fused "${code}")
  if(fused)
    list(GET fused 0 first)
    message(FATAL_ERROR "fused multiply-adds in ${LIBRARY}, e.g.${first}")
  endif()
  foreach(object IN ITEMS sweep_kernel_avx512.cpp.o rotd_kernel_avx512.cpp.o
    measures_kernel_avx512.cpp.o)
    string(FIND "${code}" "${object}" at)
    if(at GREATER -1)
      # That object's code alone: up to the next member's heading.
      string(SUBSTRING "${code}" ${at} -1 avx512)
      string(FIND "${avx512}" "\n" eol)
      string(SUBSTRING "${avx512}" ${eol} -1 avx512)
      string(FIND "${avx512}" "file format" next)
      if(next GREATER -1)
        string(SUBSTRING "${avx512}" 0 ${next} avx512)
      endif()
      string(FIND "${avx512}" "%zmm" zmm)
      if(zmm EQUAL -1)
        message(FATAL_ERROR "${object}: the AVX-512 kernels use no 512-bit register")
      endif()
    endif()
  endforeach()
endif()
message(STATUS "${kernels} kernel tables, ${spectra} spectra kernels, no merged symbols")
