# The Debian packages, `cpack -G DEB` in the build folder:
#   consumo-objeto-custo       (install component "production") the module, the
#                              batch program with its manual pages, its monthly
#                              service, timer and failure notice (installed
#                              disabled), their settings under /etc, the service
#                              user and folder; and whatever else is installed
#                              without a component of its own (the default
#                              component is "production").
#   consumo-objeto-custo-demo  (install component "demo") the host program that
#                              stands in for the ERP and the substitute ERP
#                              database with its demo generator, for trying the
#                              module out; never on a production machine.
# The version is the top entry of packaging/changelog, whose upstream part must
# be the project's. Library dependencies come from dpkg-shlibdeps.

# cpack and `make install` pack what is built instead of building every test
# suite first: build the installed targets, then pack.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

set(CONSUMO_DEMO_PACKAGE consumo-objeto-custo-demo)

# CONSUMO_PACKAGE_VERSION and CONSUMO_DEBIAN_REVISION: cmake/Release.cmake.
# --- documentation of both packages ------------------------------------------
# Debian wants the package's changes beside its documentation, compressed;
# a version with a Debian revision names them changelog.Debian.
set(CONSUMO_CHANGELOG_GZ ${CMAKE_CURRENT_BINARY_DIR}/packaging/changelog.Debian.gz)
add_custom_command(OUTPUT ${CONSUMO_CHANGELOG_GZ}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/packaging
  COMMAND gzip -9nc ${CONSUMO_CHANGELOG} > ${CONSUMO_CHANGELOG_GZ}
  DEPENDS ${CONSUMO_CHANGELOG}
  VERBATIM)
add_custom_target(consumo-changelog ALL DEPENDS ${CONSUMO_CHANGELOG_GZ})
foreach(_package_component ${CONSUMO_PACKAGE}:production ${CONSUMO_DEMO_PACKAGE}:demo)
  string(REPLACE ":" ";" _pc ${_package_component})
  list(GET _pc 0 _package)
  list(GET _pc 1 _component)
  set(_doc ${CMAKE_INSTALL_DATAROOTDIR}/doc/${_package})
  install(FILES packaging/copyright ${CONSUMO_CHANGELOG_GZ}
    DESTINATION ${_doc} COMPONENT ${_component})
endforeach()
install(FILES packaging/README.Debian DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${CONSUMO_PACKAGE}
  COMPONENT production)

# --- the monthly report as a service (production) ----------------------------
# Debian 12 keeps packaged units in /lib/systemd/system.
install(FILES packaging/systemd/consumo-relatorio-mensal.service packaging/systemd/consumo-relatorio-mensal.timer
  packaging/systemd/consumo-relatorio-falha@.service
  DESTINATION /lib/systemd/system COMPONENT production)
install(FILES packaging/debian/sysusers.conf DESTINATION lib/sysusers.d
  RENAME consumo-relatorio.conf COMPONENT production)
install(FILES packaging/debian/tmpfiles.conf DESTINATION lib/tmpfiles.d
  RENAME consumo-relatorio.conf COMPONENT production)
install(PROGRAMS packaging/debian/mensal packaging/debian/falha
  DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/consumo-relatorio COMPONENT production)
# The administrator's settings: conffiles (packaging/debian/conffiles).
install(FILES packaging/debian/mensal.conf packaging/debian/falha.conf
  DESTINATION /etc/consumo-relatorio COMPONENT production)

# --- the demo -----------------------------------------------------------------
# The substitute ERP schema and its demo generator, for a test database
# (load.sh keeps its mode).
install(DIRECTORY erp/ DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/${CONSUMO_DEMO_PACKAGE}/erp
  USE_SOURCE_PERMISSIONS COMPONENT demo)

# --- the packages --------------------------------------------------------------
set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL production demo)
set(CPACK_PACKAGE_NAME ${CONSUMO_PACKAGE})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_PACKAGE_RELEASE ${CONSUMO_DEBIAN_REVISION})
set(CPACK_PACKAGE_VENDOR "KARVO")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Equipe de relatórios KARVO <relatorios@karvo.example>")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

set(CPACK_DEBIAN_PRODUCTION_PACKAGE_NAME ${CONSUMO_PACKAGE})
set(CPACK_COMPONENT_PRODUCTION_DESCRIPTION
  "relatório Consumo por Objeto de Custo do ERP KARVO\n"
  "O módulo do relatório que o ERP carrega e consumo-relatorio, que emite o mesmo\n"
  "relatório sem janela, em PDF, CSV ou XLSX. Traz o agendamento de fim de mês:\n"
  "consumo-relatorio-mensal.timer e .service (instalados desativados), o usuário\n"
  "de sistema consumo-relatorio, a pasta /var/lib/consumo-relatorio, as\n"
  "configurações em /etc/consumo-relatorio e um aviso de falha que o\n"
  "administrador liga ao e-mail ou ao monitoramento.")
string(JOIN "" CPACK_COMPONENT_PRODUCTION_DESCRIPTION ${CPACK_COMPONENT_PRODUCTION_DESCRIPTION})
# Not libraries, so dpkg-shlibdeps cannot see them: the layouts are measured in
# Arial, whose metric twin these fonts are; the service user and folder are made
# by systemd-sysusers and systemd-tmpfiles.
set(CPACK_DEBIAN_PRODUCTION_PACKAGE_DEPENDS
  "fonts-liberation, systemd | systemd-standalone-sysusers | systemd-sysusers, systemd | systemd-standalone-tmpfiles | systemd-tmpfiles")
set(CPACK_DEBIAN_PRODUCTION_PACKAGE_SUGGESTS "default-mta | mail-transport-agent")
set(CPACK_DEBIAN_PRODUCTION_PACKAGE_CONTROL_EXTRA
  ${PROJECT_SOURCE_DIR}/packaging/debian/conffiles
  ${PROJECT_SOURCE_DIR}/packaging/debian/postinst
  ${PROJECT_SOURCE_DIR}/packaging/debian/prerm
  ${PROJECT_SOURCE_DIR}/packaging/debian/postrm)

set(CPACK_DEBIAN_DEMO_PACKAGE_NAME ${CONSUMO_DEMO_PACKAGE})
set(CPACK_DEBIAN_DEMO_PACKAGE_SECTION misc)
set(CPACK_COMPONENT_DEMO_DESCRIPTION
  "demonstração do relatório Consumo por Objeto de Custo (não para produção)\n"
  "O programa consumo_host, que faz as vezes do ERP e carrega o módulo, e o banco\n"
  "substituto do ERP com o seu gerador de dados de demonstração\n"
  "(/usr/share/consumo-objeto-custo-demo/erp/load.sh, que apaga e recria o banco\n"
  "dado). Para experimentar o módulo e para testes; nunca numa máquina de\n"
  "produção.")
string(JOIN "" CPACK_COMPONENT_DEMO_DESCRIPTION ${CPACK_COMPONENT_DEMO_DESCRIPTION})
# psql, for erp/load.sh.
set(CPACK_DEBIAN_DEMO_PACKAGE_DEPENDS "${CONSUMO_PACKAGE} (= ${CONSUMO_PACKAGE_VERSION}), postgresql-client")
# Up to 1.0-1 the host program and the demo were in the production package.
set(CPACK_DEBIAN_DEMO_PACKAGE_BREAKS "${CONSUMO_PACKAGE} (<< 1.1-1)")
set(CPACK_DEBIAN_DEMO_PACKAGE_REPLACES "${CONSUMO_PACKAGE} (<< 1.1-1)")
include(CPack)
