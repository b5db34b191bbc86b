# Cross-compiling the Qt application for 64-bit Windows with Debian's mingw-w64, against the Qt,
# QCoro, QtKeychain and nlohmann_json that scripts/windows-deps builds into NESTARA_MINGW_PREFIX.
# Qt needs the POSIX thread model of the compiler (std::thread, std::mutex), hence the -posix
# variants; the Qt tools that run during the build (moc, rcc, uic) are the host's Qt 6.4.2.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(_mingw x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${_mingw}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_mingw}-g++-posix)
set(CMAKE_RC_COMPILER ${_mingw}-windres)

if(NOT NESTARA_MINGW_PREFIX)
  if(DEFINED ENV{NESTARA_MINGW_PREFIX})
    set(NESTARA_MINGW_PREFIX "$ENV{NESTARA_MINGW_PREFIX}")
  elseif(DEFINED ENV{XDG_CACHE_HOME} AND NOT "$ENV{XDG_CACHE_HOME}" STREQUAL "")
    set(NESTARA_MINGW_PREFIX "$ENV{XDG_CACHE_HOME}/nestara/mingw/prefix")
  else()
    set(NESTARA_MINGW_PREFIX "$ENV{HOME}/.cache/nestara/mingw/prefix")
  endif()
endif()
set(NESTARA_MINGW_PREFIX "${NESTARA_MINGW_PREFIX}" CACHE PATH
    "Where scripts/windows-deps installed the Windows builds of the dependencies")
# try_compile projects see the toolchain file again, without the cache.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES NESTARA_MINGW_PREFIX)

set(CMAKE_FIND_ROOT_PATH "${NESTARA_MINGW_PREFIX}" /usr/${_mingw})
list(APPEND CMAKE_PREFIX_PATH "${NESTARA_MINGW_PREFIX}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Host tools of the same Qt version.
set(QT_HOST_PATH /usr CACHE PATH "Host Qt installation")
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake CACHE PATH "Host Qt CMake packages")
