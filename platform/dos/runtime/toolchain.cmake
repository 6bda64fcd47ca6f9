# Building 16-bit MS-DOS .COM programs with the host's GNU toolchain:
# g++ -m16 (needs g++-multilib for the headers), GNU as and ld, objcopy.
# Sets MORVELIN_DOS_TOOLCHAIN_FOUND in the including directory and defines
# morvelin_dos_com().

get_filename_component(MORVELIN_ROOT ${CMAKE_CURRENT_LIST_DIR}/../../.. ABSOLUTE)

if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set(MORVELIN_DOS_CXX ${CMAKE_CXX_COMPILER})
else()
  find_program(MORVELIN_DOS_CXX NAMES g++)
endif()
find_program(MORVELIN_DOS_LD NAMES ld.bfd ld)
find_program(MORVELIN_DOS_OBJCOPY NAMES objcopy)

# The compiler flags live in one file that tools/check-freestanding reads
# too; a change to it configures again.
set(flags_file ${CMAKE_CURRENT_LIST_DIR}/cxx_flags)
file(STRINGS ${flags_file} MORVELIN_DOS_CXX_FLAGS REGEX "^[^#]")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${flags_file})
set(MORVELIN_DOS_RUNTIME_DIR ${CMAKE_CURRENT_LIST_DIR})
set(MORVELIN_DOS_LINKER_SCRIPT ${MORVELIN_DOS_RUNTIME_DIR}/com.ld)

set(MORVELIN_DOS_TOOLCHAIN_FOUND FALSE)
if(MORVELIN_DOS_CXX AND MORVELIN_DOS_LD AND MORVELIN_DOS_OBJCOPY)
  set(probe_dir ${CMAKE_BINARY_DIR}/dos-toolchain-probe)
  file(MAKE_DIRECTORY ${probe_dir})
  file(WRITE ${probe_dir}/probe.cc "#include <cstdint>\nuint16_t probe;\n")
  execute_process(
    COMMAND ${MORVELIN_DOS_CXX} ${MORVELIN_DOS_CXX_FLAGS} -c probe.cc -o probe.o
    WORKING_DIRECTORY ${probe_dir}
    RESULT_VARIABLE probe_result OUTPUT_QUIET ERROR_QUIET)
  if(probe_result EQUAL 0)
    set(MORVELIN_DOS_TOOLCHAIN_FOUND TRUE)
  endif()
endif()

# The depfiles written by g++ -MD name absolute paths, as Ninja wants them.
if(POLICY CMP0116)
  cmake_policy(SET CMP0116 NEW)
endif()

# morvelin_dos_com(TARGET name OUTPUT path SOURCES files... [INCLUDE dir])
# Compiles C++ (.cc) and assembly (.S) sources for 16-bit real mode, links
# them with com.ld into a flat binary loaded at offset 0x100, and prints the
# program's size.
function(morvelin_dos_com)
  cmake_parse_arguments(ARG "" "TARGET;OUTPUT;INCLUDE" "SOURCES" ${ARGN})
  set(object_dir ${CMAKE_CURRENT_BINARY_DIR}/${ARG_TARGET}-objects)
  file(MAKE_DIRECTORY ${object_dir})
  set(objects)
  foreach(source ${ARG_SOURCES})
    file(RELATIVE_PATH name ${MORVELIN_ROOT} ${source})
    string(REPLACE "/" "_" name ${name})
    set(object ${object_dir}/${name}.o)
    add_custom_command(
      OUTPUT ${object}
      COMMAND ${MORVELIN_DOS_CXX} ${MORVELIN_DOS_CXX_FLAGS} -I ${ARG_INCLUDE}
              -MD -MF ${object}.d -c ${source} -o ${object}
      DEPENDS ${source}
      DEPFILE ${object}.d
      COMMENT "Compiling ${name} for MS-DOS"
      VERBATIM)
    list(APPEND objects ${object})
  endforeach()
  get_filename_component(output_dir ${ARG_OUTPUT} DIRECTORY)
  set(elf ${object_dir}/${ARG_TARGET}.elf)
  add_custom_command(
    OUTPUT ${ARG_OUTPUT}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${output_dir}
    COMMAND ${MORVELIN_DOS_LD} -m elf_i386 -nostdlib --gc-sections --orphan-handling=error -z noexecstack --no-warn-rwx-segments
            -T ${MORVELIN_DOS_LINKER_SCRIPT} -Map ${elf}.map -o ${elf} ${objects}
    COMMAND ${MORVELIN_DOS_OBJCOPY} -O binary ${elf} ${ARG_OUTPUT}
    COMMAND ${CMAKE_COMMAND} -DFILE=${ARG_OUTPUT}
            -P ${MORVELIN_DOS_RUNTIME_DIR}/print_size.cmake
    DEPENDS ${objects} ${MORVELIN_DOS_LINKER_SCRIPT}
    COMMENT "Linking ${ARG_OUTPUT}"
    VERBATIM)
  add_custom_target(${ARG_TARGET} ALL DEPENDS ${ARG_OUTPUT})
endfunction()
