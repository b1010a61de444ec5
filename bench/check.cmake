# The package check's wall time on a 1000-statement script, start-up included, beside the
# program's plain start-up (run by hand).
add_executable(check_startup ${CMAKE_SOURCE_DIR}/bench/check_startup.cpp
  ${CMAKE_SOURCE_DIR}/tests/support/ScratchFolder.cpp)
target_include_directories(check_startup PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
target_compile_definitions(check_startup PRIVATE STOWMASTER_BINARY_DIR="${CMAKE_BINARY_DIR}")
add_dependencies(check_startup stowmaster)
