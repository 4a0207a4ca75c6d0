# Cross-compiles for 64-bit Windows with Debian's MinGW-w64 (the posix thread
# model, which has std::thread and std::mutex), both for the static Qt that
# scripts/build-windows makes and for the programs built against it. The Qt
# install folder is handed in as CMAKE_PREFIX_PATH; the host's Qt tools (moc,
# rcc, uic) come from QT_HOST_PATH.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CALC_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${CALC_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${CALC_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${CALC_MINGW_PREFIX}-windres)
set(CMAKE_AR ${CALC_MINGW_PREFIX}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${CALC_MINGW_PREFIX}-gcc-ranlib-posix CACHE FILEPATH "")

# Libraries and headers only from the MinGW sysroot and the Windows Qt;
# programs (the host's Qt tools among them) from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${CALC_MINGW_PREFIX} ${CMAKE_PREFIX_PATH})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Tests and helpers built here run under wine.
find_program(CALC_WINE wine64 PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(CALC_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CALC_WINE})
endif()
