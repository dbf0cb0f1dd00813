# The Windows build (cross-compiled with cmake/mingw-w64-x86_64.cmake): GoogleTest from Debian's
# sources, the C++ runtime DLLs beside the programs, and Wine to run the tests.

# GoogleTest built for the target from the sources that libgtest-dev installs.
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

# The runtime DLLs the programs load, copied beside them.
set(ORVANE_RUNTIME_DLLS libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
foreach(dll ${ORVANE_RUNTIME_DLLS})
  find_file(ORVANE_RUNTIME_${dll} ${dll} PATHS ${ORVANE_MINGW_RUNTIME_DIRS} NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
  if(NOT ORVANE_RUNTIME_${dll})
    message(FATAL_ERROR "The mingw-w64 runtime DLL ${dll} was not found in ${ORVANE_MINGW_RUNTIME_DIRS}")
  endif()
  file(COPY ${ORVANE_RUNTIME_${dll}} DESTINATION ${CMAKE_BINARY_DIR}/bin)
endforeach()

# Tests run through Wine in a prefix of the build's own (make test-windows prepares it).
set(ORVANE_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_SOURCE_DIR}/cmake/wine-run;${ORVANE_WINEPREFIX})
