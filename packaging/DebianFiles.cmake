# What the Debian archive asks of a package besides its program: the copyright file, the
# changelog (the package is native, so changelog.gz), the AppStream data and the reasons for
# lintian's overrides.
set(STOWMASTER_MAINTAINER "Stowmaster developers <stowmaster@example.org>" CACHE STRING
  "The Maintainer field of the Debian package and the changelog's signature")
set(debian_docdir ${CMAKE_INSTALL_DATADIR}/doc/stowmaster)

install(FILES copyright DESTINATION ${debian_docdir})

# A changelog whose newest version is not the project's would be a lie in the package: stop at
# configure time instead.
set(changelog_script ${CMAKE_CURRENT_SOURCE_DIR}/DebianChangelog.cmake)
execute_process(COMMAND ${CMAKE_COMMAND} -DINPUT=${CMAKE_SOURCE_DIR}/CHANGELOG.md
  -DVERSION=${PROJECT_VERSION} -P ${changelog_script} RESULT_VARIABLE changelog_status)
if(NOT changelog_status EQUAL 0)
  message(FATAL_ERROR "CHANGELOG.md does not begin with the release ${PROJECT_VERSION}")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/CHANGELOG.md)

set(changelog ${CMAKE_CURRENT_BINARY_DIR}/changelog)
add_custom_command(OUTPUT ${changelog}.gz
  COMMAND ${CMAKE_COMMAND} -DINPUT=${CMAKE_SOURCE_DIR}/CHANGELOG.md -DOUTPUT=${changelog}
          -DPACKAGE=stowmaster -DMAINTAINER=${STOWMASTER_MAINTAINER} -P ${changelog_script}
  COMMAND gzip -9 -n -f ${changelog}
  DEPENDS ${CMAKE_SOURCE_DIR}/CHANGELOG.md ${changelog_script} VERBATIM)
add_custom_target(stowmaster_changelog ALL DEPENDS ${changelog}.gz)
install(FILES ${changelog}.gz DESTINATION ${debian_docdir})

install(FILES org.example.stowmaster.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES debian/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
  RENAME stowmaster)
