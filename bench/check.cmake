# The package check's wall time on a 1000-statement script, start-up included, beside the
# program's plain start-up (run by hand).
add_program_bench(check_startup ${CMAKE_SOURCE_DIR}/bench/check_startup.cpp)
