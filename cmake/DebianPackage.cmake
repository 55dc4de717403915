# The Debian package intro_<version>_<arch>.deb, made by scripts/package with
# CPack's DEB generator from the install rules. Its version and dependencies
# are worked out when it is made (cmake/DebianPackageSetup.cmake), from the
# build's version file and the built program.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME intro)
set(CPACK_PACKAGE_VENDOR "the intro project")
set(CPACK_PACKAGE_CONTACT "intro developers <dev@intro.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "re-creation of a small early-1990s PC intro")
set(CPACK_PACKAGE_DESCRIPTION
  "The intro's own code, the driver of its wavetable sound card and the
graphics operations it draws with, running on a simulated PC: a VGA palette
display scanned out like a CRT, a sound card that synthesises the music, and
one machine clock at the pace of a period PC.
.
It plays in a window with sound, in real time, or headless writes its
frames, its sound, a trace of its port and graphics calls, or a video
recording, exactly and as fast as the computer can. The window's inspector
shows the machine's palette, voices and output beside the picture. The
libraries of the video recorder and of the inspector are recommended: only
a recording or the opened inspector needs them.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# CPack's own dpkg-shlibdeps run would make the recorder's libraries required.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
# Its manual page takes the place of the manpages package's intro(1) (cmake/debian/preinst).
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_CURRENT_LIST_DIR}/debian/preinst ${CMAKE_CURRENT_LIST_DIR}/debian/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/DebianPackageSetup.cmake)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/DebianPackageFiles.cmake)
set(CPACK_INTRO_VERSION_FILE ${INTRO_VERSION_FILE})
set(CPACK_INTRO_EXECUTABLE ${CMAKE_BINARY_DIR}/intro)
set(CPACK_INTRO_MODULES ${CMAKE_BINARY_DIR}/intro-video.so ${CMAKE_BINARY_DIR}/intro-inspector.so)
set(CPACK_INTRO_WORK_FOLDER ${CMAKE_BINARY_DIR}/package-dependencies)
set(CPACK_INTRO_MANDIR ${CMAKE_INSTALL_MANDIR})
set(CPACK_INTRO_DOCDIR ${CMAKE_INSTALL_DOCDIR})
# SDL is loaded at run time (host/native/sdl), so no linker entry names it:
# its package is the one that holds the library the build compiled against.
get_target_property(sdl_library PkgConfig::SDL INTERFACE_LINK_LIBRARIES)
get_filename_component(CPACK_INTRO_SDL_LIBRARY "${sdl_library}" REALPATH)
include(CPack)
