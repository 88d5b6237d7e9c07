# Fails when a source includes a header of a layer that its own layer may not use. Run as
# cmake -DSOURCE_DIR=<source dir> -P CheckLayers.cmake.
cmake_minimum_required(VERSION 3.25)


set(allowed_platform platform)
set(allowed_module module platform)
set(allowed_controls controls platform)
set(window_layer editor about app module controls platform)
set(allowed_editor ${window_layer})
set(allowed_about ${window_layer})
set(allowed_app ${window_layer})

set(wrong_includes)
foreach(layer platform module controls editor about app)
  file(GLOB sources ${SOURCE_DIR}/${layer}/*.cpp ${SOURCE_DIR}/${layer}/*.h
    ${SOURCE_DIR}/${layer}/*.in)
  foreach(source IN LISTS sources)
    file(STRINGS ${source} includes REGEX "^#include \"[A-Za-z_]+/")
    foreach(include IN LISTS includes)
      string(REGEX REPLACE "^#include \"([A-Za-z_]+)/.*" "\\1" included_layer "${include}")
      if(NOT included_layer IN_LIST allowed_${layer})
        file(RELATIVE_PATH shown ${SOURCE_DIR} ${source})
        list(APPEND wrong_includes "${shown}: ${include}")
      endif()
    endforeach()
  endforeach()
endforeach()

if(wrong_includes)
  list(JOIN wrong_includes "\n  " listed)
  message(FATAL_ERROR "Includes that point up or across the layers:\n  ${listed}")
endif()
