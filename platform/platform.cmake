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

# skyhop-fetch, the download helper that download_to_memory runs: it alone links libcurl (Debian's
# libcurl4-openssl-dev to build, libcurl4 to run), so skyhop-predict stays linked whole and the
# other programs and the library gain no network library. It is installed beside the programs'
# private files, libexec/skyhop, where download_helper_path looks for it.
find_package(CURL REQUIRED)
add_executable(skyhop-fetch ${CMAKE_SOURCE_DIR}/platform/fetch_main.cpp)
target_link_libraries(skyhop-fetch PRIVATE CURL::libcurl)
target_compile_definitions(skyhop-fetch PRIVATE SKYHOP_VERSION="${PROJECT_VERSION}")
include(GNUInstallDirs)
set_property(SOURCE ${CMAKE_SOURCE_DIR}/platform/download.cpp APPEND PROPERTY COMPILE_DEFINITIONS
  SKYHOP_FETCH_INSTALL_PATH="${CMAKE_INSTALL_FULL_LIBEXECDIR}/skyhop/skyhop-fetch")
install(TARGETS skyhop-fetch RUNTIME DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/skyhop)
# skyhop-predict --get-ccir runs it: building the one builds the other.
function(skyhop_fetch_dependencies)
  if(TARGET skyhop-predict)
    add_dependencies(skyhop-predict skyhop-fetch)
  endif()
endfunction()
cmake_language(DEFER CALL skyhop_fetch_dependencies)
