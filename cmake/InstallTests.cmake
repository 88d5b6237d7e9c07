# Checks of what is installed and packaged, run with the other tests.
find_program(DESKTOP_FILE_VALIDATE desktop-file-validate REQUIRED)
find_program(APPSTREAMCLI appstreamcli REQUIRED)
set(packaging_tests ${CMAKE_CURRENT_SOURCE_DIR}/tests/packaging)

add_test(NAME install_desktop_entry
  COMMAND ${DESKTOP_FILE_VALIDATE} ${CMAKE_CURRENT_SOURCE_DIR}/dist/${PULTRION_APP_ID}.desktop)
add_test(NAME install_appstream_metadata
  COMMAND ${APPSTREAMCLI} validate --no-net --explain
    ${CMAKE_CURRENT_BINARY_DIR}/dist/${PULTRION_APP_ID}.metainfo.xml)
# Both tools pass a file with warnings; here a warning fails as an error does.
set_tests_properties(install_desktop_entry install_appstream_metadata PROPERTIES
  FAIL_REGULAR_EXPRESSION "(^|\n)(W|E): |warning:|error:")

add_test(NAME install_manual_page
  COMMAND bash ${packaging_tests}/check_manual_page.sh ${CMAKE_CURRENT_BINARY_DIR}/dist/pultrion.1.gz
    $<TARGET_FILE:pultrion>)
add_test(NAME install_files
  COMMAND bash ${packaging_tests}/check_install.sh ${CMAKE_CURRENT_BINARY_DIR}
    ${packaging_tests}/installed_files.txt)

# The package is built with the release settings (no sanitizers), apart from this build: only
# the program, once, with half of the machine's cores and as many of ctest's slots, so that the
# other tests run beside it and are not starved.
cmake_host_system_information(RESULT logical_cores QUERY NUMBER_OF_LOGICAL_CORES)
math(EXPR package_jobs "(${logical_cores} + 1) / 2")
add_test(NAME package_deb
  COMMAND bash ${packaging_tests}/check_package.sh ${CMAKE_CURRENT_SOURCE_DIR}
    ${CMAKE_CURRENT_BINARY_DIR}/package ${packaging_tests}/installed_files.txt ${package_jobs})
set_tests_properties(package_deb PROPERTIES PROCESSORS ${package_jobs} TIMEOUT 1500)
