# Cross-building the Windows console program on Linux with mingw-w64 (the
# "posix" thread model variant of g++, which Debian ships as
# g++-mingw-w64-x86-64-posix). Tests then run under wine through
# tests/windows/wine-pty, which gives each one a console.
#
#   cmake -S . -B build-windows \
#     -DCMAKE_TOOLCHAIN_FILE=platform/windows/mingw-toolchain.cmake

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(MORVELIN_MINGW_PREFIX x86_64-w64-mingw32)
find_program(CMAKE_CXX_COMPILER NAMES ${MORVELIN_MINGW_PREFIX}-g++-posix
                                      ${MORVELIN_MINGW_PREFIX}-g++)
find_program(CMAKE_C_COMPILER NAMES ${MORVELIN_MINGW_PREFIX}-gcc-posix
                                    ${MORVELIN_MINGW_PREFIX}-gcc)
find_program(CMAKE_RC_COMPILER NAMES ${MORVELIN_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${MORVELIN_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

get_filename_component(MORVELIN_TOOLCHAIN_ROOT ${CMAKE_CURRENT_LIST_DIR}/../..
                       ABSOLUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR ${MORVELIN_TOOLCHAIN_ROOT}/tests/windows/wine-pty)
