# The real libusb transport against the fake receiver at unlimited rate, beside the engine
# through the simulator, both through the library's C functions in the same run.
add_executable(usbwire_transfer usbwire_transfer.cpp
  ${CMAKE_SOURCE_DIR}/tests/support/ScratchFolder.cpp
  ${CMAKE_SOURCE_DIR}/bench/support/UploadAndDownload.cpp)
target_include_directories(usbwire_transfer PRIVATE
  ${CMAKE_SOURCE_DIR}/tests/support ${CMAKE_SOURCE_DIR}/tests/driver
  ${CMAKE_SOURCE_DIR}/driver/include
  ${CMAKE_SOURCE_DIR}/bench ${CMAKE_SOURCE_DIR}/bench/support)
target_compile_definitions(usbwire_transfer PRIVATE
  RECEIVER_SIM_PATH="${STOWMASTER_RECEIVER_SIM_PATH}"
  RECEIVER_FAKEUSB_PATH="${STOWMASTER_RECEIVER_FAKEUSB_PATH}")
target_link_libraries(usbwire_transfer PRIVATE benchmark::benchmark bench_content_hash
  ${CMAKE_DL_LIBS})
add_dependencies(usbwire_transfer receiver_fakeusb receiver_sim)
# Exchanges of one ordinary statement, the built program against the fake receiver (run by hand).
add_program_bench(usb_exchanges ${CMAKE_SOURCE_DIR}/bench/usb_exchanges.cpp)
target_compile_definitions(usb_exchanges PRIVATE
  RECEIVER_FAKEUSB_PATH="${STOWMASTER_RECEIVER_FAKEUSB_PATH}")
add_dependencies(usb_exchanges receiver_fakeusb)
