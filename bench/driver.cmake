# USB library: check value speed, and a transfer through the simulated receiver.
add_executable(driver_crc driver_crc.cpp)
target_link_libraries(driver_crc PRIVATE stowmaster_usb_engine benchmark::benchmark)
add_executable(driver_transfer driver_transfer.cpp
  ${CMAKE_SOURCE_DIR}/tests/support/ScratchFolder.cpp
  ${CMAKE_SOURCE_DIR}/bench/support/UploadAndDownload.cpp)
target_include_directories(driver_transfer PRIVATE
  ${CMAKE_SOURCE_DIR}/tests/support ${CMAKE_SOURCE_DIR}/tests/driver
  ${CMAKE_SOURCE_DIR}/bench ${CMAKE_SOURCE_DIR}/bench/support)
target_link_libraries(driver_transfer PRIVATE stowmaster_sim benchmark::benchmark bench_content_hash)
