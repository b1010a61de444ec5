# The same bytes wherever and whenever the build is made: no folder of the build machine goes
# into an object file. The source folder is written as "." and the build folder as "build" in
# every file name the compiler records (__FILE__ and the debugging information, from which the
# linker's build id of the stripped files is made as well). Where both match, as when the build
# folder is inside the source folder, the later map wins. Times come from SOURCE_DATE_EPOCH,
# which the packaging honours; the program itself records none.
add_compile_options(-ffile-prefix-map=${CMAKE_SOURCE_DIR}=. -ffile-prefix-map=${CMAKE_BINARY_DIR}=build)
