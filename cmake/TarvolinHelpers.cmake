include(CheckCXXSourceCompiles)

# Qt 6.8's QTRY_* macros narrow a std::chrono count to int inside their own
# expansion, which -Wconversion then reports at every use in a test; where Qt's
# macros do that, the suites are built without -Wconversion (the program keeps it).
function(tarvolin_check_qtry_conversion)
  set(CMAKE_REQUIRED_FLAGS "-Wconversion -Werror")
  set(CMAKE_REQUIRED_LIBRARIES Qt6::Test)
  set(CMAKE_REQUIRED_QUIET ON)
  check_cxx_source_compiles("#include <QTest>
void tryOnce() { QTRY_VERIFY(true); }
int main() { tryOnce(); }" TARVOLIN_QTRY_WITHOUT_CONVERSION)
endfunction()

# One place that registers a QtTest suite: every suite runs headless on the
# offscreen platform and carries a label (unit, gui, data) for `ctest -L`.
function(tarvolin_add_test name)
  cmake_parse_arguments(ARG "" "LABEL" "SOURCES;LIBRARIES" ${ARGN})
  qt_add_executable(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES MACOSX_BUNDLE OFF WIN32_EXECUTABLE OFF)
  target_link_libraries(${name} PRIVATE Qt6::Test ${ARG_LIBRARIES})
  if(NOT TARVOLIN_QTRY_WITHOUT_CONVERSION)
    target_compile_options(${name} PRIVATE -Wno-conversion)
  endif()
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    LABELS "${ARG_LABEL}"
    TIMEOUT 300
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_FATAL_WARNINGS=0;ASAN_OPTIONS=detect_leaks=1:abort_on_error=1;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
endfunction()

# One more run of a registered suite under other settings: its functions (all when
# none are named), a desk of offscreen screens (a configfile of the offscreen
# platform) and variables added to its environment; the suite's label and, unless
# given, its timeout.
function(tarvolin_add_test_run run suite)
  cmake_parse_arguments(ARG "" "SCREENS;TIMEOUT" "FUNCTIONS;ENVIRONMENT" ${ARGN})
  get_test_property(${suite} ENVIRONMENT environment)
  get_test_property(${suite} LABELS labels)
  get_test_property(${suite} TIMEOUT timeout)
  if(ARG_TIMEOUT)
    set(timeout ${ARG_TIMEOUT})
  endif()
  if(ARG_SCREENS)
    string(REPLACE "QT_QPA_PLATFORM=offscreen" "QT_QPA_PLATFORM=offscreen:configfile=${ARG_SCREENS}" environment
                   "${environment}")
  endif()
  list(APPEND environment ${ARG_ENVIRONMENT})
  add_test(NAME ${run} COMMAND ${suite} ${ARG_FUNCTIONS})
  set_tests_properties(${run} PROPERTIES LABELS "${labels}" TIMEOUT ${timeout} ENVIRONMENT "${environment}")
endfunction()
