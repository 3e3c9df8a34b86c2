# Where the mingw-w64 cross compiler for i686 is present, the build also
# configures this same source tree for 32-bit Windows (build/windows) and
# builds the plug-ins oscstep.mexw32 and oscpeaks.mexw32 there, with the
# stand-in host its tests run them in. The native build's tests find them
# through OSC_WINDOWS_BINARY_DIR (empty when there is no cross build).
option(OSC_WINDOWS "Cross-build the 32-bit Windows plug-ins when mingw-w64 is found" ON)
set(OSC_WINDOWS_BINARY_DIR "")
if(CMAKE_CROSSCOMPILING OR NOT OSC_WINDOWS)
  return()
endif()
find_program(OSC_MINGW_CXX NAMES i686-w64-mingw32-g++)
if(NOT OSC_MINGW_CXX)
  message(STATUS "i686-w64-mingw32-g++ not found: the 32-bit Windows plug-ins are not built")
  return()
endif()

include(ExternalProject)
set(OSC_WINDOWS_BINARY_DIR ${PROJECT_BINARY_DIR}/windows)
ExternalProject_Add(windows_plugins
  SOURCE_DIR ${PROJECT_SOURCE_DIR}
  BINARY_DIR ${OSC_WINDOWS_BINARY_DIR}
  PREFIX ${PROJECT_BINARY_DIR}/windows-ep
  CMAKE_ARGS
    -DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/windows/toolchain-i686.cmake
    -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE}
    -DOSC_BUILD_TESTS=OFF
    -DOSC_WERROR=${OSC_WERROR}
  BUILD_ALWAYS TRUE
  INSTALL_COMMAND "")
