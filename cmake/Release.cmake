# SPDX-License-Identifier: GPL-3.0-or-later
# The release: its version is project(VERSION), its date the top entry of NEWS, which a release
# writes and which must be for this version. Nothing here reads a distribution's packaging, so
# the tree builds alike from a tarball of its own.
#   VELMORA_RELEASE_DATE  YYYY-MM-DD   VELMORA_RELEASE_YEAR  YYYY
file(STRINGS ${PROJECT_SOURCE_DIR}/NEWS release_line REGEX "^Velmora " LIMIT_COUNT 1)
if(NOT release_line MATCHES "^Velmora ([^ ]+) \\(([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])\\)$")
  message(FATAL_ERROR "NEWS: its first line must be \"Velmora VERSION (YYYY-MM-DD)\", "
                      "not \"${release_line}\"")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "NEWS's top entry is version ${CMAKE_MATCH_1}, the project is "
                      "${PROJECT_VERSION}: add an entry for ${PROJECT_VERSION} to NEWS")
endif()
set(VELMORA_RELEASE_YEAR ${CMAKE_MATCH_2})
set(VELMORA_RELEASE_DATE ${CMAKE_MATCH_2}-${CMAKE_MATCH_3}-${CMAKE_MATCH_4})
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/NEWS)

# Where users report bugs (the home page is project(HOMEPAGE_URL)): one place for the help,
# --version, the manual pages and the metainfo.
set(VELMORA_BUG_REPORT_ADDRESS velmora@example.org)
