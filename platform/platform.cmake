# The platform's build pieces: the glyph tables generated from the console fonts, the test card and
# the window smoke test. Included by the top CMakeLists.txt after skyhop_platform is defined.

set(SKYHOP_FONT_DIR /usr/share/consolefonts CACHE PATH "Folder of the Lat15-VGA8/14/16 PSF fonts")
set(SKYHOP_FONTS
  ${SKYHOP_FONT_DIR}/Lat15-VGA8.psf.gz
  ${SKYHOP_FONT_DIR}/Lat15-VGA14.psf.gz
  ${SKYHOP_FONT_DIR}/Lat15-VGA16.psf.gz)
foreach(font IN LISTS SKYHOP_FONTS)
  if(NOT EXISTS ${font})
    message(FATAL_ERROR "Missing console font ${font}: install the Debian package console-setup-linux")
  endif()
endforeach()

add_executable(skyhop_fontgen ${CMAKE_SOURCE_DIR}/platform/fontgen_main.cpp)
target_link_libraries(skyhop_fontgen PRIVATE ZLIB::ZLIB)
set(SKYHOP_FONT_SOURCE ${CMAKE_BINARY_DIR}/generated/platform_fonts.cpp)
add_custom_command(
  OUTPUT ${SKYHOP_FONT_SOURCE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
  COMMAND skyhop_fontgen ${SKYHOP_FONT_SOURCE} ${SKYHOP_FONTS}
  DEPENDS skyhop_fontgen ${SKYHOP_FONTS}
  COMMENT "Glyph tables from the console fonts"
  VERBATIM)
target_sources(skyhop_platform PRIVATE ${SKYHOP_FONT_SOURCE})

# The test card, a tool for checking the window by eye and the smoke test's program. Its window
# check reads the window back from the X server, so it alone links libX11 (libx11-dev comes with
# libsdl2-dev).
find_package(X11 REQUIRED)
add_executable(skyhop-testcard ${CMAKE_SOURCE_DIR}/tools/testcard_main.cpp ${CMAKE_SOURCE_DIR}/tools/window_x11.cpp)
target_link_libraries(skyhop-testcard PRIVATE skyhop_platform X11::X11)

# Window smoke test: the SDL2 backend under Xvfb shows the test card and its pixels are checked.
# Status 77 (skipped) only when no Xvfb server can be started on this machine.
enable_testing()
add_test(NAME platform_window_smoke
  COMMAND ${CMAKE_SOURCE_DIR}/tests/platform/window_smoke.sh $<TARGET_FILE:skyhop-testcard>)
set_tests_properties(platform_window_smoke PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 60)

# test_platform runs the test card program; the test targets are made after this file is read.
function(skyhop_platform_test_dependencies)
  if(TARGET test_platform)
    add_dependencies(test_platform skyhop-testcard)
  endif()
endfunction()
cmake_language(DEFER CALL skyhop_platform_test_dependencies)
