# The release as packaging/changelog's top entry tells it, for the packages
# and the manual pages:
#   CONSUMO_PACKAGE_VERSION  VERSION-REVISION, e.g. 1.1-1
#   CONSUMO_DEBIAN_REVISION  the Debian revision
#   CONSUMO_RELEASE_DATE     the entry's date, YYYY-MM-DD
# Stops the configuration when the entry is not the project's version: a
# release gets its changelog entry.
set(CONSUMO_PACKAGE consumo-objeto-custo)
set(CONSUMO_CHANGELOG ${PROJECT_SOURCE_DIR}/packaging/changelog)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CONSUMO_CHANGELOG})
file(STRINGS ${CONSUMO_CHANGELOG} _consumo_top LIMIT_COUNT 1 ENCODING UTF-8)
if(NOT _consumo_top MATCHES "^${CONSUMO_PACKAGE} \\(([0-9.]+)-([0-9]+)\\) ")
  message(FATAL_ERROR "packaging/changelog: the top line is not \"${CONSUMO_PACKAGE} (VERSION-REVISION) ...\"")
endif()
set(CONSUMO_UPSTREAM_VERSION ${CMAKE_MATCH_1})
set(CONSUMO_DEBIAN_REVISION ${CMAKE_MATCH_2})
if(NOT CONSUMO_UPSTREAM_VERSION STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "packaging/changelog's top entry is ${CONSUMO_UPSTREAM_VERSION}, the project is "
    "${PROJECT_VERSION}: add the release's entry to the changelog")
endif()
set(CONSUMO_PACKAGE_VERSION ${PROJECT_VERSION}-${CONSUMO_DEBIAN_REVISION})
# The top entry's trailer: " -- NAME <MAIL>  Thu, 17 Dec 2026 15:00:00 -0300".
file(STRINGS ${CONSUMO_CHANGELOG} _consumo_trailer REGEX "^ -- " LIMIT_COUNT 1 ENCODING UTF-8)
if(NOT _consumo_trailer MATCHES ">  [A-Z][a-z][a-z], ([0-9][0-9]?) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
  message(FATAL_ERROR "packaging/changelog: the top entry's trailer has no date")
endif()
set(_consumo_day ${CMAKE_MATCH_1})
set(_consumo_year ${CMAKE_MATCH_3})
set(_consumo_months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(FIND _consumo_months ${CMAKE_MATCH_2} _consumo_month)
if(_consumo_month LESS 0)
  message(FATAL_ERROR "packaging/changelog: no month \"${CMAKE_MATCH_2}\"")
endif()
math(EXPR _consumo_month "${_consumo_month} + 1")
if(_consumo_month LESS 10)
  set(_consumo_month 0${_consumo_month})
endif()
if(_consumo_day LESS 10)
  set(_consumo_day 0${_consumo_day})
endif()
set(CONSUMO_RELEASE_DATE ${_consumo_year}-${_consumo_month}-${_consumo_day})
