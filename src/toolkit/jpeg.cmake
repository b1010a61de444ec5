# The splash picture's decoder: the one file of the core that uses libjpeg.
target_sources(stowmaster_core PRIVATE ${CMAKE_CURRENT_LIST_DIR}/JpegPicture.cpp)
target_link_libraries(stowmaster_core PRIVATE JPEG::JPEG)
