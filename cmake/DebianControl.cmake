# Reads debian/control, the one source of the package's name, maintainer, section, description
# and relations, for the CPack package and the changelog as well as for dh.

# stowmaster_debian_control_field(FILE PARAGRAPH FIELD OUT): the value of FIELD in paragraph
# PARAGRAPH of FILE (0: the source's, 1: the first package's). A value continued on further lines
# keeps them, each without its leading blank, joined by newlines; comment lines are skipped.
# Empty when the field is not there.
function(stowmaster_debian_control_field file paragraph field out)
  file(READ ${file} text)
  # Semicolons in the text would split CMake's list of lines: they stand in as a control
  # character while the lines are read.
  string(ASCII 31 semicolon)
  string(REPLACE ";" "${semicolon}" text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  set(current 0)
  set(content FALSE)
  set(collecting FALSE)
  set(value "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^#")
      continue()
    elseif(line MATCHES "^[ \t]*$")
      if(content)
        math(EXPR current "${current} + 1")
      endif()
      set(content FALSE)
      set(collecting FALSE)
      continue()
    endif()
    set(content TRUE)
    if(NOT current EQUAL paragraph)
      continue()
    endif()
    if(line MATCHES "^[ \t](.*)$")
      if(collecting)
        string(APPEND value "\n${CMAKE_MATCH_1}")
      endif()
    elseif(line MATCHES "^${field}:[ \t]*(.*)$")
      set(value "${CMAKE_MATCH_1}")
      set(collecting TRUE)
    else()
      set(collecting FALSE)
    endif()
  endforeach()
  string(STRIP "${value}" value)
  string(REPLACE "${semicolon}" ";" value "${value}")
  set(${out} "${value}" PARENT_SCOPE)
endfunction()

# stowmaster_debian_relations(TEXT OUT): a relation field as one line, without the substitution
# variables that only dh fills in (${shlibs:Depends}, ${misc:Depends}).
function(stowmaster_debian_relations text out)
  string(REGEX REPLACE "\\$\\{[^}]*\\}[ \t\n]*,?" "" text "${text}")
  string(REGEX REPLACE "[ \t\n]+" " " text "${text}")
  string(REGEX REPLACE "[ ,]+$" "" text "${text}")
  string(STRIP "${text}" text)
  set(${out} "${text}" PARENT_SCOPE)
endfunction()
