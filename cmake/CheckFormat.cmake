# Fails when a C++ source of the project is not formatted as .clang-format says, and lists the
# files at fault. Run as
# cmake -DSOURCE_DIR=<source dir> -DCLANG_FORMAT=<clang-format> -P CheckFormat.cmake.
cmake_minimum_required(VERSION 3.25)

if(NOT EXISTS "${CLANG_FORMAT}")
  message(FATAL_ERROR "clang-format is not installed (tools/setup.sh installs it)")
endif()

set(sources)
foreach(folder platform module model settings controls editor about app tests bench tools)
  file(GLOB_RECURSE folder_sources ${SOURCE_DIR}/${folder}/*.cpp ${SOURCE_DIR}/${folder}/*.h)
  list(APPEND sources ${folder_sources})
endforeach()
list(SORT sources)

set(at_fault)
foreach(source IN LISTS sources)
  execute_process(COMMAND ${CLANG_FORMAT} --dry-run -Werror --style=file ${source}
    WORKING_DIRECTORY ${SOURCE_DIR} RESULT_VARIABLE result OUTPUT_QUIET ERROR_QUIET)
  if(NOT result EQUAL 0)
    file(RELATIVE_PATH shown ${SOURCE_DIR} ${source})
    list(APPEND at_fault ${shown})
  endif()
endforeach()

list(LENGTH sources checked)
if(at_fault)
  list(JOIN at_fault "\n  " listed)
  message(FATAL_ERROR "Not formatted as .clang-format says (clang-format -i <file> formats "
    "them):\n  ${listed}")
endif()
message(STATUS "${checked} sources are formatted as .clang-format says")
