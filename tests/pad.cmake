# pad.cmake: the virtual pad preloaded into the game by the pad end-to-end test, written
# beside the tools (TOOLS_DIR/libbd_padshim.so). It reaches SDL 2 only at run time.
find_package(Threads REQUIRED)
add_library(bd_padshim MODULE ${CMAKE_CURRENT_SOURCE_DIR}/e2e/pad_shim.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/unit/sdl2_pad.cpp)
target_include_directories(bd_padshim PRIVATE ${SDL_INCLUDE_DIRS} ${CMAKE_CURRENT_SOURCE_DIR}/unit)
target_link_libraries(bd_padshim PRIVATE Threads::Threads ${CMAKE_DL_LIBS})
set_target_properties(bd_padshim PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
