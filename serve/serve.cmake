# The server's extras: zlib for the map pairs, GNU libmicrohttpd for the connections, and the
# systemd user unit.
pkg_check_modules(MICROHTTPD REQUIRED IMPORTED_TARGET libmicrohttpd)
target_link_libraries(skyhop_serve PRIVATE ZLIB::ZLIB PkgConfig::MICROHTTPD)
# lib/systemd/user under the install prefix, written relative so `cmake --install --prefix` and
# DESTDIR move it too (an absolute path would write into the configured prefix whatever is asked).
# ExecStart names the program where the configured prefix puts it (/usr/bin in the .deb).
include(GNUInstallDirs)
configure_file(${CMAKE_SOURCE_DIR}/share/skyhop-serve.service.in ${CMAKE_BINARY_DIR}/share/skyhop-serve.service @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/share/skyhop-serve.service DESTINATION lib/systemd/user)

# The server's tests start the real `skyhop serve`; the test folders are made after this file is
# read, so the dependency is added once the whole project is.
function(skyhop_serve_test_depends)
  if(TARGET test_serve AND TARGET skyhop)
    add_dependencies(test_serve skyhop skyhop-serve)
  endif()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL skyhop_serve_test_depends)
