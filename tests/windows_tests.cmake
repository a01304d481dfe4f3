# The core's unit tests in the Windows cross build, run under Wine through
# CMAKE_CROSSCOMPILING_EMULATOR (scripts/test starts one wineserver for the whole run).
# Only the suites whose code has a Windows layer beneath it are built here; they are the
# same source files the Linux build runs.

# rilo_windows_tests(NAME LIB FILES...): one program, each test registered with ctest.
function(rilo_windows_tests name lib)
  set(srcs "")
  foreach(f ${ARGN})
    list(APPEND srcs ${CMAKE_CURRENT_SOURCE_DIR}/${f})
  endforeach()
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE ${lib} rilo_test_support GTest::gtest_main GTest::gmock)
  rilo_test_paths(${name})
  rilo_test_pch(${name})
  # A cold Wine start takes seconds; listing the tests must not time out on it.
  rilo_gtest_suites(${name} TIMEOUT 120 LABELS "unit;windows")
endfunction()

rilo_windows_tests(rilo_foundation_windows_tests rilo_foundation
  foundation/base64_test.cpp foundation/csv_test.cpp foundation/format_test.cpp
  foundation/json_value_test.cpp foundation/operator_test.cpp foundation/safe_text_test.cpp
  foundation/settings_test.cpp foundation/storage_test.cpp foundation/storage_session_test.cpp
  foundation/utf_test.cpp)
rilo_windows_tests(rilo_plugs_windows_tests rilo_plugs
  plugs/tuya_ciphers_test.cpp plugs/tuya_frame_test.cpp)
rilo_windows_tests(rilo_ui_windows_tests rilo_ui
  ui/text_input_test.cpp ui/ui_kit_test.cpp)
rilo_windows_tests(rilo_platform_windows_tests rilo_platform
  platform/crypto_test.cpp platform/clock_test.cpp platform/http_transport_test.cpp)

# Network area: sockets, interfaces, the neighbour table and the HTTP transport, against
# loopback peers only.
rilo_windows_tests(rilo_net_windows_tests rilo_platform
  platform/net_test.cpp platform/net_it.cpp platform/http_redirects_test.cpp platform/http_transport_it.cpp
  platform/http_exchange_it.cpp platform/http_redirects_it.cpp support/raw_http_peer.cpp)
# Plug discovery over the Windows datagram layer: the scan against fake plugs on loopback.
# The fake plug reads its JSON with the header-only nlohmann library, which the cross build
# takes from the build machine through a folder that holds nothing else.
rilo_windows_tests(rilo_plugs_lan_windows_tests rilo_plugs
  plugs/lan_scan_it.cpp support/fake_plug.cpp)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/header-only)
file(CREATE_LINK /usr/include/nlohmann ${CMAKE_BINARY_DIR}/header-only/nlohmann SYMBOLIC)
target_include_directories(rilo_plugs_lan_windows_tests SYSTEM PRIVATE ${CMAKE_BINARY_DIR}/header-only)

# Drawing: Direct2D devices, DirectWrite text and the imaging component. Wine draws with
# its OpenGL-based Direct3D, so these need the test step's X display.
rilo_windows_tests(rilo_draw_windows_tests rilo_platform
  platform/offscreen_device_test.cpp platform/image_codec_test.cpp
  platform/win32/d2d_device_test.cpp platform/win32/dwrite_text_engine_test.cpp
  platform/win32/wic_image_codec_test.cpp)
# The reference scene (drawn through the Renderer, which also sets the window's cursor) and
# the announced device reset need the Windows window code: they link once it is in the tree.
# Fitting names to their boxes runs here too, where a wide string is UTF-16 and DirectWrite
# measures.
if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/../src/platform/win32/window.cpp)
  rilo_windows_tests(rilo_draw_scene_windows_tests rilo_ui platform/win32/reference_frame_picture_test.cpp
    ui/renderer_fit_test.cpp)
endif()
# The window, input and desktop services: real windows and dialogs (an X display under
# Wine), second processes started from the same program (its own entry plays them). It
# carries the program's manifest and icon, so the tests see what the program sees.
enable_language(RC)
add_executable(rilo_win32_window_tests
  ${CMAKE_SOURCE_DIR}/src/platform/win32/rilo_billing.rc
  ${CMAKE_CURRENT_SOURCE_DIR}/platform/win32/child_main.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/platform/win32/win32_test_support.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/platform/win32/window_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/platform/win32/shell_window_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/platform/win32/desktop_services_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/platform/single_instance_release_test.cpp)
target_link_libraries(rilo_win32_window_tests PRIVATE rilo_platform rilo_test_support GTest::gtest GTest::gmock)
rilo_test_paths(rilo_win32_window_tests)
# Windows of one class, the pointer and the one desktop are shared by every process of the
# Wine run: these tests take turns. (A list value would be split into separate words on its
# way to set_tests_properties, so each property here has one word.)
rilo_gtest_suites(rilo_win32_window_tests TIMEOUT 120 LABELS windows
  PROPERTIES RESOURCE_LOCK win32_desktop)

# System area: printing, processes, the program file and its replacement, the graphics
# probe, line files and user files. The probe program is what the restart and replacement
# tests start; it sits beside the test program.
rilo_windows_tests(rilo_system_windows_tests rilo_platform
  platform/line_file_test.cpp platform/win32/program_file_test.cpp platform/win32/printer_test.cpp
  platform/win32/processes_test.cpp platform/win32/system_files_test.cpp
  platform/win32/wine_file_printer.cpp)
target_link_libraries(rilo_system_windows_tests PRIVATE shell32 winspool)
add_executable(rilo_program_probe ${CMAKE_CURRENT_SOURCE_DIR}/platform/win32/program_probe_main.cpp)
target_link_libraries(rilo_program_probe PRIVATE rilo_platform shell32)
add_dependencies(rilo_system_windows_tests rilo_program_probe)

# The program itself under Wine: it starts, the owner signs in against the fake cloud of the
# Linux build (loopback, plain http) and the dashboard loads; pictures under artifacts/. It
# takes the desktop alone.
add_test(NAME windows.program_smoke
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/windows/smoke.sh $<TARGET_FILE:rilo-billing>
          ${CMAKE_SOURCE_DIR}/build/tests/rilo-fake-cloud ${CMAKE_BINARY_DIR}/artifacts)
set_tests_properties(windows.program_smoke PROPERTIES RESOURCE_LOCK win32_desktop TIMEOUT 600 LABELS gui)
