# The Debian package consumo-objeto-custo_VERSION_ARCH.deb: `cpack -G DEB` in
# the build folder. Its version is the project's; its library dependencies are
# computed by dpkg-shlibdeps from what the programs link.

# cpack and `make install` pack what is built instead of building every test
# suite first: build the installed targets, then pack.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

set(CONSUMO_PACKAGE consumo-objeto-custo)
set(CONSUMO_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/${CONSUMO_PACKAGE})

install(FILES README.md DESTINATION ${CONSUMO_DOC_DIR})
install(FILES packaging/copyright DESTINATION ${CONSUMO_DOC_DIR})
install(FILES packaging/consumo-relatorio-mensal.service packaging/consumo-relatorio-mensal.timer
  DESTINATION ${CONSUMO_DOC_DIR}/examples)
# The substitute ERP schema, for a test database (load.sh keeps its mode).
install(DIRECTORY erp/ DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/${CONSUMO_PACKAGE}/erp
  USE_SOURCE_PERMISSIONS)

# Debian wants the package's changes beside its documentation, compressed.
configure_file(packaging/changelog.in ${CMAKE_CURRENT_BINARY_DIR}/packaging/changelog @ONLY)
add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/packaging/changelog.gz
  COMMAND gzip -9nkf ${CMAKE_CURRENT_BINARY_DIR}/packaging/changelog
  DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/packaging/changelog
  VERBATIM)
add_custom_target(consumo-changelog ALL DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/packaging/changelog.gz)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/packaging/changelog.gz DESTINATION ${CONSUMO_DOC_DIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${CONSUMO_PACKAGE})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "KARVO")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "relatório Consumo por Objeto de Custo do ERP KARVO")
set(CPACK_PACKAGE_DESCRIPTION
  "O módulo do relatório que o ERP carrega, o programa que o substitui em testes e\n"
  "consumo-relatorio, que emite o mesmo relatório sem janela, em PDF, CSV ou XLSX,\n"
  "para agendamentos de fim de mês (exemplos de serviço e temporizador do systemd\n"
  "em /usr/share/doc/consumo-objeto-custo/examples). Traz também o esquema do\n"
  "banco substituto do ERP, para um banco de testes.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Equipe de relatórios KARVO <relatorios@karvo.example>")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Not a library, so dpkg-shlibdeps cannot see it: the layouts are measured in
# Arial, whose metric twin these fonts are.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation")
# psql, for erp/load.sh.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "postgresql-client")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
