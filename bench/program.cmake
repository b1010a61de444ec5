# The real program's CPU use over a run of timed messages (run by hand).
add_executable(program_idle ${CMAKE_SOURCE_DIR}/bench/program_idle.cpp
  ${CMAKE_SOURCE_DIR}/tests/support/ScratchFolder.cpp)
target_include_directories(program_idle PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
target_compile_definitions(program_idle PRIVATE STOWMASTER_BINARY_DIR="${CMAKE_BINARY_DIR}")
add_dependencies(program_idle stowmaster)
