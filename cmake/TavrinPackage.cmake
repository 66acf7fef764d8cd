# Install files through which host applications find libtavrin-client-capi and the program:
# tavrin-client-capi.pc for pkg-config and the CMake package `tavrin` (target tavrin::client-capi,
# variables TAVRIN_PROGRAM and TAVRIN_RESOURCE_DIR). Both are relocatable: they find the prefix
# from their own installed place, so `cmake --install --prefix <dir>` gives working files.
include(CMakePackageConfigHelpers)

set(TAVRIN_INSTALL_PROGRAM "${TAVRIN_INSTALL_MACOS_DIR}/tavrin")
set(TAVRIN_INSTALL_PKGCONFIG_DIR "${CMAKE_INSTALL_LIBDIR}/pkgconfig")

# pkg-config: the prefix relative to the .pc file's own directory when the layout is relative.
if(IS_ABSOLUTE "${TAVRIN_INSTALL_PKGCONFIG_DIR}")
  set(TAVRIN_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
else()
  file(RELATIVE_PATH tavrin_pc_up "/prefix/${TAVRIN_INSTALL_PKGCONFIG_DIR}" "/prefix")
  string(REGEX REPLACE "/$" "" tavrin_pc_up "${tavrin_pc_up}")
  set(TAVRIN_PC_PREFIX "\${pcfiledir}/${tavrin_pc_up}")
endif()
# A directory of the layout as the .pc file writes it: absolute ones as they are, others below ${prefix}.
function(tavrin_pc_path out path)
  if(IS_ABSOLUTE "${path}")
    set(${out} "${path}" PARENT_SCOPE)
  else()
    set(${out} "\${prefix}/${path}" PARENT_SCOPE)
  endif()
endfunction()
tavrin_pc_path(TAVRIN_PC_LIBDIR "${CMAKE_INSTALL_LIBDIR}")
tavrin_pc_path(TAVRIN_PC_INCLUDEDIR "${CMAKE_INSTALL_INCLUDEDIR}")
tavrin_pc_path(TAVRIN_PC_PROGRAM "${TAVRIN_INSTALL_PROGRAM}")
tavrin_pc_path(TAVRIN_PC_DATA_DIR "${TAVRIN_INSTALL_DATA_DIR}")
# A sanitized build's library needs the sanitizer runtime loaded first, i.e. linked into the host.
set(TAVRIN_PC_EXTRA_LIBS "")
if(TAVRIN_SANITIZE)
  set(TAVRIN_PC_EXTRA_LIBS " -fsanitize=address,undefined")
endif()
configure_file(${PROJECT_SOURCE_DIR}/cmake/tavrin-client-capi.pc.in
  ${CMAKE_BINARY_DIR}/package/tavrin-client-capi.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/package/tavrin-client-capi.pc DESTINATION ${TAVRIN_INSTALL_PKGCONFIG_DIR})

# CMake: find_package(tavrin CONFIG).
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/tavrin-config.cmake.in
  ${CMAKE_BINARY_DIR}/package/tavrin-config.cmake
  INSTALL_DESTINATION ${TAVRIN_INSTALL_CMAKE_DIR}
  PATH_VARS TAVRIN_INSTALL_PROGRAM TAVRIN_INSTALL_DATA_DIR)
write_basic_package_version_file(${CMAKE_BINARY_DIR}/package/tavrin-config-version.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/package/tavrin-config.cmake ${CMAKE_BINARY_DIR}/package/tavrin-config-version.cmake
  DESTINATION ${TAVRIN_INSTALL_CMAKE_DIR})
install(EXPORT tavrin-targets NAMESPACE tavrin:: FILE tavrin-targets.cmake DESTINATION ${TAVRIN_INSTALL_CMAKE_DIR})
