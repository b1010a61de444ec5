# The Debian changelog of the native package, made from CHANGELOG.md:
#   cmake -DINPUT=CHANGELOG.md -DOUTPUT=debian/changelog -P packaging/DebianChangelog.cmake
# writes it (the maintainer and the package name come from debian/control unless MAINTAINER and
# PACKAGE are given). With VERSION it only checks that the newest release in INPUT is that
# version; with COMPARE it only checks that the file COMPARE holds what INPUT makes.
include(${CMAKE_CURRENT_LIST_DIR}/../cmake/DebianControl.cmake)
set(control ${CMAKE_CURRENT_LIST_DIR}/../debian/control)
if(NOT DEFINED MAINTAINER)
  stowmaster_debian_control_field(${control} 0 Maintainer MAINTAINER)
endif()
if(NOT DEFINED PACKAGE)
  stowmaster_debian_control_field(${control} 0 Source PACKAGE)
endif()

file(STRINGS "${INPUT}" lines ENCODING UTF-8)

set(text "")
set(entry "")
set(newest "")

# Closes the release being read: its changes, then the trailer with the release date.
macro(finish_release)
  if(version)
    string(APPEND text "${entry}\n -- ${MAINTAINER}  ${stamp}\n\n")
    set(entry "")
  endif()
endmacro()

foreach(line IN LISTS lines)
  if(line MATCHES "^## ([0-9][0-9A-Za-z.+~-]*) \\(([0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9])\\)$")
    finish_release()
    set(version "${CMAKE_MATCH_1}")
    if(NOT newest)
      set(newest "${version}")
    endif()
    execute_process(COMMAND date -u -R -d "${CMAKE_MATCH_2} 12:00"
      OUTPUT_VARIABLE stamp OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "${INPUT}: not a date in the heading: ${line}")
    endif()
    string(APPEND text "${PACKAGE} (${version}) unstable; urgency=medium\n\n")
  elseif(version AND line MATCHES "^- (.*)$")
    string(APPEND entry "  * ${CMAKE_MATCH_1}\n")
  elseif(version AND line MATCHES "^  +([^ ].*)$")
    string(APPEND entry "    ${CMAKE_MATCH_1}\n")
  elseif(line MATCHES "^## ")
    message(FATAL_ERROR "${INPUT}: a release heading is \"## VERSION (YYYY-MM-DD)\", not: ${line}")
  endif()
endforeach()
finish_release()
# Releases are parted by one empty line; none follows the last.
string(REGEX REPLACE "\n\n$" "\n" text "${text}")

if(NOT newest)
  message(FATAL_ERROR "${INPUT}: no release in it")
endif()
if(DEFINED VERSION)
  if(NOT newest STREQUAL VERSION)
    message(FATAL_ERROR "${INPUT}: the newest release is ${newest}, the project's version is ${VERSION}")
  endif()
  return()
endif()
if(DEFINED COMPARE)
  set(committed "")
  if(EXISTS "${COMPARE}")
    file(READ "${COMPARE}" committed)
  endif()
  if(committed STREQUAL text)
    return()
  endif()
  set(remake "cmake -DINPUT=CHANGELOG.md -DOUTPUT=debian/changelog -P packaging/DebianChangelog.cmake")
  if(NOT committed MATCHES "^[^ \n]+ \\(([^)\n]*)\\)")
    message(FATAL_ERROR "${COMPARE} does not begin with a release; ${INPUT} begins with "
      "${newest}. Remake it: ${remake}")
  elseif(NOT CMAKE_MATCH_1 STREQUAL newest)
    message(FATAL_ERROR "${COMPARE} begins with the release ${CMAKE_MATCH_1}, ${INPUT} with "
      "${newest}. Remake it: ${remake}")
  endif()
  message(FATAL_ERROR "${COMPARE} differs from what ${INPUT} makes of the release ${newest}. "
    "Remake it: ${remake}")
endif()
file(WRITE "${OUTPUT}" "${text}")
