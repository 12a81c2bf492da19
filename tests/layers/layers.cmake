# The layers' include rules as two tests (tests/layers/layers_check.cmake): each folder's library
# compiles a probe with exactly its include path, so an include up the stack or of SDL outside
# platform/ is refused; and a scan of the sources for what an include path cannot stop, a quoted
# include that climbs out of its folder ("../serve/http.h" is found beside the including file)
# SDL named by its folder (<SDL2/SDL.h> is found in the system's include folder), and the screen or
# the keys (platform/screen.h, keys.h) taken by serve/ or library/, which read files only.
# Included by the top CMakeLists.txt inside its tests, after the layers are defined.
set(SKYHOP_LAYERS core platform geometry engine map atlas config reports serve shell predict)
set(layers_check_dir ${CMAKE_BINARY_DIR}/layers_check)
foreach(layer IN LISTS SKYHOP_LAYERS)
  file(GENERATE OUTPUT ${layers_check_dir}/${layer}.includes
    CONTENT "$<JOIN:$<TARGET_PROPERTY:skyhop_${layer},INCLUDE_DIRECTORIES>,\n>\n")
endforeach()
add_test(NAME layers_include_paths COMMAND ${CMAKE_COMMAND}
  -DMODE=paths -DCXX=${CMAKE_CXX_COMPILER} -DCHECK_DIR=${layers_check_dir}
  -P ${CMAKE_SOURCE_DIR}/tests/layers/layers_check.cmake)
add_test(NAME layers_include_scan COMMAND ${CMAKE_COMMAND}
  -DMODE=scan -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -DCHECK_DIR=${layers_check_dir}
  "-DFOLDERS=${SKYHOP_LAYERS};library"
  -P ${CMAKE_SOURCE_DIR}/tests/layers/layers_check.cmake)
set_tests_properties(layers_include_paths layers_include_scan PROPERTIES TIMEOUT 120)
# No library above the platform holds a mutable global (tests/layers/globals_check.cmake reads
# each one's symbol table).
set(globals_libraries "")
foreach(layer IN LISTS SKYHOP_LAYERS)
  if(NOT layer STREQUAL "platform")
    list(APPEND globals_libraries $<TARGET_FILE:skyhop_${layer}>)
  endif()
endforeach()
add_test(NAME layers_no_mutable_globals COMMAND ${CMAKE_COMMAND}
  -DOBJDUMP=${CMAKE_OBJDUMP} "-DLIBRARIES=${globals_libraries}"
  -P ${CMAKE_SOURCE_DIR}/tests/layers/globals_check.cmake)
set_tests_properties(layers_no_mutable_globals PROPERTIES TIMEOUT 120)
