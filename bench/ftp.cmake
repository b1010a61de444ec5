# FTP link: our client against curl in active mode, same local server (run by hand).
add_executable(ftp_transfer ftp_transfer.cpp
  ${CMAKE_SOURCE_DIR}/tests/ftp/FtpTestServer.cpp
  ${CMAKE_SOURCE_DIR}/tests/support/ScratchFolder.cpp
  ${CMAKE_SOURCE_DIR}/tests/support/ServerProcess.cpp)
target_include_directories(ftp_transfer PRIVATE
  ${CMAKE_SOURCE_DIR}/tests/ftp ${CMAKE_SOURCE_DIR}/tests/support)
target_compile_definitions(ftp_transfer PRIVATE
  FTP_TEST_SERVER_SCRIPT="${CMAKE_SOURCE_DIR}/tests/ftp/ftp_test_server.py")
target_link_libraries(ftp_transfer PRIVATE stowmaster_core bench_content_hash)

# The FTP link's commands and time for wildcard copies up and down behind 20 ms of latency,
# beside lftp's mirror -R and mget (run by hand).
add_executable(ftp_statements ftp_statements.cpp DelayingProxy.cpp
  ${CMAKE_SOURCE_DIR}/tests/ftp/FtpTestServer.cpp
  ${CMAKE_SOURCE_DIR}/tests/support/ScratchFolder.cpp
  ${CMAKE_SOURCE_DIR}/tests/support/ServerProcess.cpp)
target_include_directories(ftp_statements PRIVATE
  ${CMAKE_SOURCE_DIR}/tests/ftp ${CMAKE_SOURCE_DIR}/tests/support)
target_compile_definitions(ftp_statements PRIVATE
  FTP_TEST_SERVER_SCRIPT="${CMAKE_SOURCE_DIR}/tests/ftp/ftp_test_server.py")
target_link_libraries(ftp_statements PRIVATE stowmaster_core)

# The heap an FTP listing of 16 MiB costs until the statement holds it, by a counting allocator
# (run by hand).
add_executable(ftp_listing_memory ftp_listing_memory.cpp
  ${CMAKE_SOURCE_DIR}/tests/ftp/FtpTestServer.cpp
  ${CMAKE_SOURCE_DIR}/tests/support/ScratchFolder.cpp
  ${CMAKE_SOURCE_DIR}/tests/support/ServerProcess.cpp)
target_include_directories(ftp_listing_memory PRIVATE
  ${CMAKE_SOURCE_DIR}/tests/ftp ${CMAKE_SOURCE_DIR}/tests/support)
target_compile_definitions(ftp_listing_memory PRIVATE
  FTP_TEST_SERVER_SCRIPT="${CMAKE_SOURCE_DIR}/tests/ftp/ftp_test_server.py")
target_link_libraries(ftp_listing_memory PRIVATE stowmaster_core)
