# The memory-safety build: every target compiled with clang's AddressSanitizer
# and UndefinedBehaviorSanitizer (float-to-int overflow included), any finding
# fatal, and the coverage hooks libFuzzer needs. The plug-ins get the ASan
# runtime from the host: Octave, which is not itself instrumented, runs with
# the shared runtime preloaded (OSC_ASAN_RUNTIME). Programs link the runtime
# statically, except those Octave starts, which inherit the preload and so
# must use the same shared runtime (osc_shared_asan).
option(OSC_SANITIZE "Build everything with ASan and UBSan (clang), plus the fuzzers" OFF)

if(OSC_SANITIZE)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "OSC_SANITIZE needs clang (configure with CMAKE_CXX_COMPILER=clang++-14)")
  endif()
  execute_process(
    COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libclang_rt.asan-${CMAKE_SYSTEM_PROCESSOR}.so
    OUTPUT_VARIABLE OSC_ASAN_RUNTIME OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT IS_ABSOLUTE "${OSC_ASAN_RUNTIME}" OR NOT EXISTS "${OSC_ASAN_RUNTIME}")
    message(FATAL_ERROR "the shared ASan runtime of ${CMAKE_CXX_COMPILER} is missing (Debian: libclang-rt-14-dev)")
  endif()

  # Floating-point division by zero is not in the set: the numerics rely on
  # IEEE infinities and NaNs there.
  set(osc_sanitizers address,undefined,float-cast-overflow)
  add_compile_options(-fsanitize=${osc_sanitizers} -fno-sanitize-recover=all
    -fsanitize=fuzzer-no-link -fno-omit-frame-pointer -g)
  add_link_options(-fsanitize=${osc_sanitizers})

  # What every run under the sanitizers gets: the first finding ends the
  # process with a report. Octave's own allocations are never freed at exit,
  # so leak checking is off.
  set(OSC_SANITIZER_ENV
    "ASAN_OPTIONS=detect_leaks=0:halt_on_error=1:abort_on_error=0:exitcode=86:symbolize=1"
    "UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1:exitcode=87")
endif()

# For a program run from inside the preloaded Octave: link the shared runtime.
function(osc_shared_asan target)
  if(OSC_SANITIZE)
    get_filename_component(dir "${OSC_ASAN_RUNTIME}" DIRECTORY)
    target_link_options(${target} PRIVATE -shared-libasan "LINKER:-rpath,${dir}")
  endif()
endfunction()
