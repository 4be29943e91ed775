# What `cmake --install` puts where (the desktop files install from resources/desktop),
# and the Debian package that `cpack -G DEB` builds from it.
include(GNUInstallDirs)
# Only system libraries are linked: the installed program searches no folder of its
# own for them (Qt's project setup would add $ORIGIN and $ORIGIN/../lib).
set_target_properties(tarvolin PROPERTIES INSTALL_RPATH "")
install(TARGETS tarvolin RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tarvolin)
set(CPACK_PACKAGE_VENDOR "Tarvoly Ödön")
set(CPACK_PACKAGE_CONTACT "Tarvoly Ödön <odon@tarvoly.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Hungarian glossary of information technology terms")
# Debian wants the long description in lines of under 80 characters.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "Tarvolin explains 726 information technology terms in Hungarian. It lists\n"
  "the terms in alphabetical order, shows each explanation beside the list and\n"
  "searches terms and explanations for any piece of text. The whole glossary is\n"
  "built into the program; the user interface is Hungarian.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://tarvolin.example/)
# The libraries the executable links come from dpkg-shlibdeps; the Tahoma font and
# Qt's Hungarian button texts improve the look and xdg-open opens the about page's links,
# so they are recommended.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-wine, qt6-translations-l10n, xdg-utils")
include(CPack)
