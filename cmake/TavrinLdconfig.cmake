# Install-time step (run by `cmake --install`): after the library has been installed into a
# directory of the dynamic linker's own search path (e.g. <prefix>/lib for the prefix /usr/local),
# the linker's cache must learn the new soname, or host applications fail to start with
# "cannot open shared object file". Runs ldconfig then; a staged install (DESTDIR) and an install
# into any other directory (which needs a run-time path instead) are left alone.
# Input: TAVRIN_LDCONFIG_LIBDIR, the library directory as the build's layout names it.
if(NOT "$ENV{DESTDIR}" STREQUAL "")
  return()
endif()
if(IS_ABSOLUTE "${TAVRIN_LDCONFIG_LIBDIR}")
  set(tavrin_libdir "${TAVRIN_LDCONFIG_LIBDIR}")
else()
  set(tavrin_libdir "${CMAKE_INSTALL_PREFIX}/${TAVRIN_LDCONFIG_LIBDIR}")
endif()
file(REAL_PATH "${tavrin_libdir}" tavrin_libdir)
find_program(tavrin_ldconfig ldconfig PATHS /sbin /usr/sbin NO_CACHE)
if(NOT tavrin_ldconfig)
  return()
endif()
# The directories the linker searches: "<dir>: (from ...)" lines; -N -X change nothing.
execute_process(COMMAND "${tavrin_ldconfig}" -v -N -X OUTPUT_VARIABLE tavrin_ld_listing ERROR_QUIET)
string(REGEX MATCHALL "(^|\n)/[^:\n]*:" tavrin_ld_dirs "${tavrin_ld_listing}")
set(tavrin_in_search_path FALSE)
foreach(dir IN LISTS tavrin_ld_dirs)
  string(REGEX REPLACE "^\n|:$" "" dir "${dir}")
  if(EXISTS "${dir}")
    file(REAL_PATH "${dir}" dir)
  endif()
  if(dir STREQUAL tavrin_libdir)
    set(tavrin_in_search_path TRUE)
  endif()
endforeach()
if(NOT tavrin_in_search_path)
  return()
endif()
message(STATUS "Updating the dynamic linker's cache: ${tavrin_ldconfig}")
execute_process(COMMAND "${tavrin_ldconfig}" RESULT_VARIABLE tavrin_ldconfig_result)
if(NOT tavrin_ldconfig_result EQUAL 0)
  message(WARNING "ldconfig failed (${tavrin_ldconfig_result}): run it as root, or host applications "
    "cannot load libtavrin-client-capi from ${tavrin_libdir}")
endif()
