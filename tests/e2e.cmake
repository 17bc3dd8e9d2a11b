# e2e.cmake: helpers the end-to-end tests run, written beside the tools (TOOLS_DIR).
pkg_check_modules(X11 IMPORTED_TARGET x11)
if(X11_FOUND)
  add_executable(x11_close ${CMAKE_CURRENT_SOURCE_DIR}/e2e/x11_close.cpp)
  target_link_libraries(x11_close PRIVATE PkgConfig::X11)
  set_target_properties(x11_close PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
  # What a window manager would be asked: the full-screen test reads --full from it.
  add_executable(x11_wm_state ${CMAKE_CURRENT_SOURCE_DIR}/e2e/x11_wm_state.cpp)
  target_link_libraries(x11_wm_state PRIVATE PkgConfig::X11)
  set_target_properties(x11_wm_state PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
else()
  message(WARNING "libx11-dev is missing: the window-close and full-screen e2e tests cannot run")
endif()

# A preload that holds chosen opens of the game, for frames shown only while a file loads.
add_library(hold_open SHARED ${CMAKE_CURRENT_SOURCE_DIR}/e2e/hold_open.cpp)
target_link_libraries(hold_open PRIVATE ${CMAKE_DL_LIBS})
set_target_properties(hold_open PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)

# A display socket that never answers, and a preload that counts the game's flips.
add_executable(silent_socket ${CMAKE_CURRENT_SOURCE_DIR}/e2e/silent_socket.cpp)
set_target_properties(silent_socket PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
add_library(flip_count SHARED ${CMAKE_CURRENT_SOURCE_DIR}/e2e/flip_count.cpp)
target_link_libraries(flip_count PRIVATE ${CMAKE_DL_LIBS})
set_target_properties(flip_count PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
