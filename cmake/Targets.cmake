# calc_target(<target>...)
# Our build options (warnings, exact floating point, the sanitizers) on each
# target.
function(calc_target)
  foreach(target IN LISTS ARGN)
    target_link_libraries(${target} PRIVATE calc_build_options)
  endforeach()
endfunction()

# calc_qt_target(<target>...)
# A target of ours that uses Qt: moc, uic and rcc run for it, and for no
# target without Qt, which then needs no Qt tools to build.
function(calc_qt_target)
  calc_target(${ARGN})
  set_target_properties(${ARGN} PROPERTIES AUTOMOC ON AUTOUIC ON AUTORCC ON)
endfunction()

# calc_leave_out_unused_plugins(<program>...)
# A static Qt links the default plugin of every plugin type into a program.
# The windows draw with their own style over Fusion, which Qt Widgets holds
# itself, so the Windows style plugin (about 110 KB of the program) is left
# out; the Windows platform plugin stays, the only one the programs use.
function(calc_leave_out_unused_plugins)
  foreach(target IN LISTS ARGN)
    qt_import_plugins(${target} EXCLUDE_BY_TYPE styles)
  endforeach()
endfunction()
