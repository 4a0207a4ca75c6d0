# Script mode: compiles rectifier.rc with the MinGW resource compiler, reads the
# result back as resource script text and checks the icon group and the
# version record. The decompiled strings are UTF-16 escapes, so a text that was
# not read as UTF-8 (a lost #pragma code_page) shows as other code points.
#   cmake -DWINDRES=... -DPREPROCESSOR=... -DRC=... -DOUTPUT=... -P check_rc.cmake
get_filename_component(rc_dir "${RC}" DIRECTORY)
execute_process(
  COMMAND "${WINDRES}" "--preprocessor=${PREPROCESSOR}" --preprocessor-arg=-E
          --preprocessor-arg=-xc --preprocessor-arg=-DRC_INVOKED
          -I "${rc_dir}" -i "${RC}" -O res -o "${OUTPUT}"
  WORKING_DIRECTORY "${rc_dir}"
  RESULT_VARIABLE status ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "windres failed on ${RC}:\n${errors}")
endif()
execute_process(COMMAND "${WINDRES}" -i "${OUTPUT}" -O rc
  OUTPUT_VARIABLE script RESULT_VARIABLE status ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "windres could not read back ${OUTPUT}:\n${errors}")
endif()

# "Расчёт выпрямителя" and "Выпрямитель.exe" as UTF-16 code points.
set(title [[\x0420\x0430\x0441\x0447\x0451\x0442 \x0432\x044b\x043f\x0440\x044f\x043c\x0438\x0442\x0435\x043b\x044f]])
set(file_name [[\x0412\x044b\x043f\x0440\x044f\x043c\x0438\x0442\x0435\x043b\x044c.exe]])
set(expected
  "LANGUAGE 25, 1"
  "1 14 /* RT_GROUP_ICON */"
  "\"\\020\\020\\020\\000\", 1, 4"  # a 16 x 16 image in 16 colours
  "\"\\040\\040\\020\\000\", 1, 4"  # a 32 x 32 image in 16 colours
  "FILEVERSION 1, 0, 0, 0"
  "PRODUCTVERSION 1, 0, 0, 0"
  "FILETYPE 0x1"
  "BLOCK \"041904E3\""
  "VALUE \"FileDescription\", L\"${title}\""
  "VALUE \"ProductName\", L\"${title}\""
  "VALUE \"FileVersion\", \"1.0.0.0\""
  "VALUE \"ProductVersion\", \"1.0.0.0\""
  "VALUE \"InternalName\", L\"${file_name}\""
  "VALUE \"OriginalFilename\", L\"${file_name}\""
  "VALUE \"Translation\", 0x419, 1251")
set(missing "")
foreach(line IN LISTS expected)
  string(FIND "${script}" "${line}" at)
  if(at EQUAL -1)
    string(APPEND missing "\n  ${line}")
  endif()
endforeach()
if(missing)
  message(FATAL_ERROR "${RC} compiles, but its resources lack:${missing}\n--- decompiled:\n${script}")
endif()
message(STATUS "${RC}: icon group and version record as expected")
