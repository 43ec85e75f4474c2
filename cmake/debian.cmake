# The documents of the Debian package, in the forms Debian policy and lintian
# ask for:
#   share/man/man1      tavrik32.1.gz (gzip -9n) and tavrik32-replay.1.gz, a
#                       link to it: the page covers the replay tool
#   share/doc/tavrik32  copyright, in the machine-readable format, made from
#                       LICENSE; changelog.gz, the changelog of a native
#                       package, made from NEWS.md up to the project version
#   share/lintian/overrides/tavrik32
#                       the lintian tags the package sets aside, each with
#                       its reason
find_program(TAVRIK32_GZIP gzip REQUIRED)
find_program(TAVRIK32_BASH bash REQUIRED)
set(TAVRIK32_DEB_DIR ${PROJECT_BINARY_DIR}/deb)

set(TAVRIK32_MAN_PAGES ${PROJECT_BINARY_DIR}/man/tavrik32.1.gz
  ${PROJECT_BINARY_DIR}/man/tavrik32-replay.1.gz)
add_custom_command(OUTPUT ${TAVRIK32_MAN_PAGES}
  COMMAND ${TAVRIK32_GZIP} -9nkf tavrik32.1
  COMMAND ${CMAKE_COMMAND} -E create_symlink tavrik32.1.gz tavrik32-replay.1.gz
  WORKING_DIRECTORY ${PROJECT_BINARY_DIR}/man
  DEPENDS ${PROJECT_BINARY_DIR}/man/tavrik32.1
  COMMENT "Compressing the manual page" VERBATIM)

set(TAVRIK32_CHANGELOG ${TAVRIK32_DEB_DIR}/changelog.gz)
add_custom_command(OUTPUT ${TAVRIK32_CHANGELOG}
  COMMAND ${TAVRIK32_BASH} ${PROJECT_SOURCE_DIR}/cmake/debian-changelog.sh
    ${PROJECT_SOURCE_DIR}/NEWS.md ${PROJECT_VERSION} ${TAVRIK32_MAINTAINER} ${TAVRIK32_CHANGELOG}
  DEPENDS ${PROJECT_SOURCE_DIR}/NEWS.md ${PROJECT_SOURCE_DIR}/cmake/debian-changelog.sh
  COMMENT "Writing the Debian changelog from NEWS.md" VERBATIM)
add_custom_target(tavrik32-deb-docs ALL DEPENDS ${TAVRIK32_MAN_PAGES} ${TAVRIK32_CHANGELOG})

# The copyright file: the notice and the terms of LICENSE, the terms as the
# License field's continuation lines (an empty line is " .").
file(READ ${PROJECT_SOURCE_DIR}/LICENSE TAVRIK32_LICENSE_TEXT)
string(REGEX REPLACE "^.*\nCopyright [^\n]*\n\n" "" TAVRIK32_LICENSE_TERMS "${TAVRIK32_LICENSE_TEXT}")
string(STRIP "${TAVRIK32_LICENSE_TERMS}" TAVRIK32_LICENSE_TERMS)
string(REPLACE "\n\n" "\n.\n" TAVRIK32_LICENSE_TERMS "${TAVRIK32_LICENSE_TERMS}")
string(REPLACE "\n" "\n " TAVRIK32_LICENSE_TERMS " ${TAVRIK32_LICENSE_TERMS}")
string(REGEX REPLACE "^Copyright \\(c\\) " "" TAVRIK32_COPYRIGHT_HOLDERS "${TAVRIK32_COPYRIGHT}")
file(CONFIGURE OUTPUT ${TAVRIK32_DEB_DIR}/copyright CONTENT "\
Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: tavrik32
Upstream-Contact: ${TAVRIK32_MAINTAINER}

Files: *
Copyright: ${TAVRIK32_COPYRIGHT_HOLDERS}
License: BSD-2-Clause
${TAVRIK32_LICENSE_TERMS}
")

# tavrik32 is linked statically on purpose (see its link options).
set(TAVRIK32_LINTIAN_OVERRIDES "")
if(TAVRIK32_STATIC_LINK)
  string(APPEND TAVRIK32_LINTIAN_OVERRIDES "\
# Static on purpose: no loader work at start-up, 1.1 MB peak memory, not 2.9 MB.
tavrik32: statically-linked-binary [usr/bin/tavrik32]
")
endif()
file(CONFIGURE OUTPUT ${TAVRIK32_DEB_DIR}/lintian-overrides CONTENT "${TAVRIK32_LINTIAN_OVERRIDES}")

install(FILES ${TAVRIK32_MAN_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${TAVRIK32_DEB_DIR}/copyright ${TAVRIK32_CHANGELOG} DESTINATION ${CMAKE_INSTALL_DOCDIR})
if(TAVRIK32_LINTIAN_OVERRIDES)
  install(FILES ${TAVRIK32_DEB_DIR}/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
    RENAME tavrik32)
endif()
