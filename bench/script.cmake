# Script reader and statement table: a 1000-statement script read and built (run by hand).
add_executable(script_read script_read.cpp)
target_link_libraries(script_read PRIVATE stowmaster_core benchmark::benchmark)
