# Read by cpack once for each generator (CPACK_PROJECT_CONFIG_FILE).
#
# The Debian package's library dependencies come from dpkg-shlibdeps, run here
# on the built programs. CPack's own CPACK_DEBIAN_PACKAGE_SHLIBDEPS cannot be
# used: CMake 3.25 finds the ELF files by running `file` under LC_ALL=C, which
# prints the programs' Cyrillic names as octal escapes, and dpkg-shlibdeps is
# then handed names that do not exist.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()

if(NOT CPACK_CALC_PROGRAMS_FILE)
  message(FATAL_ERROR "This build has not both windows, so there is nothing to package")
endif()
include("${CPACK_CALC_PROGRAMS_FILE}")  # sets CALC_PACKAGED_PROGRAMS

find_program(CALC_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(NOT CALC_DPKG_SHLIBDEPS)
  message(FATAL_ERROR "dpkg-shlibdeps (Debian package dpkg-dev) is needed to work out the package's dependencies")
endif()

# dpkg-shlibdeps wants to run in a source package; an empty debian/control is
# enough for it.
set(calc_shlibdeps_dir "${CPACK_PACKAGE_DIRECTORY}/_CPack_Packages/calc-shlibdeps")
file(REMOVE_RECURSE "${calc_shlibdeps_dir}")
file(MAKE_DIRECTORY "${calc_shlibdeps_dir}/debian")
file(WRITE "${calc_shlibdeps_dir}/debian/control" "")
execute_process(
  COMMAND "${CMAKE_COMMAND}" -E env LC_ALL=C "${CALC_DPKG_SHLIBDEPS}" -O --ignore-missing-info ${CALC_PACKAGED_PROGRAMS}
  WORKING_DIRECTORY "${calc_shlibdeps_dir}"
  RESULT_VARIABLE calc_result
  OUTPUT_VARIABLE calc_output
  ERROR_VARIABLE calc_error)
file(REMOVE_RECURSE "${calc_shlibdeps_dir}")
if(NOT calc_result EQUAL 0 OR NOT calc_output MATCHES "shlibs:Depends=([^\n]+)")
  message(FATAL_ERROR "dpkg-shlibdeps failed on ${CALC_PACKAGED_PROGRAMS}:\n${calc_error}${calc_output}")
endif()

if(CPACK_DEBIAN_PACKAGE_DEPENDS)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "${CMAKE_MATCH_1}, ${CPACK_DEBIAN_PACKAGE_DEPENDS}")
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "${CMAKE_MATCH_1}")
endif()
