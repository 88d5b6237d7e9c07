# The Debian package of what cmake/Install.cmake installs: `cmake --build --preset release
# --target package` writes pultrion_<version>_<arch>.deb into the build folder.
set(PULTRION_MAINTAINER "Zorvek <pultrion@zorvek.com>" CACHE STRING
  "Maintainer named by the Debian package and its changelog")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pultrion)
set(CPACK_PACKAGE_VENDOR Zorvek)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "editor for a multi-timbral MIDI sound module")
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "Pultrion edits the sixteen parts of a multi-timbral MIDI sound module live:"
  "programs, banks and drum kits, channels, levels, reverb sends, the offsets of"
  "filter, envelope, vibrato, tuning and portamento, and single drum notes. Every"
  "change is sent to the module at once; the whole set-up is kept between runs and"
  "sent again at the next start. MIDI played on the input is passed through to the"
  "part being edited. It runs on the ALSA sequencer or a JACK server.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${PULTRION_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${PULTRION_HOMEPAGE})
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The editor runs on the ALSA sequencer without a JACK server, and plays a module of its own
# without a software synthesiser: both are suggested, for a rig that has neither.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "jackd, fluidsynth, fluid-soundfont-gm | sf2-soundfont-gm")

include(CPack)
