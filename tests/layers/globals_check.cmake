# Fails when a library above the platform holds a mutable global: a variable at namespace scope or
# a function's static that keeps state between calls. What one call hands to the next belongs to
# the caller (the trace's carry, the sea mask, the CCIR maps, the reply cache the service holds),
# so two predictions, two servers or two threads never share it by accident.
# Such objects sit in the writable data sections (.data, .bss, and the thread-local .tdata and
# .tbss); constant tables sit in .rodata, or in .data.rel.ro when they hold pointers, which the
# loader makes read-only once it has relocated them. Not state: the standard library's own objects
# (std::, such as the stream initialiser), the unwinder's reference to the personality routine and
# the sanitizers' own markers (__odr_asan...).
# A constant table built at start-up (a const std::vector) lands in .bss too: make it constexpr.
# Run as: cmake -DOBJDUMP=... "-DLIBRARIES=a.a;b.a" -P globals_check.cmake
set(found "")
foreach(library IN LISTS LIBRARIES)
  execute_process(COMMAND ${OBJDUMP} -t -C ${library}
    OUTPUT_VARIABLE listing RESULT_VARIABLE status ERROR_VARIABLE errors)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "objdump could not read ${library}: ${errors}")
  endif()
  get_filename_component(name ${library} NAME)
  string(REPLACE ";" "," listing "${listing}")
  string(REPLACE "\n" ";" lines "${listing}")
  foreach(line IN LISTS lines)
    # 0000000000000020 l     O .bss	0000000000000030 name
    if(NOT line MATCHES "^[0-9a-f]+ ......O (\\.[^\t ]+)\t[0-9a-f]+ (.*)$")
      continue()
    endif()
    set(section "${CMAKE_MATCH_1}")
    set(symbol "${CMAKE_MATCH_2}")
    string(REGEX REPLACE "^\\.hidden " "" symbol "${symbol}")
    if(NOT section MATCHES "^\\.(data|bss|tdata|tbss)(\\.|$)" OR section MATCHES "^\\.data\\.rel\\.ro")
      continue()
    endif()
    if(symbol MATCHES "^(std::|DW\\.ref\\.|guard variable for |__odr_asan|__asan|___asan|__sancov|__tsan)")
      continue()
    endif()
    list(APPEND found "${name}: ${symbol}")
  endforeach()
endforeach()
if(found)
  list(REMOVE_DUPLICATES found)
  list(JOIN found "\n  " shown)
  message(FATAL_ERROR "mutable globals outside platform/:\n  ${shown}")
endif()
message(STATUS "no mutable global outside platform/")
