# The layer check's own test: on a copy of the layer folders with one bad file planted in each
# of four layers, the check must fail and name every wrong include and no allowed one; on the
# real tree it must pass. Run as
# cmake -DSOURCE_DIR=<source dir> -DWORK_DIR=<scratch folder> -P TestCheckLayers.cmake.
cmake_minimum_required(VERSION 3.25)

set(check ${CMAKE_CURRENT_LIST_DIR}/CheckLayers.cmake)

function(run_check tree result_variable output_variable)
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${tree} -P ${check}
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  set(${result_variable} ${result} PARENT_SCOPE)
  set(${output_variable} "${output}" PARENT_SCOPE)
endfunction()

run_check(${SOURCE_DIR} result output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "The layer check fails on the real tree:\n${output}")
endif()

file(REMOVE_RECURSE ${WORK_DIR})
foreach(layer platform module model settings controls about editor app)
  file(COPY ${SOURCE_DIR}/${layer} DESTINATION ${WORK_DIR})
endforeach()

set(wrong_in_module
  "#include <QtWidgets/QWidget>"
  "#include <settings/SettingsKeys.h>"
  "  #include \"editor/FrmMain.h\""
  "# include \"controls/Knob.h\""
  "#include <QtGui>"
  "#\tinclude <about/AboutWindow.h>")
set(allowed_in_module
  "#include \"platform/MidiBytes.h\""
  "#include <module/Catalogue.h>"
  "#include <QtCore/QObject>"
  "#include <QtGlobal>"
  "#include <jack/jack.h>"
  "// #include \"editor/FrmMain.h\" in a comment is no include")
set(wrong_in_platform "  #  include \"module/Catalogue.h\"")
set(allowed_in_platform "#include <platform/MidiBytes.h>")
set(wrong_in_settings
  "#include \"editor/DeviceList.h\""
  "#include <module/SgPart.h>"
  "#include \"platform/MidiBytes.h\""
  "#include <QtWidgets/QWidget>")
set(allowed_in_settings
  "#include \"settings/SettingsKeys.h\""
  "#include <QtCore/QSettings>")
set(wrong_in_about
  "#include \"editor/FrmMain.h\""
  "#include <app/StoredSetup.h>"
  "#include \"module/Catalogue.h\"")
set(allowed_in_about
  "#include \"about/verslab.h\""
  "#include \"controls/Led.h\""
  "#include <settings/SettingsStore.h>"
  "#include \"platform/VersionSource.h\""
  "#include <QtWidgets/QDialog>")
set(wrong_in_model
  "#include \"editor/FrmMain.h\""
  "#include <settings/SettingsStore.h>"
  "#include \"controls/Knob.h\""
  "#include <QtWidgets/QWidget>")
set(allowed_in_model
  "#include \"model/SetupModel.h\""
  "#include <module/Catalogue.h>"
  "#include \"platform/MidiBytes.h\"")
set(wrong_in_editor
  "#include \"app/StartUpAndShutdown.h\""
  "  #include <app/EditorProgram.h>")
set(allowed_in_editor
  "#include \"model/SetupSender.h\""
  "#include <settings/SettingsStore.h>"
  "#include \"about/AkaiAbout.h\"")
set(planted_layers module platform model settings about editor)

set(expected)
foreach(layer IN LISTS planted_layers)
  list(JOIN wrong_in_${layer} "\n" wrong_lines)
  list(JOIN allowed_in_${layer} "\n" allowed_lines)
  file(WRITE ${WORK_DIR}/${layer}/PlantedLayerProbe.cpp "${allowed_lines}\n${wrong_lines}\n")
endforeach()

run_check(${WORK_DIR} result output)
set(faults)
if(result EQUAL 0)
  list(APPEND faults "the check passed")
endif()
foreach(layer IN LISTS planted_layers)
  foreach(line IN LISTS wrong_in_${layer})
    string(STRIP "${line}" line)
    string(FIND "${output}" "${layer}/PlantedLayerProbe.cpp: ${line}" at)
    if(at EQUAL -1)
      list(APPEND faults "not named: ${layer}: ${line}")
    endif()
  endforeach()
  foreach(line IN LISTS allowed_in_${layer})
    string(FIND "${output}" "${layer}/PlantedLayerProbe.cpp: ${line}" at)
    if(NOT at EQUAL -1)
      list(APPEND faults "named although allowed: ${layer}: ${line}")
    endif()
  endforeach()
endforeach()
file(REMOVE_RECURSE ${WORK_DIR})

if(faults)
  list(JOIN faults "\n  " listed)
  message(FATAL_ERROR "The layer check missed planted faults:\n  ${listed}\nIts output:\n${output}")
endif()
message(STATUS "The layer check passes the real tree and names every planted wrong include")
