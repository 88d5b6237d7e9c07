# Fails when a source includes a header of a layer that its own layer may not use, or a Qt
# module above QtCore in a layer that must stay free of the GUI. Both include forms count
# ("…" and <…>), also indented ones ("  #include", "# include"). Run as
# cmake -DSOURCE_DIR=<source dir> -P CheckLayers.cmake.
cmake_minimum_required(VERSION 3.25)

set(layers platform module model settings controls about editor app)

set(allowed_platform platform)
set(allowed_module module platform)
set(allowed_model model module platform)
set(allowed_settings settings)
set(allowed_controls controls platform)
set(allowed_about about controls settings platform)
set(allowed_editor editor about model module settings controls platform)
set(allowed_app app editor about model module settings controls platform)

# The layers below the windows may use QtCore only.
set(core_only_layers platform module model settings)
set(gui_qt_modules Gui Widgets OpenGL OpenGLWidgets PrintSupport Svg SvgWidgets Quick Qml Test)
list(JOIN gui_qt_modules "|" gui_qt_alternatives)

set(include_line "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]+)[>\"]")

set(wrong_includes)
foreach(layer IN LISTS layers)
  file(GLOB_RECURSE sources ${SOURCE_DIR}/${layer}/*.cpp ${SOURCE_DIR}/${layer}/*.h
    ${SOURCE_DIR}/${layer}/*.in)
  list(SORT sources)
  foreach(source IN LISTS sources)
    file(STRINGS ${source} includes REGEX "${include_line}")
    foreach(include IN LISTS includes)
      string(REGEX REPLACE "${include_line}.*" "\\1" header "${include}")
      set(wrong FALSE)
      if(header MATCHES "^([A-Za-z_]+)/")
        set(included_folder ${CMAKE_MATCH_1})
        if(included_folder IN_LIST layers AND NOT included_folder IN_LIST allowed_${layer})
          set(wrong TRUE)
        endif()
      endif()
      if(layer IN_LIST core_only_layers AND header MATCHES "^Qt(${gui_qt_alternatives})(/|$)")
        set(wrong TRUE)
      endif()
      if(wrong)
        file(RELATIVE_PATH shown ${SOURCE_DIR} ${source})
        string(STRIP "${include}" include)
        list(APPEND wrong_includes "${shown}: ${include}")
      endif()
    endforeach()
  endforeach()
endforeach()

if(wrong_includes)
  list(JOIN wrong_includes "\n  " listed)
  message(FATAL_ERROR "Includes that point up or across the layers:\n  ${listed}")
endif()
