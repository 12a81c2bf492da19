# The Python module `skyhop` (pybind11, Debian's python3-pybind11) over libskyhop, its tests and
# its install into the interpreter's site folder. Left out of the sanitizer build: an instrumented
# module cannot be loaded into a plain interpreter.
option(SKYHOP_PYTHON "Build the Python module skyhop (needs python3-dev and python3-pybind11)" ON)
if(SKYHOP_PYTHON AND NOT SKYHOP_SANITIZE)
  # Debian's pybind11 and NumPy are installed for Debian's interpreter; a python3 found first on
  # the PATH (a pyenv shim, a virtual environment) has neither.
  if(NOT DEFINED Python3_EXECUTABLE AND EXISTS /usr/bin/python3)
    set(Python3_EXECUTABLE /usr/bin/python3)
  endif()
  find_package(Python3 REQUIRED COMPONENTS Interpreter Development.Module)
  find_package(pybind11 REQUIRED CONFIG)

  pybind11_add_module(skyhop_python MODULE ${CMAKE_SOURCE_DIR}/python/skyhop_module.cpp
                    ${CMAKE_SOURCE_DIR}/python/skyhop_rows.cpp)
  target_link_libraries(skyhop_python PRIVATE skyhop::skyhop)
  set_target_properties(skyhop_python PROPERTIES OUTPUT_NAME skyhop LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/python)

  # The site folder follows the install prefix: Debian's folder for its own packages
  # (lib/python3/dist-packages: under /usr, the .deb's, on the interpreter's path), else the
  # interpreter's standard one; under another prefix put it on PYTHONPATH.
  execute_process(COMMAND ${Python3_EXECUTABLE} -c
    "import sysconfig; s = 'deb_system' if 'deb_system' in sysconfig.get_scheme_names() else 'posix_prefix'; print(sysconfig.get_path('platlib', s, vars={'base': '/', 'platbase': '/'}).lstrip('/'))"
    OUTPUT_VARIABLE python_site_default OUTPUT_STRIP_TRAILING_WHITESPACE)
  set(SKYHOP_PYTHON_DIR ${python_site_default} CACHE STRING "Where the Python module is installed, under the prefix")
  # The module finds libskyhop.so.1 from where it lies, under any prefix.
  file(RELATIVE_PATH python_to_lib /${SKYHOP_PYTHON_DIR} /${CMAKE_INSTALL_LIBDIR})
  set_target_properties(skyhop_python PROPERTIES INSTALL_RPATH "$ORIGIN/${python_to_lib}")
  install(TARGETS skyhop_python LIBRARY DESTINATION ${SKYHOP_PYTHON_DIR})

  if(BUILD_TESTING)
    add_test(NAME python_module COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/python/test_skyhop.py
      $<TARGET_FILE:skyhop-predict>)
    set_tests_properties(python_module PROPERTIES TIMEOUT 120
      ENVIRONMENT "PYTHONPATH=${CMAKE_BINARY_DIR}/python;SKYHOP_TEST_DATA=${CMAKE_SOURCE_DIR}/data")
    # What the build found of Python, pybind11, NumPy and the C libraries must come from packages
    # that scripts/install-deps.sh installs: CI builds on a fresh machine after running it.
    execute_process(COMMAND ${Python3_EXECUTABLE} -c "import numpy; print(numpy.__file__)"
      OUTPUT_VARIABLE numpy_file OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    list(GET SDL2_INCLUDE_DIRS 0 sdl2_include)
    add_test(NAME install_deps_complete COMMAND ${CMAKE_SOURCE_DIR}/tests/python/deps_test.sh ${CMAKE_SOURCE_DIR}
      ${pybind11_INCLUDE_DIR}/pybind11/pybind11.h ${Python3_INCLUDE_DIRS}/Python.h ${Python3_EXECUTABLE}
      ${numpy_file} ${PNG_PNG_INCLUDE_DIR}/png.h ${ZLIB_INCLUDE_DIRS}/zlib.h ${sdl2_include}/SDL.h
      ${CURL_INCLUDE_DIRS}/curl/curl.h)
    set_tests_properties(install_deps_complete PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 60)
  endif()
endif()
