# The Debian package (cpack -G DEB in a build folder): what `cmake --install`
# puts under /usr, stripped, with the library dependencies that
# dpkg-shlibdeps finds and a postinst that reloads the udev rules.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kvo-tarvo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "KVO Tarvo")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://kvotarvo.github.io/)
set(CPACK_PACKAGE_CONTACT "KVO Tarvo developers <kvotarvo@users.noreply.github.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "configuration tool and software driver of the KVO Tarvo mouse")
set(CPACK_PACKAGE_DESCRIPTION "Sets the buttons, DPI levels, lighting, wheel and pointer speed of
the six-button KVO Tarvo gaming mouse in five profiles, records macros, and
acts on the mouse's buttons while it runs.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt's own catalogues: its file dialog and buttons in the interface's language.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS qt6-translations-l10n)
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_SOURCE_DIR}/data/linux/postinst)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
