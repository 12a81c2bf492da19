# libskyhop.so, the engine as an installed library: the public header include/skyhop/skyhop.h over
# the engine, the core and the screenless atlas and file readers, with no SDL, X11 or libpng. Its
# pkg-config file and CMake package, the example program and their tests. Included by the top
# CMakeLists.txt after the layers are defined.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

# The static layers the library takes whole are compiled for a shared object as well; the programs
# that link them do not notice.
set_target_properties(skyhop_core skyhop_engine PROPERTIES POSITION_INDEPENDENT_CODE ON)

# The file and atlas readers the library needs, compiled apart from their layers: those link SDL
# and the screen, these files touch neither.
add_library(skyhop_library_readers STATIC
  ${CMAKE_SOURCE_DIR}/platform/files.cpp
  ${CMAKE_SOURCE_DIR}/platform/text_format.cpp
  ${CMAKE_SOURCE_DIR}/platform/data_search.cpp
  ${CMAKE_SOURCE_DIR}/platform/sunspot_file.cpp
  ${CMAKE_SOURCE_DIR}/platform/utc_clock.cpp
  ${CMAKE_SOURCE_DIR}/platform/ccir_files.cpp
  ${CMAKE_SOURCE_DIR}/platform/cpus.cpp
  ${CMAKE_SOURCE_DIR}/platform/process_memo.cpp
  ${CMAKE_SOURCE_DIR}/atlas/records.cpp
  ${CMAKE_SOURCE_DIR}/atlas/whole_call.cpp
  ${CMAKE_SOURCE_DIR}/reports/ccir_load.cpp)
target_include_directories(skyhop_library_readers PUBLIC ${CMAKE_BINARY_DIR}/layers/platform ${CMAKE_BINARY_DIR}/layers/atlas
  ${CMAKE_BINARY_DIR}/layers/reports)
target_link_libraries(skyhop_library_readers PUBLIC skyhop_core skyhop_engine)
set_target_properties(skyhop_library_readers PROPERTIES POSITION_INDEPENDENT_CODE ON)

add_library(skyhop_shared SHARED ${CMAKE_SOURCE_DIR}/library/skyhop.cpp)
add_library(skyhop::skyhop ALIAS skyhop_shared)
target_include_directories(skyhop_shared PUBLIC
  $<BUILD_INTERFACE:${CMAKE_SOURCE_DIR}/include>
  $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
target_link_libraries(skyhop_shared PRIVATE skyhop_library_readers skyhop_engine skyhop_core)
set(skyhop_symbol_map ${CMAKE_SOURCE_DIR}/library/skyhop.map)
set_target_properties(skyhop_shared PROPERTIES
  OUTPUT_NAME skyhop EXPORT_NAME skyhop VERSION ${PROJECT_VERSION} SOVERSION 1
  LINK_DEPENDS ${skyhop_symbol_map})
target_link_options(skyhop_shared PRIVATE -Wl,--version-script=${skyhop_symbol_map} -Wl,--as-needed)
if(NOT SKYHOP_SANITIZE)
  target_link_options(skyhop_shared PRIVATE -Wl,--no-undefined)
endif()

add_executable(predict_path_example ${CMAKE_SOURCE_DIR}/examples/predict_path.cpp)
target_link_libraries(predict_path_example PRIVATE skyhop::skyhop)
set_target_properties(predict_path_example PROPERTIES OUTPUT_NAME predict_path RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/examples)

install(TARGETS skyhop_shared EXPORT skyhopTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} NAMELINK_COMPONENT Unspecified)
install(FILES ${CMAKE_SOURCE_DIR}/include/skyhop/skyhop.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/skyhop)
install(EXPORT skyhopTargets NAMESPACE skyhop:: DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/skyhop)
configure_file(${CMAKE_SOURCE_DIR}/library/skyhopConfig.cmake.in ${CMAKE_BINARY_DIR}/library/skyhopConfig.cmake @ONLY)
write_basic_package_version_file(${CMAKE_BINARY_DIR}/library/skyhopConfigVersion.cmake COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/library/skyhopConfig.cmake ${CMAKE_BINARY_DIR}/library/skyhopConfigVersion.cmake
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/skyhop)
# The .pc file finds its prefix from where it lies, so an install with --prefix DIR is usable as it
# stands.
file(RELATIVE_PATH SKYHOP_PC_TO_PREFIX /${CMAKE_INSTALL_LIBDIR}/pkgconfig /)
string(REGEX REPLACE "/$" "" SKYHOP_PC_TO_PREFIX "${SKYHOP_PC_TO_PREFIX}")
configure_file(${CMAKE_SOURCE_DIR}/library/skyhop.pc.in ${CMAKE_BINARY_DIR}/library/skyhop.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/library/skyhop.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

if(BUILD_TESTING)
  add_test(NAME library_example
    COMMAND ${CMAKE_SOURCE_DIR}/tests/library/example_test.sh $<TARGET_FILE:predict_path_example> $<TARGET_FILE:skyhop-predict>)
  set_tests_properties(library_example PROPERTIES TIMEOUT 60)
  # An instrumented library cannot be linked into a plain program, so the installed package is
  # tried in the plain build only.
  if(NOT SKYHOP_SANITIZE)
    add_test(NAME library_installed_package
      COMMAND ${CMAKE_SOURCE_DIR}/tests/library/install_test.sh ${CMAKE_BINARY_DIR} ${CMAKE_SOURCE_DIR} ${CMAKE_CXX_COMPILER})
    set_tests_properties(library_installed_package PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 120)
  endif()
  # test_library (tests/library) drives the library through its public header and compares it
  # with skyhop-predict; the test targets are made after this file is read.
  function(skyhop_library_test_links)
    if(TARGET test_library)
      target_link_libraries(test_library PRIVATE skyhop::skyhop)
      add_dependencies(test_library skyhop-predict)
    endif()
  endfunction()
  cmake_language(DEFER CALL skyhop_library_test_links)
endif()
