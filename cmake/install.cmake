# Installing eNotra as a desktop program for every account of the machine:
# `make install` (cmake --install, PREFIX and DESTDIR as usual), `make
# uninstall`, and the Debian package of `make package`.
#
#   <prefix>/lib/eNotra/           the program folder: the program and every
#                                  file the build lays down beside it (the
#                                  tutorial each user's first start copies,
#                                  the help, pictures, sounds, the template
#                                  database). The program only starts from a
#                                  folder whose name ends in "eNotra".
#   <prefix>/bin/enotra            the launcher (scripts/enotra.in), which
#                                  finds the program folder relative to
#                                  itself, so a staged or moved tree works
#   <prefix>/share/applications/   the menu entry
#   <prefix>/share/icons/hicolor/  the icon, 16 to 256 pixels and scalable
#   <prefix>/share/metainfo/       the description software centres show
#   <prefix>/share/doc/enotra/     the copyright and the changelog
#   <prefix>/share/man/man1/       the launcher's manual page
#
# The program folder is read-only for users: everything a user's start
# makes goes into that user's own folders.

set(ENOTRA_APP_ID org.enotra.enotra)
# The launcher looks for the program here, and the uninstall finds the
# program folder by it; the three change together.
set(ENOTRA_INSTALL_PROGRAM_DIR lib/eNotra)
# The release this version is; changes with the project's version.
set(ENOTRA_RELEASE_DATE 2026-12-16)

set(desktop_src ${CMAKE_SOURCE_DIR}/resources/desktop)
set(desktop_out ${CMAKE_BINARY_DIR}/desktop)

# The fixed icon sizes, drawn from the scalable icon at build time.
add_executable(enotra_make_icons ${CMAKE_SOURCE_DIR}/resources/tools/make_icons.cpp)
target_link_libraries(enotra_make_icons PRIVATE Qt6::Gui)
add_custom_command(
  OUTPUT ${desktop_out}/icons.stamp
  COMMAND ${CMAKE_COMMAND} -E remove_directory ${desktop_out}/icons
  COMMAND $<TARGET_FILE:enotra_make_icons> ${desktop_src}/${ENOTRA_APP_ID}.svg ${desktop_out}/icons ${ENOTRA_APP_ID}
  COMMAND ${CMAKE_COMMAND} -E touch ${desktop_out}/icons.stamp
  DEPENDS enotra_make_icons ${desktop_src}/${ENOTRA_APP_ID}.svg
  COMMENT "Drawing the program's icon at its fixed sizes")
add_custom_target(enotra_icons ALL DEPENDS ${desktop_out}/icons.stamp)

configure_file(${desktop_src}/${ENOTRA_APP_ID}.metainfo.xml.in ${desktop_out}/${ENOTRA_APP_ID}.metainfo.xml @ONLY)

install(TARGETS enotra RUNTIME DESTINATION ${ENOTRA_INSTALL_PROGRAM_DIR})
# Everything the build laid into the program folder; the program itself
# comes from its target above.
install(DIRECTORY ${ENOTRA_PROGRAM_DIR}/ DESTINATION ${ENOTRA_INSTALL_PROGRAM_DIR}
        PATTERN enotra EXCLUDE)
# The launcher, with this version in it; the build's own copy in
# <build>/bin starts the program of the build (`make run`).
configure_file(${CMAKE_SOURCE_DIR}/scripts/enotra.in ${CMAKE_BINARY_DIR}/bin/enotra @ONLY
               FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
install(PROGRAMS ${CMAKE_BINARY_DIR}/bin/enotra DESTINATION bin)
install(FILES ${desktop_src}/${ENOTRA_APP_ID}.desktop DESTINATION share/applications)
install(FILES ${desktop_out}/${ENOTRA_APP_ID}.metainfo.xml DESTINATION share/metainfo)
install(DIRECTORY ${desktop_out}/icons/ DESTINATION share/icons/hicolor)
install(FILES ${desktop_src}/${ENOTRA_APP_ID}.svg DESTINATION share/icons/hicolor/scalable/apps)

# The copyright, the changelog and the manual page, compressed as Debian
# keeps them (gzip -9, no name or time in the header, so a build is the
# same each time).
set(package_src ${CMAKE_SOURCE_DIR}/resources/package)
set(package_out ${CMAKE_BINARY_DIR}/package)
file(STRINGS ${package_src}/changelog changelog_head LIMIT_COUNT 1)
if(NOT changelog_head MATCHES "^enotra \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "resources/package/changelog begins with no entry for ${PROJECT_VERSION}: ${changelog_head}")
endif()
configure_file(${package_src}/enotra.1.in ${package_out}/enotra.1 @ONLY)
find_program(GZIP_PROGRAM gzip REQUIRED)
add_custom_command(
  OUTPUT ${package_out}/changelog.gz ${package_out}/enotra.1.gz
  COMMAND ${GZIP_PROGRAM} -9 -n -c ${package_src}/changelog > ${package_out}/changelog.gz
  COMMAND ${GZIP_PROGRAM} -9 -n -c ${package_out}/enotra.1 > ${package_out}/enotra.1.gz
  DEPENDS ${package_src}/changelog ${package_out}/enotra.1
  COMMENT "Compressing the changelog and the manual page")
add_custom_target(enotra_package_docs ALL DEPENDS ${package_out}/changelog.gz ${package_out}/enotra.1.gz)
install(FILES ${package_src}/copyright ${package_out}/changelog.gz DESTINATION share/doc/enotra)
install(FILES ${package_out}/enotra.1.gz DESTINATION share/man/man1)

# `make uninstall`: removes what the last install wrote, as listed in its
# manifest, and nothing else.
add_custom_target(uninstall
  COMMAND ${CMAKE_COMMAND} -DMANIFEST=${CMAKE_BINARY_DIR}/install_manifest.txt -P ${CMAKE_SOURCE_DIR}/cmake/uninstall.cmake
  COMMENT "Removing the files of the last install")

# The Debian package. Its libraries are found by dpkg-shlibdeps; what the
# program starts or loads without linking it is named by hand.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME eNotra)
set(CPACK_PACKAGE_VENDOR "eNotra")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Keep web pages, text and files as records in a local database")
# The long description: lines of at most 80 columns, as Debian shows it.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "eNotra keeps what you find on the web and in other programs: whole web\n"
    "pages with their images, scripts, style sheets and frames, page text,\n"
    "dropped text, rich text, files and pictures, each as a numbered record in a\n"
    "local database with its title, source, date, notes, keywords and images.\n"
    "It shows saved pages offline, has its own browser for the live web and a\n"
    "rich-text editor for text records, files records in a tree of folders and\n"
    "searches them by keywords, text and dates.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_CONTACT "eNotra support <support@enotra.invalid>")
set(CPACK_DEBIAN_PACKAGE_NAME enotra)  # Debian package names are lower case
set(deb_arch amd64)
find_program(DPKG_PROGRAM dpkg)
if(DPKG_PROGRAM)
  execute_process(COMMAND ${DPKG_PROGRAM} --print-architecture OUTPUT_VARIABLE deb_arch OUTPUT_STRIP_TRAILING_WHITESPACE)
endif()
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${deb_arch})
set(CPACK_DEBIAN_FILE_NAME eNotra_${PROJECT_VERSION}_${deb_arch}.deb)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# xdg-utils opens addresses, mail and files in the user's own programs; the
# colour emoji font draws the emoji of titles and texts, which the text fonts
# lack (the desktop's font matching finds it once it is installed).
set(CPACK_DEBIAN_PACKAGE_DEPENDS "xdg-utils, fonts-noto-color-emoji")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libqt6svg6, qt6-image-formats-plugins, fonts-dejavu-core")
# Printing saved pages to a real printer goes through CUPS's lp.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "cups-client")
set(CPACK_STRIP_FILES ON)
include(CPack)
