# What `cmake --install` puts in place: the program, its desktop entry and icons, the AppStream
# metadata, the manual page and the documents a Debian package must carry.
include(GNUInstallDirs)

# Folders 0755 like the files' 0644 and the program's 0755, whatever the umask of the one who
# builds.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(PULTRION_APP_ID com.zorvek.Pultrion)
set(PULTRION_HOMEPAGE "https://www.zorvek.com/pultrion" CACHE STRING
  "Home page named by the AppStream metadata and the package")
set(PULTRION_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/pultrion)
find_program(GZIP_PROGRAM gzip REQUIRED)

install(TARGETS pultrion RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The compilers' notes of themselves (.comment) are of no use to a program that is installed;
# Debian's packages go without them.
install(CODE "execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
  \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/pultrion\"
  COMMAND_ERROR_IS_FATAL ANY)")
install(FILES dist/${PULTRION_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

configure_file(dist/metainfo.xml.in ${CMAKE_CURRENT_BINARY_DIR}/dist/${PULTRION_APP_ID}.metainfo.xml
  @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/dist/${PULTRION_APP_ID}.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The icon, named after the AppStream id as the desktop entry is: the scalable art as it is, and
# one PNG file per size drawn at build time by the same code that draws the windows' icon, so
# that the two cannot drift apart and no drawn image is kept in the sources.
add_executable(pultrion_make_icons tools/make_icons.cpp controls/ProgramIcon.cpp
  controls/res/glyphs.qrc)
target_include_directories(pultrion_make_icons PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/include_roots/pultrion_controls)
target_link_libraries(pultrion_make_icons PRIVATE Qt6::Gui Qt6::Svg)

set(icon_dir ${CMAKE_CURRENT_BINARY_DIR}/icons)
set(icon_stamp ${icon_dir}/drawn)
add_custom_command(OUTPUT ${icon_stamp}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${icon_dir}
  COMMAND pultrion_make_icons ${PULTRION_APP_ID} ${icon_dir}
  COMMAND ${CMAKE_COMMAND} -E touch ${icon_stamp}
  DEPENDS pultrion_make_icons controls/res/ICON.svg controls/res/ICON16.xpm
  COMMENT "Drawing the icon files")
install(DIRECTORY ${icon_dir}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor
  FILES_MATCHING PATTERN "*.png")
install(FILES controls/res/ICON.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
  RENAME ${PULTRION_APP_ID}.svg)

# Manual page and changelog go out compressed, without a time stamp, as Debian wants them.
configure_file(dist/pultrion.1.in ${CMAKE_CURRENT_BINARY_DIR}/dist/pultrion.1 @ONLY)
set(manual_page ${CMAKE_CURRENT_BINARY_DIR}/dist/pultrion.1.gz)
set(changelog ${CMAKE_CURRENT_BINARY_DIR}/dist/changelog.gz)
add_custom_command(OUTPUT ${manual_page}
  COMMAND ${GZIP_PROGRAM} -9 -n -c ${CMAKE_CURRENT_BINARY_DIR}/dist/pultrion.1 > ${manual_page}
  DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/dist/pultrion.1)
add_custom_command(OUTPUT ${changelog}
  COMMAND ${GZIP_PROGRAM} -9 -n -c ${CMAKE_CURRENT_SOURCE_DIR}/dist/changelog > ${changelog}
  DEPENDS dist/changelog)
add_custom_target(pultrion_install_files ALL DEPENDS ${icon_stamp} ${manual_page} ${changelog})

install(FILES ${manual_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES dist/copyright ${changelog} DESTINATION ${PULTRION_DOC_DIR})
