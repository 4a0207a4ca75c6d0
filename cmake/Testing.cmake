# calc_add_gtest(<name> SOURCES <files...> LIBRARIES <targets...>)
# A GoogleTest executable whose tests ctest lists one by one.
function(calc_add_gtest name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBRARIES;DEFINITIONS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES} GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE ${ARG_DEFINITIONS})
  gtest_discover_tests(${name} TEST_PREFIX "${name}." DISCOVERY_TIMEOUT 120)
endfunction()

# calc_add_qtest(<name> SOURCES <files...> LIBRARIES <targets...>)
# A Qt Test executable, run headless on the offscreen platform at 96 dpi.
function(calc_add_qtest name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBRARIES;DEFINITIONS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES} Qt6::Test)
  if(WIN32 AND TARGET Qt6::QOffscreenIntegrationPlugin)
    # A static Qt links only the Windows platform plugin into a program;
    # the tests ask for the offscreen one.
    qt_import_plugins(${name} INCLUDE Qt6::QOffscreenIntegrationPlugin)
  endif()
  target_compile_definitions(${name} PRIVATE ${ARG_DEFINITIONS})
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_SCALE_FACTOR=1")
endfunction()
