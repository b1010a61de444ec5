# The real program's CPU use over a run of timed messages (run by hand).
add_program_bench(program_idle ${CMAKE_SOURCE_DIR}/bench/program_idle.cpp)
