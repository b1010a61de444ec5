# Runs clang-format-14 --dry-run --Werror over every C and C++ file of the project.
find_program(CLANG_FORMAT clang-format-14)
if(NOT CLANG_FORMAT)
  message(FATAL_ERROR "clang-format-14 is not installed (scripts/setup.sh installs it)")
endif()
file(GLOB_RECURSE files LIST_DIRECTORIES false
  ${ROOT}/src/*.h ${ROOT}/src/*.cpp ${ROOT}/tests/*.h ${ROOT}/tests/*.cpp ${ROOT}/bench/*.h
  ${ROOT}/bench/*.cpp ${ROOT}/driver/*.h ${ROOT}/driver/*.cpp ${ROOT}/driver/*.c
  ${ROOT}/sim/*.h ${ROOT}/sim/*.cpp)
execute_process(COMMAND ${CLANG_FORMAT} --dry-run --Werror ${files}
  WORKING_DIRECTORY ${ROOT} RESULT_VARIABLE code ERROR_VARIABLE errors)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "files that differ from .clang-format:\n${errors}")
endif()
