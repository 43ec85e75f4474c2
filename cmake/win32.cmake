# tavrik32.exe: a static PE32 console program over the Win32 backend. It
# needs no DLL beyond those that ship with Windows (kernel32, advapi32 and
# msvcrt), and its application manifest declares Windows Vista to Windows 10
# and later, so that GetVersionExA reports the real version.
enable_language(RC)

file(GLOB TAVRIK32_WIN32_SOURCES CONFIGURE_DEPENDS src/platform/win32/*.cpp)
add_library(tavrik32_win32 STATIC ${TAVRIK32_WIN32_SOURCES})
target_link_libraries(tavrik32_win32 PUBLIC tavrik32_core advapi32 PRIVATE tavrik32_warnings)

# The manifest and the version resources carry the project version; the
# resource scripts find the configured copies in the build tree.
set(TAVRIK32_WIN32_GENERATED ${PROJECT_BINARY_DIR}/win32)
configure_file(src/platform/win32/tavrik32.manifest.in ${TAVRIK32_WIN32_GENERATED}/tavrik32.manifest
  @ONLY)
# The version resource of a program: NAME-version.rc, included by its .rc.
function(tavrik32_version_resource rc_file name description)
  set(TAVRIK32_RC_NAME ${name})
  set(TAVRIK32_RC_FILENAME ${name}.exe)
  set(TAVRIK32_RC_DESCRIPTION "${description}")
  configure_file(${PROJECT_SOURCE_DIR}/src/platform/win32/version.rc.in
    ${TAVRIK32_WIN32_GENERATED}/${name}-version.rc @ONLY)
  set_property(SOURCE ${rc_file} APPEND PROPERTY INCLUDE_DIRECTORIES ${TAVRIK32_WIN32_GENERATED})
  set_property(SOURCE ${rc_file} APPEND PROPERTY OBJECT_DEPENDS
    ${TAVRIK32_WIN32_GENERATED}/tavrik32.manifest ${TAVRIK32_WIN32_GENERATED}/${name}-version.rc)
endfunction()

tavrik32_version_resource(src/platform/win32/tavrik32.rc tavrik32
  "tavrik32 processor identification utility")
add_executable(tavrik32 src/control/main_win32.cpp src/platform/win32/tavrik32.rc)
target_link_libraries(tavrik32 PRIVATE tavrik32_build_texts tavrik32_win32 tavrik32_warnings)
target_link_options(tavrik32 PRIVATE -static -mconsole $<$<CONFIG:Release,MinSizeRel>:-s>)

# The backend probe that the Wine tests run, with resources of its own.
tavrik32_version_resource(tests/wine/platform_probe.rc tavrik32-probe
  "tavrik32 Win32 backend probe (tests)")
add_executable(tavrik32-probe tests/wine/platform_probe.cpp tests/wine/platform_probe.rc)
target_link_libraries(tavrik32-probe PRIVATE tavrik32_win32 tavrik32_warnings)
target_link_options(tavrik32-probe PRIVATE -static -mconsole)

# The package's documents beside tavrik32.exe: the license, the README, the
# manual as plain text (formatted from the man page at build time) and the
# schemas of the report documents.
find_program(TAVRIK32_GROFF groff REQUIRED)
set(TAVRIK32_MANUAL_TEXT ${CMAKE_CURRENT_BINARY_DIR}/tavrik32-manual.txt)
add_custom_command(OUTPUT ${TAVRIK32_MANUAL_TEXT}
  COMMAND ${CMAKE_COMMAND} -DGROFF=${TAVRIK32_GROFF}
    -DINPUT=${PROJECT_BINARY_DIR}/man/tavrik32.1 -DOUTPUT=${TAVRIK32_MANUAL_TEXT}
    -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/manual-text.cmake
  DEPENDS ${PROJECT_BINARY_DIR}/man/tavrik32.1 cmake/manual-text.cmake
  COMMENT "Formatting the manual as text" VERBATIM)
add_custom_target(tavrik32-manual ALL DEPENDS ${TAVRIK32_MANUAL_TEXT})
install(FILES LICENSE DESTINATION . RENAME LICENSE.txt)
install(FILES README.md DESTINATION . RENAME README.txt)
install(FILES ${TAVRIK32_MANUAL_TEXT} ${TAVRIK32_SCHEMAS} DESTINATION .)
