# Installation and the Debian package.
#
# The programs are helpers that another program starts, not commands for a
# shell: they go to libexec/brindol under the prefix. Qt's Japanese
# translations are found at run time in Qt's own translations directory,
# which the package's dependencies fill.
include(GNUInstallDirs)

set(KELO_HELPER_DIR ${CMAKE_INSTALL_LIBEXECDIR}/brindol)
# Each is one executable that holds every room of its own: nothing of the
# project's beside it.
install(TARGETS KeloDrop KeloReady RUNTIME DESTINATION ${KELO_HELPER_DIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kelo)
set(CPACK_PACKAGE_VENDOR "Kelo")
set(CPACK_PACKAGE_CONTACT "Kelo developers <kelo@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Brindol's helper programs: the drop picker and the access-readiness helper")
set(CPACK_PACKAGE_DESCRIPTION
  "KeloDrop lets the user drop images or folders, or pick one folder, and hands the paths to Brindol.
KeloReady checks that Brindol's folders can be listed and guides the user to the privacy settings when not.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
# The Qt and X libraries come from the binaries themselves (dpkg-shlibdeps);
# what is loaded at run time by name is listed here: the X platform plugin,
# Qt's Japanese translations and the font the windows are drawn with.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, qt6-translations-l10n, fonts-noto-cjk")
# Wayland sessions: the picker runs natively when Qt's Wayland plugin is there.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")
include(CPack)
