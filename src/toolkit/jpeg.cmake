# The splash picture's decoder: the one file of the core that uses libjpeg.
target_sources(toolkit_layer PRIVATE ${CMAKE_CURRENT_LIST_DIR}/JpegPicture.cpp)
target_link_libraries(toolkit_layer PRIVATE JPEG::JPEG)
