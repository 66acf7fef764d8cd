# Shared build settings for every target of the project.

# The bundle tree: the same shape as the application bundle the program's path rules expect.
set(TAVRIN_BUNDLE_DIR ${CMAKE_BINARY_DIR}/tavrin.app/Contents)
set(TAVRIN_MACOS_DIR ${TAVRIN_BUNDLE_DIR}/MacOS)
set(TAVRIN_FRAMEWORKS_DIR ${TAVRIN_BUNDLE_DIR}/Frameworks)
set(TAVRIN_FRAMEWORK_DIR "${TAVRIN_FRAMEWORKS_DIR}/Chromium Embedded Framework.framework")
set(TAVRIN_HELPER_DIR "${TAVRIN_FRAMEWORKS_DIR}/tavrin Helper.app/Contents/MacOS")
set(TAVRIN_LIB_DIR ${CMAKE_BINARY_DIR}/lib)

# Installed layout, below the install prefix (relative, so `cmake --install --prefix` moves it all):
# the bundle keeps the build's shape; the program's working directory for host applications is
# TAVRIN_INSTALL_DATA_DIR, which holds resources/.
include(GNUInstallDirs)
set(TAVRIN_INSTALL_BUNDLE_DIR "${CMAKE_INSTALL_LIBEXECDIR}/tavrin/tavrin.app/Contents")
set(TAVRIN_INSTALL_MACOS_DIR "${TAVRIN_INSTALL_BUNDLE_DIR}/MacOS")
set(TAVRIN_INSTALL_FRAMEWORK_DIR "${TAVRIN_INSTALL_BUNDLE_DIR}/Frameworks/Chromium Embedded Framework.framework")
set(TAVRIN_INSTALL_HELPER_DIR "${TAVRIN_INSTALL_BUNDLE_DIR}/Frameworks/tavrin Helper.app/Contents/MacOS")
set(TAVRIN_INSTALL_RESOURCES_DIR "${TAVRIN_INSTALL_BUNDLE_DIR}/Resources")
set(TAVRIN_INSTALL_DATA_DIR "${CMAKE_INSTALL_DATADIR}/tavrin")
set(TAVRIN_INSTALL_CMAKE_DIR "${CMAKE_INSTALL_LIBDIR}/cmake/tavrin")

# tavrin_target_defaults(<target> [NO_SANITIZE])
# Warnings for every target; sanitizers in the sanitized test build unless the target opts out
# (code loaded into WebKit's own processes cannot carry the ASan runtime).
function(tavrin_target_defaults target)
  cmake_parse_arguments(ARG "NO_SANITIZE" "" "" ${ARGN})
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(TAVRIN_SANITIZE AND NOT ARG_NO_SANITIZE)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY")
      return()
    endif()
    target_compile_options(${target} PRIVATE
      -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    target_link_options(${target} PUBLIC -fsanitize=address,undefined)
  endif()
endfunction()

# tavrin_test_bundle(<target> <dir>): a test bundle at <dir> with a copy of the framework, which
# <target> makes; sets <target>_framework (the copy's path) and <target>_helper_dir (the bundle's
# helper location, not created here).
function(tavrin_test_bundle target dir)
  set(frameworks ${dir}/Frameworks)
  set(framework "${frameworks}/Chromium Embedded Framework.framework/Chromium Embedded Framework")
  add_custom_command(OUTPUT "${framework}"
    COMMAND ${CMAKE_COMMAND} -E copy "$<TARGET_FILE:tavrin_cef_framework>" "${framework}"
    DEPENDS tavrin_cef_framework VERBATIM)
  add_custom_target(${target} DEPENDS "${framework}")
  set(${target}_framework "${framework}" PARENT_SCOPE)
  set(${target}_helper_dir "${frameworks}/tavrin Helper.app/Contents/MacOS" PARENT_SCOPE)
endfunction()

# tavrin_add_gtest(<name> SOURCES ... LIBS ... [NO_SANITIZE] [DISPLAY] [TIMEOUT s] [LABELS ...])
# One GoogleTest executable registered with CTest. DISPLAY runs it under scripts/with-display.sh
# (private Xvfb, D-Bus session and unlocked keyring).
function(tavrin_add_gtest name)
  cmake_parse_arguments(ARG "NO_SANITIZE;DISPLAY" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock Threads::Threads)
  # Test helpers that tests of several areas share.
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
  if(ARG_NO_SANITIZE)
    tavrin_target_defaults(${name} NO_SANITIZE)
  else()
    tavrin_target_defaults(${name})
  endif()
  if(ARG_DISPLAY)
    add_test(NAME ${name} COMMAND ${PROJECT_SOURCE_DIR}/scripts/with-display.sh $<TARGET_FILE:${name}>)
  else()
    add_test(NAME ${name} COMMAND ${name})
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT})
  if(ARG_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}")
  endif()
endfunction()
