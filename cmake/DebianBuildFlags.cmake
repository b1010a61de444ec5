# The compiler and linker flags Debian builds its packages with, hardening included, so that the
# program and its USB library are hardened the way the archive expects of every ELF file.
# CMake reads CFLAGS, CXXFLAGS and LDFLAGS from the environment but never CPPFLAGS, so the
# preprocessor flags (_FORTIFY_SOURCE) are merged into the compile flags here.
# Builds with the sanitizers keep their own flags: fortification and the sanitizers get in each
# other's way.
option(STOWMASTER_DEBIAN_FLAGS "Build with the flags of dpkg-buildflags (hardening=+all)" ON)

function(stowmaster_debian_flag name out)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
            ${DPKG_BUILDFLAGS} --get ${name}
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
    OUTPUT_VARIABLE value OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "dpkg-buildflags --get ${name} failed (status ${status})")
  endif()
  set(${out} "${value}" PARENT_SCOPE)
endfunction()

if(STOWMASTER_DEBIAN_FLAGS AND NOT STOWMASTER_SANITIZE)
  find_program(DPKG_BUILDFLAGS dpkg-buildflags REQUIRED)
  stowmaster_debian_flag(CPPFLAGS cppflags)
  stowmaster_debian_flag(CFLAGS cflags)
  stowmaster_debian_flag(CXXFLAGS cxxflags)
  stowmaster_debian_flag(LDFLAGS ldflags)
  if(NOT ldflags MATCHES "-z,now")
    string(APPEND ldflags " -Wl,-z,now")
  endif()
  string(APPEND CMAKE_C_FLAGS " ${cppflags} ${cflags}")
  string(APPEND CMAKE_CXX_FLAGS " ${cppflags} ${cxxflags}")
  foreach(kind EXE SHARED MODULE)
    string(APPEND CMAKE_${kind}_LINKER_FLAGS " ${ldflags}")
  endforeach()
endif()

# The program is linked as a position-independent executable, not only compiled for one.
include(CheckPIESupported)
check_pie_supported()
