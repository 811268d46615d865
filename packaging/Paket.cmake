# CPack's settings of the Debian package; included from the top level, where the
# `package` target belongs.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velmar)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Laboratory host developers <velmar@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Laboratory host for the Hitachi 902 clinical chemistry analyser")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Receives the analyser's result messages over a serial line (Zelvan), stores them with the "
    "patients' data and flags results outside the reference range (Velmar), prints reports and "
    "keeps an archive of the working days (Arhiva). Lay out the laboratory folder with "
    "velmar-folder; the serial port needs the user in the group dialout.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Debug information stays in the build; the package carries the programs only.
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
# What the libraries do not name: Qt's SQLite driver and window-system plugins, the fonts
# of the report templates.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6sql6-sqlite, qt6-qpa-plugins, fonts-liberation")
find_program(DPKG_SHLIBDEPS dpkg-shlibdeps)
if(DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  # Without dpkg-dev the libraries of Debian 12 are named by hand.
  string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS
         ", libqt6core6, libqt6gui6, libqt6widgets6, libqt6sql6, libqt6serialport6, libqt6printsupport6,"
         " libqt6network6, libqt6charts6, libsqlite3-0, libstdc++6, libc6")
endif()
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_SOURCE_DIR}/packaging/postinst)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
