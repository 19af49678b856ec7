# The layer check run over a small tree with known faults: it must fail and
# name each fault's file, line and rule, and pass over the allowed includes.
#   cmake -DCHECK=<check_layers.cmake> -DFIXTURE=<fixture folder> -P check_layers_test.cmake
execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${FIXTURE} -P ${CHECK}
  RESULT_VARIABLE _result OUTPUT_VARIABLE _out ERROR_VARIABLE _err)
set(_all "${_out}${_err}")
message("${_all}")
if(_result EQUAL 0)
  message(FATAL_ERROR "the check passed a tree whose includes break its layers")
endif()
set(_expected
  "src/low/Low.h:3: includes \"mid/Mid.h\": low is below mid and may not include it (low may include: none)"
  "src/low/Low.ui:6: includes \"high/High.h\": low is below high and may not include it (low may include: none)"
  "src/mid/Mid.cpp:4: includes \"other/Other.h\": mid and other are on the same level and do not include each other (mid may include: low)"
  "3 include(s) break the layer order")
foreach(_line IN LISTS _expected)
  string(FIND "${_all}" "${_line}" _at)
  if(_at LESS 0)
    message(FATAL_ERROR "missing from the check's report: ${_line}")
  endif()
endforeach()
if(_all MATCHES "src/high/|src/other/")
  message(FATAL_ERROR "the check reported an allowed include")
endif()
