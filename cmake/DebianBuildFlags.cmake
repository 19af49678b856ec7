# Debian's build flags, as dpkg-buildflags gives them with every hardening
# feature: fortified libc calls, the stack protector, format checks, full RELRO
# and immediate binding. They apply to the whole build, test suites included,
# so that the suites run the very code the package ships. The optimisation and
# debug levels stay the build type's. A sanitizer build goes without them: the
# fortified calls would bypass the sanitizer's own checks.
option(CONSUMO_DEBIAN_BUILD_FLAGS "Build with Debian's flags (dpkg-buildflags, hardening=+all)" ON)
if(CONSUMO_DEBIAN_BUILD_FLAGS AND NOT CONSUMO_SANITIZE AND CONSUMO_GNU_TOOLS)
  find_program(DPKG_BUILDFLAGS dpkg-buildflags)
  if(NOT DPKG_BUILDFLAGS)
    message(FATAL_ERROR "dpkg-buildflags is missing (package dpkg-dev, scripts/setup-packages.sh); "
      "or configure with -DCONSUMO_DEBIAN_BUILD_FLAGS=OFF")
  endif()
  # Paths stay as they are: the tests find their data through __FILE__.
  set(_consumo_flags_env
    "DEB_BUILD_MAINT_OPTIONS=hardening=+all reproducible=-fixfilepath,-fixdebugpath")
  foreach(_kind CPPFLAGS CXXFLAGS LDFLAGS)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env ${_consumo_flags_env} ${DPKG_BUILDFLAGS} --get ${_kind}
      OUTPUT_VARIABLE _consumo_${_kind} OUTPUT_STRIP_TRAILING_WHITESPACE
      RESULT_VARIABLE _consumo_status)
    if(NOT _consumo_status EQUAL 0)
      message(FATAL_ERROR "dpkg-buildflags --get ${_kind} failed")
    endif()
    separate_arguments(_consumo_${_kind} UNIX_COMMAND "${_consumo_${_kind}}")
  endforeach()
  list(REMOVE_ITEM _consumo_CXXFLAGS -g -O2)
  add_compile_options(${_consumo_CPPFLAGS} ${_consumo_CXXFLAGS})
  add_link_options(${_consumo_LDFLAGS})
  message(STATUS "Debian build flags: ${_consumo_CPPFLAGS};${_consumo_CXXFLAGS};${_consumo_LDFLAGS}")
endif()
