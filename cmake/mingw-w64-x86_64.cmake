# Cross build for 64-bit Windows with Debian's mingw-w64, POSIX-threads flavour (the win32-threads
# flavour has no std::mutex or std::thread). Used by `make windows`.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ORVANE_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ORVANE_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ORVANE_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${ORVANE_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${ORVANE_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The C++ runtime (libstdc++, libgcc, winpthreads) is one set of DLLs shipped beside the
# programs, not linked into each: the programs and Orvane's DLLs hand std::string and
# exceptions to each other, which needs a single runtime.
set(ORVANE_MINGW_RUNTIME_DIRS /usr/lib/gcc/${ORVANE_MINGW_PREFIX}/12-posix /usr/${ORVANE_MINGW_PREFIX}/lib)
