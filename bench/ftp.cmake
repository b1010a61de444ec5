# FTP benchmarks, each against the plain local test server that the FTP tests use (run by hand).
function(add_ftp_bench target)
  add_executable(${target} ${ARGN}
    ${CMAKE_SOURCE_DIR}/tests/ftp/FtpTestServer.cpp
    ${CMAKE_SOURCE_DIR}/tests/support/ScratchFolder.cpp
    ${CMAKE_SOURCE_DIR}/tests/support/ServerProcess.cpp)
  target_include_directories(${target} PRIVATE
    ${CMAKE_SOURCE_DIR}/tests/ftp ${CMAKE_SOURCE_DIR}/tests/support)
  target_compile_definitions(${target} PRIVATE
    FTP_TEST_SERVER_SCRIPT="${CMAKE_SOURCE_DIR}/tests/ftp/ftp_test_server.py")
  target_link_libraries(${target} PRIVATE stowmaster_core)
endfunction()

# The FTP link: our client against curl in active mode, same local server.
add_ftp_bench(ftp_transfer ftp_transfer.cpp)
target_link_libraries(ftp_transfer PRIVATE bench_content_hash)

# The FTP link's commands and time for wildcard copies up and down behind 20 ms of latency,
# beside lftp's mirror -R and mget.
add_ftp_bench(ftp_statements ftp_statements.cpp DelayingProxy.cpp)

# The heap an FTP listing of 16 MiB costs until the statement holds it, by a counting allocator.
add_ftp_bench(ftp_listing_memory ftp_listing_memory.cpp)
