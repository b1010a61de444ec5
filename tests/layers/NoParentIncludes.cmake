# Fails when an include of a C or C++ file of the project names a parent folder: a quoted
# include finds the including file's own folder first, so "../layer/File.h" would reach a
# layer that the include roots keep out of sight.
file(GLOB_RECURSE files LIST_DIRECTORIES false
  ${ROOT}/src/*.h ${ROOT}/src/*.cpp ${ROOT}/tests/*.h ${ROOT}/tests/*.cpp ${ROOT}/bench/*.h
  ${ROOT}/bench/*.cpp ${ROOT}/driver/*.h ${ROOT}/driver/*.cpp ${ROOT}/driver/*.c
  ${ROOT}/sim/*.h ${ROOT}/sim/*.cpp)
set(found "")
foreach(file IN LISTS files)
  file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"][^>\"]*\\.\\.")
  foreach(line IN LISTS lines)
    file(RELATIVE_PATH name ${ROOT} ${file})
    string(APPEND found "\n  ${name}: ${line}")
  endforeach()
endforeach()
list(LENGTH files count)
if(count EQUAL 0)
  message(FATAL_ERROR "no source files found under ${ROOT}")
endif()
if(found)
  message(FATAL_ERROR "includes that name a parent folder:${found}")
endif()
message(STATUS "${count} files, no include names a parent folder")
