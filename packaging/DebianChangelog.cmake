# Writes the Debian changelog of the native package from CHANGELOG.md:
#   cmake -DINPUT=CHANGELOG.md -DOUTPUT=changelog -DPACKAGE=stowmaster -DMAINTAINER="Name <a@b>"
#         [-DVERSION=1.3] -P DebianChangelog.cmake
# With VERSION it only checks that the newest release in INPUT is that version.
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

if(NOT newest)
  message(FATAL_ERROR "${INPUT}: no release in it")
endif()
if(DEFINED VERSION)
  if(NOT newest STREQUAL VERSION)
    message(FATAL_ERROR "${INPUT}: the newest release is ${newest}, the project's version is ${VERSION}")
  endif()
  return()
endif()
file(WRITE "${OUTPUT}" "${text}")
