# Fails unless each plug-in given in PLUGINS (a ;-list) exports, among its
# defined dynamic symbols, mexFunction alone. Run as cmake -DNM=... -DPLUGINS=... -P.
foreach(plugin ${PLUGINS})
  execute_process(COMMAND ${NM} -D --defined-only ${plugin}
    OUTPUT_VARIABLE out RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${NM} failed on ${plugin}")
  endif()
  string(REGEX MATCHALL "[^\n]+" lines "${out}")
  set(exported)
  foreach(line ${lines})
    string(REGEX REPLACE "^.* " "" symbol "${line}")
    list(APPEND exported ${symbol})
  endforeach()
  if(NOT exported STREQUAL "mexFunction")
    message(FATAL_ERROR "${plugin} exports: ${exported}")
  endif()
  message(STATUS "${plugin}: exports mexFunction only")
endforeach()
