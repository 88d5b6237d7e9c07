# Builds each layer probe of the build tree one after the other: a probe marked "fails" must
# fail to compile because its header is not found, one marked "builds" must build. Run as
# cmake -DBUILD_DIR=<build dir> -DPROBES=<target|library|header|fails-or-builds,...>
#   -P TestLayerProbes.cmake.
cmake_minimum_required(VERSION 3.25)

string(REPLACE "," ";" probes "${PROBES}")
set(faults)
foreach(probe IN LISTS probes)
  string(REPLACE "|" ";" fields "${probe}")
  list(GET fields 0 target)
  list(GET fields 1 library)
  list(GET fields 2 header)
  list(GET fields 3 expected)
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target ${target}
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  string(FIND "${output}" "${header}: No such file or directory" not_found)
  if(expected STREQUAL "builds" AND NOT result EQUAL 0)
    list(APPEND faults "${header} on ${library} does not build:\n${output}")
  elseif(expected STREQUAL "fails" AND result EQUAL 0)
    list(APPEND faults "${header} on ${library} builds")
  elseif(expected STREQUAL "fails" AND not_found EQUAL -1)
    list(APPEND faults "${header} on ${library} fails for another reason than a header not found:\n${output}")
  else()
    message(STATUS "${header} on ${library}: ${expected}, as it should")
  endif()
endforeach()

if(faults)
  list(JOIN faults "\n  " listed)
  message(FATAL_ERROR "Layer probes that did not do what they should:\n  ${listed}")
endif()
