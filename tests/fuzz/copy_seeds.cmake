# Copies the real records of the data folder DATA (formats/*/*, peer/*.AT2)
# into SEEDS, the fuzz_records fuzzer's seeds in the build tree; nothing
# where the folder is absent.
file(GLOB records "${DATA}/formats/*/*" "${DATA}/peer/*.AT2")
list(FILTER records EXCLUDE REGEX "\\.md$")
foreach(record IN LISTS records)
  if(NOT IS_DIRECTORY "${record}")
    file(COPY "${record}" DESTINATION "${SEEDS}")
  endif()
endforeach()
