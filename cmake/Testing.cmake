# calc_add_gtest(<name> SOURCES <files...> LIBRARIES <targets...>)
# A GoogleTest executable whose tests ctest lists one by one.
function(calc_add_gtest name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBRARIES;DEFINITIONS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES} GTest::gtest_main)
  calc_target(${name})
  target_compile_definitions(${name} PRIVATE ${ARG_DEFINITIONS})
  if(EMSCRIPTEN)
    # Under node the tests read their data files from the source tree.
    target_link_options(${name} PRIVATE -sNODERAWFS=1)
  endif()
  gtest_discover_tests(${name} TEST_PREFIX "${name}." DISCOVERY_TIMEOUT 120)
endfunction()

# calc_add_qtest(<name> SOURCES <files...> LIBRARIES <targets...>)
# A Qt Test executable, run headless on the offscreen platform at 96 dpi.
function(calc_add_qtest name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBRARIES;DEFINITIONS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES} Qt6::Test)
  calc_qt_target(${name})
  if(WIN32 AND TARGET Qt6::QOffscreenIntegrationPlugin)
    # A static Qt links only the Windows platform plugin into a program;
    # the tests ask for the offscreen one.
    qt_import_plugins(${name} INCLUDE Qt6::QOffscreenIntegrationPlugin)
  endif()
  target_compile_definitions(${name} PRIVATE ${ARG_DEFINITIONS})
  add_test(NAME ${name} COMMAND ${name})
  calc_qt_test_environment(${name} QT_QPA_PLATFORM=offscreen QT_SCALE_FACTOR=1)
endfunction()

# calc_qt_test_environment(<test> <NAME=VALUE>...)
# Qt's variables for a Qt Test run. On Windows Qt Test writes its log to the
# debugger rather than to the output when the program has no console window,
# as under ctest without one, so the log is sent to the output always. Wine
# hands no variable whose name begins with QT_ to the Windows program (a
# Linux Qt's settings would mislead a Windows Qt): it passes WINEQT_NAME on as
# QT_NAME instead, so under wine each is given in that form as well.
function(calc_qt_test_environment test)
  set(variables ${ARGN})
  if(WIN32)
    list(APPEND variables QT_FORCE_STDERR_LOGGING=1)
  endif()
  if(CMAKE_CROSSCOMPILING_EMULATOR MATCHES "wine")
    foreach(variable IN LISTS variables)
      if(variable MATCHES "^QT_")
        list(APPEND variables "WINE${variable}")
      endif()
    endforeach()
  endif()
  set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT ${variables})
endfunction()

# calc_add_scaled_window_tests(<prefix> <Qt Test target> <test function>...)
# The functions again under Qt's high-dpi scaling at 1.5 and 2, as the tests
# <prefix>_scaled_<factor>; they save what they draw as PNG files in the build
# tree for a person to look at.
function(calc_add_scaled_window_tests prefix target)
  foreach(factor 1.5 2)
    add_test(NAME ${prefix}_scaled_${factor} COMMAND ${target} ${ARGN})
    calc_qt_test_environment(${prefix}_scaled_${factor} QT_QPA_PLATFORM=offscreen QT_SCALE_FACTOR=${factor}
      CALC_GRAB_DIR=${CMAKE_CURRENT_BINARY_DIR})
  endforeach()
endfunction()

# calc_add_window_smoke_test(<name> <window target> <caption> <width> <height> minimise|no-minimise
#                            [<scale> <screen>])
# The real program on a virtual X display with a window manager, checked from
# outside by scripts/window-smoke-test, at Qt's scale <scale> on a screen of
# <screen> pixels (WIDTHxHEIGHT) when given; registered where xvfb-run and
# openbox are installed.
find_program(XVFB_RUN xvfb-run)
find_program(OPENBOX openbox)
function(calc_add_window_smoke_test name target caption width height minimise)
  if(NOT XVFB_RUN OR NOT OPENBOX)
    return()
  endif()
  add_test(NAME ${name}
    COMMAND "${PROJECT_SOURCE_DIR}/scripts/window-smoke-test"
            "$<TARGET_FILE:${target}>" "${caption}" ${width} ${height} ${minimise} ${ARGN})
  # xvfb-run -a can hand two runs started at once the same display number;
  # every test on a virtual X display takes this lock.
  set_tests_properties(${name} PROPERTIES RESOURCE_LOCK virtual_x_display TIMEOUT 120)
endfunction()

# calc_add_resource_test(<name> <.rc file> ICON <group> LANGUAGE <primary, sub>
#                        BLOCK <key> TRANSLATION <language, code page> TEXTS <key=value>...)
# The Windows resource file compiled on every platform that has the MinGW
# resource compiler, so that a broken one shows before a Windows build, and
# its icon group and version record checked by cmake/CheckResource.cmake.
find_program(MINGW_WINDRES x86_64-w64-mingw32-windres)
function(calc_add_resource_test name rc)
  if(NOT MINGW_WINDRES)
    return()
  endif()
  cmake_parse_arguments(ARG "" "ICON;LANGUAGE;BLOCK;TRANSLATION" "TEXTS" ${ARGN})
  # A list in a test's command line would be split into arguments.
  string(REPLACE ";" "|" texts "${ARG_TEXTS}")
  add_test(NAME ${name}
    COMMAND "${CMAKE_COMMAND}" -DWINDRES=${MINGW_WINDRES} -DPREPROCESSOR=${CMAKE_CXX_COMPILER}
            -DRC=${rc} -DOUTPUT=${CMAKE_CURRENT_BINARY_DIR}/${name}.res
            -DICON=${ARG_ICON} "-DLANGUAGE=${ARG_LANGUAGE}" -DBLOCK=${ARG_BLOCK}
            "-DTRANSLATION=${ARG_TRANSLATION}" "-DTEXTS=${texts}"
            -P "${PROJECT_SOURCE_DIR}/cmake/CheckResource.cmake")
endfunction()
