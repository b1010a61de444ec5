# Opening a 50 MB package archive of 2000 files beside `unzip -q` of the same archive (run by
# hand).
add_executable(package_archive ${CMAKE_SOURCE_DIR}/bench/package_archive.cpp
  ${CMAKE_SOURCE_DIR}/tests/support/ScratchFolder.cpp
  ${CMAKE_SOURCE_DIR}/tests/support/ZipWriter.cpp)
target_include_directories(package_archive PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
find_package(ZLIB REQUIRED)
target_link_libraries(package_archive PRIVATE app_layer ZLIB::ZLIB)
