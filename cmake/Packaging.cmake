# What `cmake --install` puts where (the desktop files install from resources/desktop),
# and the Debian package that `cpack -G DEB` builds from it.
include(GNUInstallDirs)
# Only system libraries are linked: the installed program searches no folder of its
# own for them (Qt's project setup would add $ORIGIN and $ORIGIN/../lib).
set_target_properties(tarvolin tarvolin-lookup tarvolin-search-provider PROPERTIES INSTALL_RPATH "")
install(TARGETS tarvolin tarvolin-lookup tarvolin-search-provider RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The Debian copyright file, the changelog and the manual pages (English and
# Hungarian), also installed by `cmake --install`.
set(tarvolin_doc_dir ${CMAKE_INSTALL_DATAROOTDIR}/doc/tarvolin)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright DESTINATION ${tarvolin_doc_dir})

# Each release names its version in the changelog's newest entry and in the title
# line of both manual pages; a release that forgets one stops here.
set(tarvolin_man_pages tarvolin tarvolin-lookup tarvolin-search-provider)
set(tarvolin_man_sources)
foreach(page ${tarvolin_man_pages})
  list(APPEND tarvolin_man_sources docs/man/${page}.1 docs/man/hu/${page}.1)
endforeach()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS packaging/changelog ${tarvolin_man_sources})
string(REPLACE "." "\\." tarvolin_version_re ${PROJECT_VERSION})
file(STRINGS ${PROJECT_SOURCE_DIR}/packaging/changelog tarvolin_changelog_head LIMIT_COUNT 1)
if(NOT tarvolin_changelog_head MATCHES "^tarvolin \\(${tarvolin_version_re}\\) ")
  message(FATAL_ERROR "packaging/changelog: the newest entry is not version ${PROJECT_VERSION}")
endif()
foreach(page ${tarvolin_man_sources})
  file(STRINGS ${PROJECT_SOURCE_DIR}/${page} title REGEX "^\\.TH ")
  if(NOT title MATCHES "\"Tarvolin ${tarvolin_version_re}\"")
    message(FATAL_ERROR "${page}: the .TH line does not name version ${PROJECT_VERSION}")
  endif()
endforeach()

# Debian wants the changelog and the manual pages gzipped; -n leaves out the name and
# time stamp, so the same source gives the same bytes on every build.
find_program(TARVOLIN_GZIP gzip REQUIRED)
set(tarvolin_gzipped)
function(tarvolin_install_gzipped source name destination)
  set(plain ${PROJECT_BINARY_DIR}/package-docs/${name})
  get_filename_component(dir ${plain} DIRECTORY)
  add_custom_command(
    OUTPUT ${plain}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
    COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/${source} ${plain}
    COMMAND ${TARVOLIN_GZIP} -9nf ${plain}
    DEPENDS ${PROJECT_SOURCE_DIR}/${source}
    VERBATIM)
  install(FILES ${plain}.gz DESTINATION ${destination})
  set(tarvolin_gzipped ${tarvolin_gzipped} ${plain}.gz PARENT_SCOPE)
endfunction()
tarvolin_install_gzipped(packaging/changelog changelog ${tarvolin_doc_dir})
foreach(page ${tarvolin_man_pages})
  tarvolin_install_gzipped(docs/man/${page}.1 man1/${page}.1 ${CMAKE_INSTALL_MANDIR}/man1)
  tarvolin_install_gzipped(docs/man/hu/${page}.1 hu/man1/${page}.1 ${CMAKE_INSTALL_MANDIR}/hu/man1)
endforeach()
add_custom_target(package_docs ALL DEPENDS ${tarvolin_gzipped})
# The menu's launcher is described in the program's own pages, which its names link to.
foreach(section man1 hu/man1)
  install(CODE "file(CREATE_LINK tarvolin.1.gz \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_MANDIR}/${section}/tarvolin-launch.1.gz\" SYMBOLIC)")
endforeach()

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
  "built into the program; the user interface is Hungarian.\n"
  "The command tarvolin-lookup prints entries in a terminal, and a search\n"
  "provider puts them into the search of GNOME Shell and KRunner.")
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
