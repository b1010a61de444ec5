# USB component: a search over a large folder, and an install through the simulated receiver.
add_executable(usb_component_bench usb_component.cpp
  ${CMAKE_SOURCE_DIR}/tests/support/ScratchFolder.cpp)
target_include_directories(usb_component_bench PRIVATE
  ${CMAKE_SOURCE_DIR}/tests/support ${CMAKE_SOURCE_DIR}/sim/include)
target_compile_definitions(usb_component_bench PRIVATE
  RECEIVER_SIM_PATH="${STOWMASTER_RECEIVER_SIM_PATH}")
target_link_libraries(usb_component_bench PRIVATE stowmaster_core bench_content_hash
  ${CMAKE_DL_LIBS})
add_dependencies(usb_component_bench receiver_sim)
# The real program running two wildcard statements over USB through the simulator (run by hand).
add_program_bench(usb_statements usb_statements.cpp)
target_compile_definitions(usb_statements PRIVATE
  RECEIVER_SIM_PATH="${STOWMASTER_RECEIVER_SIM_PATH}")
add_dependencies(usb_statements receiver_sim)
