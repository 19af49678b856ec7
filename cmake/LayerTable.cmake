# Reads the layer table (src/layers.txt): one level per line, lowest first; a
# '#' starts a comment. Sets <prefix>_COUNT, the number of levels, and
# <prefix>_<n>, the folders of level n (1 the lowest). Used by the build and
# by the include check (tests/layers), so that both read one table alike.
function(consumo_read_layers table prefix)
  file(STRINGS "${table}" _rows)
  set(_level 0)
  foreach(_row IN LISTS _rows)
    string(REGEX REPLACE "#.*" "" _row "${_row}")
    string(STRIP "${_row}" _row)
    if(_row STREQUAL "")
      continue()
    endif()
    math(EXPR _level "${_level} + 1")
    string(REGEX REPLACE "[ \t]+" ";" _names "${_row}")
    set(${prefix}_${_level} "${_names}" PARENT_SCOPE)
  endforeach()
  set(${prefix}_COUNT ${_level} PARENT_SCOPE)
endfunction()
