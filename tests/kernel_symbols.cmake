# Fails when an instruction-set kernel of osccore defines a weak or unique
# symbol (an inline function, a template, a static of either): the linker
# keeps one copy of such a symbol for the whole program, perhaps the one built
# for the wider instruction set, and a processor without it would then fault
# in code outside the kernel's own dispatch.
#   cmake -DNM=nm -DLIBRARY=libosccore.a -P kernel_symbols.cmake
execute_process(COMMAND ${NM} -A --defined-only ${LIBRARY}
  OUTPUT_VARIABLE symbols RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${NM} failed on ${LIBRARY}")
endif()
string(REPLACE "\n" ";" lines "${symbols}")
set(kernels 0)
set(bad "")
foreach(line IN LISTS lines)
  if(line MATCHES "(sweep|rotd)_kernel_[a-z0-9]+\\.cpp\\.o")
    if(line MATCHES " T [_A-Za-z0-9]*(sweep|rotd)Kernel")
      math(EXPR kernels "${kernels} + 1")
    elseif(line MATCHES " [WVu] ")
      string(APPEND bad "\n  ${line}")
    endif()
  endif()
endforeach()
if(kernels EQUAL 0)
  message(FATAL_ERROR "no kernel entry point found in ${LIBRARY}")
endif()
if(bad)
  message(FATAL_ERROR "kernel files define symbols the linker may merge:${bad}")
endif()
message(STATUS "${kernels} kernels, no merged symbols")
