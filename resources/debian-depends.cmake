# Read by cpack before it builds the Debian package (CPACK_PROJECT_CONFIG_FILE,
# after generator expressions are filled in): the Depends field.
#
# dpkg-shlibdeps names the libraries the program links, with the floor their
# symbols need. libqt6gui6 also carries what the program loads at run time
# without linking it (Qt's X11 platform plugin, the ICO reader for the tray
# picture), so its floor is the Qt the program was built and tested with.
# The override file makes dpkg-shlibdeps name it once with that floor; a
# second entry added by hand would name it twice.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()

set(_pagewren_work "$<TARGET_FILE_DIR:pagewren>/debian-depends")
file(REMOVE_RECURSE "${_pagewren_work}")
# dpkg-shlibdeps insists on a control file where it runs.
file(WRITE "${_pagewren_work}/debian/control" "")
file(WRITE "${_pagewren_work}/shlibs.local" "${CPACK_PAGEWREN_SHLIBS_OVERRIDE}\n")
execute_process(
  COMMAND dpkg-shlibdeps -O "-L${_pagewren_work}/shlibs.local" "$<TARGET_FILE:pagewren>"
  WORKING_DIRECTORY "${_pagewren_work}"
  OUTPUT_VARIABLE _pagewren_shlibdeps
  ERROR_VARIABLE _pagewren_shlibdeps_error
  RESULT_VARIABLE _pagewren_shlibdeps_result)
file(REMOVE_RECURSE "${_pagewren_work}")
if(NOT _pagewren_shlibdeps_result EQUAL 0
   OR NOT _pagewren_shlibdeps MATCHES "shlibs:Depends=([^\n]+)")
  message(FATAL_ERROR "dpkg-shlibdeps found no dependencies for the program: "
                      "${_pagewren_shlibdeps_error}${_pagewren_shlibdeps}")
endif()
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${CMAKE_MATCH_1}")
