# Installing and packaging: the host in <prefix>/bin, the module and the
# libraries it and the host load in <prefix>/lib/wssgq (found through the
# run path, never LD_LIBRARY_PATH), the Excel 95 helper in
# <prefix>/libexec/wssgq, a menu entry and its icon in <prefix>/share.
# `cpack -G DEB` in the build folder makes the Debian package.
include(GNUInstallDirs)

set(WSSGQ_INSTALL_LIBDIR lib/wssgq)
# The host finds its libraries one folder over, a library those beside it.
set_target_properties(wssgq-host PROPERTIES INSTALL_RPATH "$ORIGIN/../${WSSGQ_INSTALL_LIBDIR}")
set(wssgq_installed_libraries
  wssgq_values wssgq_recordset wssgq_hostintf wssgq_services wssgq_store wssgq_storetransport
  wssgq_workbook wssgq_controls wssgq_framework wssgq_import qvcommon wssgq)
set_target_properties(${wssgq_installed_libraries} PROPERTIES INSTALL_RPATH "$ORIGIN")

install(TARGETS wssgq-host RUNTIME DESTINATION bin)
install(TARGETS ${wssgq_installed_libraries} LIBRARY DESTINATION ${WSSGQ_INSTALL_LIBDIR} NAMELINK_SKIP)
install(TARGETS wssgq-xls95 RUNTIME DESTINATION libexec/wssgq)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/wssgq.desktop DESTINATION share/applications)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/wssgq.svg DESTINATION share/icons/hicolor/scalable/apps)

set(CPACK_PACKAGE_NAME wssgq)
set(CPACK_PACKAGE_VENDOR "wssgq")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "非标证券化投资: unlisted equity and debt investments of the funds")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "wssgq maintainers <maintainers@localhost>")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
# The libraries the programs link come from dpkg-shlibdeps; what Qt loads
# as plug-ins (the database drivers, the window system) and its
# translations are named here, and so is the charts library the quote
# chart draws with.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6sql6-sqlite, libqt6sql6-psql, libqt6charts6, qt6-qpa-plugins, qt6-translations-l10n, fonts-wqy-microhei | fonts-noto-cjk")
include(CPack)
