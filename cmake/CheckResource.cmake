# Script mode: compiles a Windows resource script with the MinGW resource
# compiler, reads the result back as resource script text and checks the icon
# group and the version record. The decompiled strings are UTF-16 escapes, so a
# text that was not read as UTF-8 (a lost #pragma code_page) shows as other
# code points.
#   cmake -DWINDRES=... -DPREPROCESSOR=... -DRC=... -DOUTPUT=...
#         -DICON=<name of the icon group> -DLANGUAGE="<primary>, <sub>"
#         -DBLOCK=<string table key> -DTRANSLATION="<0xlanguage>, <code page>"
#         -DTEXTS="<key>=<value>|..." -P CheckResource.cmake
foreach(argument WINDRES PREPROCESSOR RC OUTPUT ICON LANGUAGE BLOCK TRANSLATION TEXTS)
  if(NOT DEFINED ${argument})
    message(FATAL_ERROR "CheckResource.cmake needs -D${argument}=...")
  endif()
endforeach()

# The host's compiler preprocesses, standing in for the MinGW compiler that the
# resource compiler would otherwise ask for.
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

# A text as windres writes it back: plain when it is ASCII, otherwise a wide
# string with every character outside ASCII as \xNNNN. The texts here are
# made of ASCII and two-byte UTF-8 characters (Cyrillic) only.
function(decompiled_text text out)
  string(HEX "${text}" utf8)
  string(LENGTH "${utf8}" length)
  set(escaped "")
  set(wide OFF)
  set(i 0)
  while(i LESS length)
    string(SUBSTRING "${utf8}" ${i} 2 byte)
    math(EXPR lead "0x${byte}")
    if(lead LESS 128)
      string(ASCII ${lead} character)
      string(APPEND escaped "${character}")
      math(EXPR i "${i} + 2")
    else()
      set(wide ON)
      math(EXPR next "${i} + 2")
      string(SUBSTRING "${utf8}" ${next} 2 byte2)
      math(EXPR code "((${lead} & 0x1F) << 6) | (0x${byte2} & 0x3F)" OUTPUT_FORMAT HEXADECIMAL)
      string(SUBSTRING "${code}" 2 -1 digits)
      string(LENGTH "${digits}" ndigits)
      while(ndigits LESS 4)
        string(PREPEND digits "0")
        math(EXPR ndigits "${ndigits} + 1")
      endwhile()
      string(TOLOWER "${digits}" digits)
      string(APPEND escaped "\\x${digits}")
      math(EXPR i "${i} + 4")
    endif()
  endwhile()
  if(wide)
    set(${out} "L\"${escaped}\"" PARENT_SCOPE)
  else()
    set(${out} "\"${escaped}\"" PARENT_SCOPE)
  endif()
endfunction()

# A numbered resource is written back with its number, a named one quoted.
if(ICON MATCHES "^[0-9]+$")
  set(icon_group "${ICON} 14 /* RT_GROUP_ICON */")
else()
  set(icon_group "\"${ICON}\" 14 /* RT_GROUP_ICON */")
endif()
set(expected
  "LANGUAGE ${LANGUAGE}"
  "${icon_group}"
  "\"\\020\\020\\020\\000\", 1, 4"  # a 16 x 16 image in 16 colours
  "\"\\040\\040\\020\\000\", 1, 4"  # a 32 x 32 image in 16 colours
  "FILEVERSION 1, 0, 0, 0"
  "PRODUCTVERSION 1, 0, 0, 0"
  "FILETYPE 0x1"
  "BLOCK \"${BLOCK}\""
  "VALUE \"Translation\", ${TRANSLATION}")
string(REPLACE "|" ";" TEXTS "${TEXTS}")
foreach(entry IN LISTS TEXTS)
  string(FIND "${entry}" "=" at)
  string(SUBSTRING "${entry}" 0 ${at} key)
  math(EXPR at "${at} + 1")
  string(SUBSTRING "${entry}" ${at} -1 value)
  decompiled_text("${value}" text)
  list(APPEND expected "VALUE \"${key}\", ${text}")
endforeach()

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
