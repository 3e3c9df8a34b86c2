# The 32-bit Windows plug-ins oscstep.mexw32 and oscpeaks.mexw32, built in the
# cross configure (cmake/mingw-i686.cmake) from the same gateway and core
# sources as the Octave ones, against our declarations of the host's calls
# (host_declarations.h) and import libraries made from our own lists of the
# names they import (libmx.def, libmex.def). Each exports only mexFunction
# (mexfunction.def) and carries the string table of version.rc as its one
# resource.
enable_language(RC)

set(import_dir ${CMAKE_CURRENT_BINARY_DIR}/import)
set(import_libs)
foreach(lib libmx libmex)
  add_custom_command(OUTPUT ${import_dir}/${lib}.dll.a
    COMMAND ${CMAKE_COMMAND} -E make_directory ${import_dir}
    COMMAND ${CMAKE_DLLTOOL} --input-def ${CMAKE_CURRENT_SOURCE_DIR}/${lib}.def
            --dllname ${lib}.dll --output-lib ${import_dir}/${lib}.dll.a
    DEPENDS ${lib}.def
    VERBATIM)
  list(APPEND import_libs ${import_dir}/${lib}.dll.a)
endforeach()
add_custom_target(osc_host_import_libs DEPENDS ${import_libs})

add_library(oschost OBJECT host_arrays.cpp)
target_compile_definitions(oschost PRIVATE OSC_OWN_HOST_DECLARATIONS)
osc_numeric_flags(oschost)

# The resource gets no compiler flags: windres takes none of them.
add_library(osc_version_resource OBJECT version.rc)

foreach(name oscstep oscpeaks)
  add_library(${name}_mexw32 MODULE ${name}.cpp mexfunction.def
    $<TARGET_OBJECTS:oschost> $<TARGET_OBJECTS:osc_version_resource>)
  target_compile_definitions(${name}_mexw32 PRIVATE OSC_OWN_HOST_DECLARATIONS)
  target_link_libraries(${name}_mexw32 PRIVATE osccore ${import_libs})
  add_dependencies(${name}_mexw32 osc_host_import_libs)
  set_target_properties(${name}_mexw32 PROPERTIES
    OUTPUT_NAME ${name} PREFIX "" SUFFIX ".mexw32"
    LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
  osc_numeric_flags(${name}_mexw32)
endforeach()

# The help files and the record reader beside the plug-ins, as in the Octave
# build: one folder on the host's path gives the functions, their help and
# the reader.
foreach(file oscstep.m oscpeaks.m readrecord.m)
  configure_file(${file} ${PROJECT_BINARY_DIR}/${file} COPYONLY)
endforeach()
