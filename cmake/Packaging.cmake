# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package: `cpack -G DEB` in a build folder (configured with
# -DCMAKE_INSTALL_PREFIX=/usr) gives velmora_<version>_<arch>.deb holding what `cmake --install`
# installs. Its Depends come from dpkg-shlibdeps. No maintainer scripts: the desktop menu and the
# icon cache are refreshed by the file triggers of desktop-file-utils and hicolor-icon-theme,
# and man-db's trigger indexes the manual page.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velmora)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Velmora")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "merge and purge Blue Wave offline mail packets")
set(CPACK_PACKAGE_DESCRIPTION
    "Velmora joins the Blue Wave mail packets of one bulletin board system\n"
    "into a single packet, area by area, without renumbering a message, and\n"
    "drops from a packet the messages older than a number of days. A packet\n"
    "archive is only ever replaced by a complete new one, so no mail is lost\n"
    "to a failure half way.\n"
    "\n"
    "The window (velmora) speaks Italian or English, as the user chooses.\n"
    "The command line tool (velmora-cli) merges and purges, shows what a\n"
    "packet holds (also as JSON), checks a packet, and lists what a purge\n"
    "would drop before anything is changed.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")

set(VELMORA_PACKAGE_MAINTAINER "Velmora developers <velmora@example.org>" CACHE STRING
    "The Maintainer field of the Debian package")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VELMORA_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION mail)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
if(VELMORA_BUILD_GUI)
  # The window cannot start without a platform plugin; no library links to it.
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
  # Qt's own Italian texts: the standard buttons of the window's message boxes.
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")
endif()
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
