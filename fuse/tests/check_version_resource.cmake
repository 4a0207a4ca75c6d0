# Script mode: compiles fuse.rc with the MinGW resource compiler and checks the
# compiled resources byte for byte where it matters: the icon group, the fixed
# version numbers, the US English Unicode string table with its texts in
# UTF-16, and the translation entry.
#   cmake -DWINDRES=... -DPREPROCESSOR=... -DRC=... -DOUTPUT=... -P check_version_resource.cmake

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
file(READ "${OUTPUT}" res HEX)

# Hex of the UTF-16LE form of a text made of ASCII and two-byte UTF-8 characters.
function(utf16le_hex text out)
  string(HEX "${text}" utf8)
  string(LENGTH "${utf8}" length)
  set(hex "")
  set(i 0)
  while(i LESS length)
    string(SUBSTRING "${utf8}" ${i} 2 byte)
    math(EXPR lead "0x${byte}")
    if(lead LESS 128)
      string(APPEND hex "${byte}00")
      math(EXPR i "${i} + 2")
    else()
      math(EXPR next "${i} + 2")
      string(SUBSTRING "${utf8}" ${next} 2 byte2)
      math(EXPR code "((${lead} & 0x1F) << 6) | (0x${byte2} & 0x3F)" OUTPUT_FORMAT HEXADECIMAL)
      string(SUBSTRING "${code}" 2 -1 digits)
      string(LENGTH "${digits}" ndigits)
      while(ndigits LESS 4)
        string(PREPEND digits "0")
        math(EXPR ndigits "${ndigits} + 1")
      endwhile()
      string(SUBSTRING "${digits}" 2 2 low)
      string(SUBSTRING "${digits}" 0 2 high)
      string(TOLOWER "${low}${high}" pair)
      string(APPEND hex "${pair}")
      math(EXPR i "${i} + 4")
    endif()
  endwhile()
  set(${out} "${hex}" PARENT_SCOPE)
endfunction()

function(expect what hex)
  string(FIND "${res}" "${hex}" at)
  if(at LESS 0)
    message(FATAL_ERROR "The compiled resources lack ${what}")
  endif()
endfunction()

# The icon group: a 16 x 16 and a 32 x 32 image, 16 colours, one plane, 4 bits.
expect("the 16 x 16 icon" "1010100001000400")
expect("the 32 x 32 icon" "2020100001000400")

# VS_FIXEDFILEINFO: signature, structure version, then file and product
# version 1.0.0.0 as two pairs of 32-bit words.
expect("the fixed version 1.0.0.0"
       "bd04effe0000010000000100000000000000010000000000")

set(texts
  "040904B0"
  "Comments=Расчёт предохранителя"
  "FileVersion=1.00"
  "InternalName=Предохранитель"
  "OriginalFilename=Предохранитель.exe"
  "ProductName=Предохранитель"
  "ProductVersion=1.00")
foreach(entry IN LISTS texts)
  string(REPLACE "=" ";" parts "${entry}")
  foreach(part IN LISTS parts)
    utf16le_hex("${part}" hex)
    expect("\"${part}\" in UTF-16" "${hex}0000")
  endforeach()
endforeach()

# VarFileInfo: the key, then language 0x0409 with code page 1200 (Unicode).
utf16le_hex("Translation" hex)
expect("the translation entry" "${hex}0000")
expect("US English with code page 1200" "0904b004")
message(STATUS "Version record of ${RC}: as expected")
