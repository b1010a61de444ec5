# Waiting on the Qt loop: CPU over wall time of a pause and a message hold (run by hand).
add_executable(qt_loop_idle qt_loop_idle.cpp)
target_link_libraries(qt_loop_idle PRIVATE stowmaster_gui)
