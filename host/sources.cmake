# The host's sources, shared by this project's host (host/CMakeLists.txt) and the cross-compiled
# Windows test build (tests/host/windows), which is a project of its own.
set(_host ${CMAKE_CURRENT_LIST_DIR})

# Pure rules: no window system, no toolkit. Compiled and tested on every platform.
set(NESTARA_HOST_RULE_SOURCES
  ${_host}/rules/command_line.cpp
  ${_host}/rules/dark_mode.cpp
  ${_host}/rules/dpi_scaling.cpp
  ${_host}/rules/engine_project.cpp
  ${_host}/rules/window_messages.cpp)

# The window, the host window and the program start, over the window-system layer.
set(NESTARA_HOST_SOURCES
  ${_host}/host_functions.cpp
  ${_host}/host_program.cpp
  ${_host}/host_window.cpp
  ${_host}/win32_window.cpp)

# The layer on Windows (the dark title bar is apart so that a test build can record it).
set(NESTARA_HOST_WIN32_LAYER_SOURCES ${_host}/native/native_layer_win32.cpp)
set(NESTARA_HOST_WIN32_DARK_TITLE_BAR_SOURCE ${_host}/native/dark_title_bar_win32.cpp)
set(NESTARA_HOST_WIN32_MAIN ${_host}/windows/main.cpp)
set(NESTARA_HOST_WIN32_RESOURCE_DIR ${_host}/windows)
set(NESTARA_HOST_WIN32_LIBRARIES dwmapi ole32 shcore)

# The layer elsewhere, on Qt.
set(NESTARA_HOST_QT_LAYER_SOURCES ${_host}/native/native_layer_qt.cpp)
set(NESTARA_HOST_QT_MAIN ${_host}/linux/main.cpp)

# nestara_version.h for the resource script, from the version and build number.
function(nestara_configure_windows_version version build_number out_dir)
  string(REPLACE "." ";" parts ${version})
  list(GET parts 0 NESTARA_VERSION_MAJOR)
  list(GET parts 1 NESTARA_VERSION_MINOR)
  list(GET parts 2 NESTARA_VERSION_PATCH)
  set(NESTARA_VERSION ${version})
  set(NESTARA_BUILD_NUMBER ${build_number})
  configure_file(${NESTARA_HOST_WIN32_RESOURCE_DIR}/version.h.in ${out_dir}/nestara_version.h @ONLY)
endfunction()
