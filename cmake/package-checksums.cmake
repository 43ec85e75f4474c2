# Run by CPack once it has made the packages (CPACK_POST_BUILD_SCRIPTS):
# writes SHA256SUMS beside them, one "HASH  NAME" line per package, which
# `sha256sum -c SHA256SUMS` checks in that folder.
set(sums "")
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  file(SHA256 "${package}" hash)
  get_filename_component(name "${package}" NAME)
  string(APPEND sums "${hash}  ${name}\n")
endforeach()
file(WRITE "${CPACK_PACKAGE_DIRECTORY}/SHA256SUMS" "${sums}")
message(STATUS "CPack: - checksums: ${CPACK_PACKAGE_DIRECTORY}/SHA256SUMS")
