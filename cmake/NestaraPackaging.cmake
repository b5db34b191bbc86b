# `cmake --install` and the two Debian packages CPack makes from it: nestara (the desktop client)
# and nestara-server (the reference service with its systemd unit and system user).
include(GNUInstallDirs)

# Installing and packaging take what is built: `make package` builds first, and the package test
# must not rebuild the world from inside CTest.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

set(_linux ${PROJECT_SOURCE_DIR}/packaging/linux)
set(NESTARA_APP_ID ir.nestara.Nestara)

if(NESTARA_BUILD_CLIENT AND UNIX AND NOT APPLE)
  # The client's own library sits in a private folder the executable finds relative to itself.
  set(_private_libdir ${CMAKE_INSTALL_LIBDIR}/nestara)
  set_target_properties(nestara PROPERTIES INSTALL_RPATH "$ORIGIN/../${_private_libdir}")
  install(TARGETS nestara RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT app)
  install(TARGETS nestara_app LIBRARY DESTINATION ${_private_libdir} NAMELINK_SKIP COMPONENT app)
  install(FILES ${_linux}/${NESTARA_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT app)
  configure_file(${_linux}/${NESTARA_APP_ID}.metainfo.xml ${CMAKE_CURRENT_BINARY_DIR}/${NESTARA_APP_ID}.metainfo.xml @ONLY)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/${NESTARA_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo
          COMPONENT app)
  # The fonts are compiled into the resources: nothing to install for them.
  install(DIRECTORY ${_linux}/icons/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons COMPONENT app)
endif()

if(NESTARA_BUILD_SERVER)
  install(TARGETS nestara-server RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT server)
  # The deployment example's unit, pointed at the installed binary. Written at install time: the
  # packages install under /usr whatever prefix the build was configured with.
  install(CODE "
    file(READ \"${PROJECT_SOURCE_DIR}/server/deploy/nestara-server@.service\" unit)
    string(REPLACE \"/usr/local/bin/nestara-server\" \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/nestara-server\" unit \"\${unit}\")
    file(WRITE \"${CMAKE_CURRENT_BINARY_DIR}/unit/nestara-server@.service\" \"\${unit}\")
    file(INSTALL \"${CMAKE_CURRENT_BINARY_DIR}/unit/nestara-server@.service\"
         DESTINATION \"\${CMAKE_INSTALL_PREFIX}/lib/systemd/system\")" COMPONENT server)
  install(FILES ${_linux}/nestara-server.sysusers.conf DESTINATION lib/sysusers.d RENAME nestara-server.conf
          COMPONENT server)
  # The unit sends sign-in codes through /etc/nestara/sms-gateway.json: the two common gateway
  # shapes to start it from.
  install(FILES ${PROJECT_SOURCE_DIR}/server/deploy/sms-gateway.form.example.json
                ${PROJECT_SOURCE_DIR}/server/deploy/sms-gateway.json.example.json
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/nestara-server/examples COMPONENT server)
endif()

set(CPACK_GENERATOR DEB)
# Staged with DESTDIR so the install sees its real prefix (the unit's ExecStart is written from it).
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_NAME nestara)
set(CPACK_PACKAGE_VENDOR "Nestara")
set(CPACK_PACKAGE_CONTACT "Nestara maintainers <maintainers@nestara.ir>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL app server)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_APP_PACKAGE_NAME nestara)
set(CPACK_DEBIAN_APP_PACKAGE_SECTION x11)
set(CPACK_COMPONENT_APP_DESCRIPTION "Nestara, the Persian family planning companion (desktop client)")
set(CPACK_DEBIAN_SERVER_PACKAGE_NAME nestara-server)
set(CPACK_DEBIAN_SERVER_PACKAGE_SECTION net)
set(CPACK_DEBIAN_SERVER_PACKAGE_DEPENDS "systemd, libsodium23")
set(CPACK_COMPONENT_SERVER_DESCRIPTION "Nestara reference service (REST over SQLite) with its systemd unit")
# dpkg wants the maintainer script named postinst.
configure_file(${_linux}/server-postinst ${CMAKE_CURRENT_BINARY_DIR}/deb-server/postinst COPYONLY)
set(CPACK_DEBIAN_SERVER_PACKAGE_CONTROL_EXTRA ${CMAKE_CURRENT_BINARY_DIR}/deb-server/postinst)
set(CPACK_DEBIAN_SERVER_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
