# cmake -DMODE=paths|scan ... -P layers_check.cmake: the layers' include rules (see layers.cmake).
#
# paths: CXX, CHECK_DIR (holding LAYER.includes, each layer library's include folders, one a line).
#   Every row of the table below is a probe source holding one include line, compiled (syntax
#   only) with the layer's include folders from a folder of its own, so nothing lies beside it.
#   A row marked "builds" must compile (the probe itself works); one marked "refused" must fail
#   for the want of that very header, not for another error.
# scan: SOURCE_DIR, FOLDERS, CHECK_DIR. Fails on any include in those folders that climbs out of
#   its folder ("../), that names SDL outside platform/, or that takes the screen or the keys
#   (platform/screen.h, keys.h) in serve/ or library/; it first shows that it finds each in a small
#   tree of its own.

# layer | include | expected
set(probes
  "engine|\"core/numeric.h\"|builds"
  "engine|\"engine/predict.h\"|builds"
  "engine|\"map/map.h\"|refused"
  "engine|\"serve/http.h\"|refused"
  "engine|\"platform/screen.h\"|refused"
  "engine|\"geometry/geometry.h\"|refused"
  "geometry|\"engine/predict.h\"|refused"
  "map|\"engine/predict.h\"|builds"
  "map|\"geometry/geometry.h\"|builds"
  "map|\"reports/reports.h\"|refused"
  "config|\"map/map.h\"|builds"
  "config|\"atlas/atlas.h\"|refused"
  "reports|\"map/map.h\"|builds"
  "reports|\"serve/http.h\"|refused"
  "serve|\"reports/reports.h\"|builds"
  "platform|<SDL.h>|builds"
  "core|<SDL.h>|refused"
  "geometry|<SDL.h>|refused"
  "engine|<SDL.h>|refused"
  "map|<SDL.h>|refused"
  "atlas|<SDL.h>|refused"
  "config|<SDL.h>|refused"
  "reports|<SDL.h>|refused"
  "serve|<SDL.h>|refused"
  "shell|<SDL.h>|refused"
  "predict|<SDL.h>|refused")

function(check_paths)
  set(failures 0)
  foreach(row IN LISTS probes)
    string(REPLACE "|" ";" row "${row}")
    list(GET row 0 layer)
    list(GET row 1 header)
    list(GET row 2 expected)
    file(STRINGS ${CHECK_DIR}/${layer}.includes folders)
    set(flags "")
    foreach(folder IN LISTS folders)
      list(APPEND flags "-I${folder}")
    endforeach()
    string(MAKE_C_IDENTIFIER "${layer}_${header}" name)
    set(probe ${CHECK_DIR}/probes/${name}/probe.cpp)
    file(WRITE ${probe} "#include ${header}\n")
    execute_process(COMMAND ${CXX} -std=c++20 -fsyntax-only ${flags} ${probe}
      RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
    string(REGEX REPLACE "^[<\"](.*)[>\"]$" "\\1" bare "${header}")
    string(FIND "${out}" "${bare}: No such file or directory" missing)
    if(expected STREQUAL "builds" AND NOT status EQUAL 0)
      message("FAIL: ${layer}/ should find #include ${header}:\n${out}")
      math(EXPR failures "${failures} + 1")
    elseif(expected STREQUAL "refused" AND (status EQUAL 0 OR missing EQUAL -1))
      message("FAIL: ${layer}/ should not find #include ${header}:\n${out}")
      math(EXPR failures "${failures} + 1")
    else()
      message("ok: ${layer}/ #include ${header} ${expected}")
    endif()
  endforeach()
  if(failures GREATER 0)
    message(FATAL_ERROR "${failures} include rule(s) broken")
  endif()
endfunction()

# The includes in ROOT/FOLDER/*.{h,cpp} that break the two rules, as "file:line: text" in OUT.
function(scan root folders out)
  set(found "")
  foreach(folder IN LISTS folders)
    file(GLOB files ${root}/${folder}/*.h ${root}/${folder}/*.cpp)
    foreach(file IN LISTS files)
      get_filename_component(file_name ${file} NAME)
      file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include")
      foreach(line IN LISTS lines)
        if(line MATCHES "include[ \t]*\"\\.\\./")
          list(APPEND found "${folder}/${file_name}: climbs out of ${folder}/: ${line}")
        elseif(NOT folder STREQUAL "platform" AND line MATCHES "include[ \t]*[<\"](SDL2/)?SDL")
          list(APPEND found "${folder}/${file_name}: SDL outside platform/: ${line}")
        elseif(folder MATCHES "^(serve|library)$" AND line MATCHES "include[ \t]*\"platform/(screen|keys)\\.h\"")
          list(APPEND found "${folder}/${file_name}: the screen or the keys in ${folder}/: ${line}")
        endif()
      endforeach()
    endforeach()
  endforeach()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

function(check_scan)
  set(tree ${CHECK_DIR}/scan_fixture)
  file(REMOVE_RECURSE ${tree})
  file(WRITE ${tree}/engine/stray.cpp "#include \"engine/predict.h\"\n#include \"../serve/http.h\"\n")
  file(WRITE ${tree}/reports/stray.h "#pragma once\n#include <SDL2/SDL.h>\n")
  file(WRITE ${tree}/platform/window.cpp "#include <SDL.h>\n#include \"platform/screen.h\"\n")
  file(WRITE ${tree}/serve/stray.cpp "#include \"platform/files.h\"\n#include \"platform/keys.h\"\n")
  scan(${tree} "engine;reports;platform;serve" found)
  list(LENGTH found count)
  if(NOT count EQUAL 3)
    message(FATAL_ERROR "The scan should find the three stray includes of its own tree, found: ${found}")
  endif()
  scan(${SOURCE_DIR} "${FOLDERS}" found)
  if(found)
    list(JOIN found "\n" text)
    message(FATAL_ERROR "Includes the layers do not allow:\n${text}")
  endif()
  message("ok: no include in ${FOLDERS} climbs out of its folder, names SDL outside platform/ or the screen or the keys in serve/ or library/")
endfunction()

if(MODE STREQUAL "paths")
  check_paths()
elseif(MODE STREQUAL "scan")
  check_scan()
else()
  message(FATAL_ERROR "MODE must be paths or scan")
endif()
