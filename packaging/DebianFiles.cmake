# What the Debian archive asks of a package besides its program: the copyright file, the
# changelog (the package is native, so changelog.gz), the lintian overrides with their reasons
# and the maintainer scripts. Each has one source in debian/, which dh reads for the source
# package's build; the CPack package takes the same files from there. dh installs the first
# three itself, so they belong to the install component "debian", which only CPack installs.
include(${CMAKE_SOURCE_DIR}/cmake/DebianControl.cmake)
set(debian ${CMAKE_SOURCE_DIR}/debian)
set(control ${debian}/control)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${control}
  ${CMAKE_SOURCE_DIR}/CHANGELOG.md ${debian}/changelog ${debian}/stowmaster.postinst
  ${debian}/stowmaster.postrm)
stowmaster_debian_control_field(${control} 0 Maintainer STOWMASTER_MAINTAINER)
stowmaster_debian_control_field(${control} 0 Section STOWMASTER_DEBIAN_SECTION)
stowmaster_debian_control_field(${control} 1 Depends depends)
stowmaster_debian_relations("${depends}" STOWMASTER_DEBIAN_DEPENDS)
stowmaster_debian_control_field(${control} 1 Recommends recommends)
stowmaster_debian_relations("${recommends}" STOWMASTER_DEBIAN_RECOMMENDS)
stowmaster_debian_control_field(${control} 1 Description description)
# The first line is the summary; in the rest, a line of one "." is an empty line.
string(FIND "${description}" "\n" first_end)
string(SUBSTRING "${description}" 0 ${first_end} STOWMASTER_DESCRIPTION_SUMMARY)
math(EXPR rest_begin "${first_end} + 1")
string(SUBSTRING "${description}" ${rest_begin} -1 STOWMASTER_DESCRIPTION)
string(REPLACE "\n.\n" "\n\n" STOWMASTER_DESCRIPTION "${STOWMASTER_DESCRIPTION}")

set(debian_docdir ${CMAKE_INSTALL_DATADIR}/doc/stowmaster)
install(FILES ${debian}/copyright DESTINATION ${debian_docdir} COMPONENT debian EXCLUDE_FROM_ALL)
install(FILES ${debian}/stowmaster.lintian-overrides
  DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME stowmaster
  COMPONENT debian EXCLUDE_FROM_ALL)

# A changelog whose newest version is not the project's would be a lie in the package, and a
# debian/changelog that is not what CHANGELOG.md makes would tell the source package's users
# another story than the project's: stop at configure time instead.
set(changelog_script ${CMAKE_CURRENT_SOURCE_DIR}/DebianChangelog.cmake)
execute_process(COMMAND ${CMAKE_COMMAND} -DINPUT=${CMAKE_SOURCE_DIR}/CHANGELOG.md
  -DVERSION=${PROJECT_VERSION} -P ${changelog_script} RESULT_VARIABLE changelog_status)
if(NOT changelog_status EQUAL 0)
  message(FATAL_ERROR "CHANGELOG.md does not begin with the release ${PROJECT_VERSION}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -DINPUT=CHANGELOG.md -DCOMPARE=debian/changelog
  -P ${changelog_script} WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
  RESULT_VARIABLE changelog_status ERROR_VARIABLE changelog_error)
if(NOT changelog_status EQUAL 0)
  string(REGEX REPLACE "^CMake Error at [^\n]*\n" "" changelog_error "${changelog_error}")
  string(REGEX REPLACE "[ \n]+" " " changelog_error "${changelog_error}")
  string(STRIP "${changelog_error}" changelog_error)
  message(FATAL_ERROR "${changelog_error}")
endif()

set(changelog ${CMAKE_CURRENT_BINARY_DIR}/changelog)
add_custom_command(OUTPUT ${changelog}.gz
  COMMAND ${CMAKE_COMMAND} -E copy ${debian}/changelog ${changelog}
  COMMAND gzip -9 -n -f ${changelog}
  DEPENDS ${debian}/changelog VERBATIM)
add_custom_target(stowmaster_changelog ALL DEPENDS ${changelog}.gz)
install(FILES ${changelog}.gz DESTINATION ${debian_docdir} COMPONENT debian EXCLUDE_FROM_ALL)

# The maintainer scripts without the place where dh puts its own snippets, which CPack has none
# for and lintian would find unexpanded.
set(STOWMASTER_MAINTAINER_SCRIPTS "")
foreach(script postinst postrm)
  file(READ ${debian}/stowmaster.${script} text)
  string(REPLACE "#DEBHELPER#\n" "" text "${text}")
  file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/maintainer-scripts/${script} "${text}")
  list(APPEND STOWMASTER_MAINTAINER_SCRIPTS ${CMAKE_CURRENT_BINARY_DIR}/maintainer-scripts/${script})
endforeach()

install(FILES org.example.stowmaster.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
