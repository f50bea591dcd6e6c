# The Debian package (scripts/package): the programs under /usr/lib/larkpage with the
# commands linked into /usr/bin, the built-in package in /usr/share/larkpage, the menu
# entry, icons, file types, AppStream metadata, manual pages and shell completion.
#
# The programs stay together in one folder because each finds its companions beside
# itself (wrenpost-cli hands three commands to wrenpost-cli-full; wrenpost starts the
# updater). The marker file beside them tells them that the folder is the package
# manager's: the program folder is the user's and the updater is not offered.
include(GNUInstallDirs)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(LARK_PKG_LIB lib/larkpage)
set(LARK_PKG_SHARE share/larkpage)
set(LARK_PKG_OUT ${CMAKE_BINARY_DIR}/package-files)

install(TARGETS wrenpost-cli wrenpost-cli-full RUNTIME DESTINATION ${LARK_PKG_LIB})
if(TARGET wrenpost)
  install(TARGETS wrenpost updater RUNTIME DESTINATION ${LARK_PKG_LIB})
endif()
file(WRITE ${LARK_PKG_OUT}/installed-by-package "deb\n")
install(FILES ${LARK_PKG_OUT}/installed-by-package DESTINATION ${LARK_PKG_LIB})
install(FILES ${CMAKE_SOURCE_DIR}/resources/default.tem DESTINATION ${LARK_PKG_SHARE}
        RENAME @default.tem)

# /usr/bin holds links, relative so that the package can be unpacked anywhere.
foreach(program wrenpost wrenpost-cli wrenpost-cli-full)
  file(CREATE_LINK ../lib/larkpage/${program} ${LARK_PKG_OUT}/${program} SYMBOLIC)
  install(FILES ${LARK_PKG_OUT}/${program} DESTINATION ${CMAKE_INSTALL_BINDIR})
endforeach()

set(LARK_PKG_SRC ${CMAKE_SOURCE_DIR}/packaging)
install(FILES ${LARK_PKG_SRC}/org.larkpage.Larkpage.desktop DESTINATION share/applications)
configure_file(${LARK_PKG_SRC}/org.larkpage.Larkpage.metainfo.xml
               ${LARK_PKG_OUT}/org.larkpage.Larkpage.metainfo.xml @ONLY)
install(FILES ${LARK_PKG_OUT}/org.larkpage.Larkpage.metainfo.xml DESTINATION share/metainfo)
install(FILES ${LARK_PKG_SRC}/larkpage-mime.xml DESTINATION share/mime/packages RENAME larkpage.xml)
foreach(size 16 24 32 48 64 128 256)
  install(FILES ${CMAKE_SOURCE_DIR}/resources/icons/larkpage-${size}.png
          DESTINATION share/icons/hicolor/${size}x${size}/apps RENAME larkpage.png)
endforeach()
install(FILES ${LARK_PKG_SRC}/wrenpost-cli.bash-completion
        DESTINATION share/bash-completion/completions RENAME wrenpost-cli)
# bash-completion loads a command's file by the command's name.
file(CREATE_LINK wrenpost-cli ${LARK_PKG_OUT}/wrenpost-cli-full.completion SYMBOLIC)
install(FILES ${LARK_PKG_OUT}/wrenpost-cli-full.completion
        DESTINATION share/bash-completion/completions RENAME wrenpost-cli-full)

# Manual pages and the changelog compressed as Debian keeps them (gzip -9n: no name or
# time inside, so the same sources give the same package).
find_program(LARK_GZIP gzip REQUIRED)
set(LARK_PKG_GZ)
foreach(page wrenpost.1 wrenpost-cli.1 wrenpost-cli-full.1 changelog)
  configure_file(${LARK_PKG_SRC}/${page} ${LARK_PKG_OUT}/${page} @ONLY)
  add_custom_command(OUTPUT ${LARK_PKG_OUT}/${page}.gz
    COMMAND ${LARK_GZIP} -9nf -k ${LARK_PKG_OUT}/${page}
    DEPENDS ${LARK_PKG_OUT}/${page} VERBATIM)
  list(APPEND LARK_PKG_GZ ${LARK_PKG_OUT}/${page}.gz)
endforeach()
add_custom_target(lark_package_files ALL DEPENDS ${LARK_PKG_GZ})
install(FILES ${LARK_PKG_OUT}/wrenpost.1.gz ${LARK_PKG_OUT}/wrenpost-cli.1.gz
              ${LARK_PKG_OUT}/wrenpost-cli-full.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${LARK_PKG_OUT}/changelog.gz ${LARK_PKG_SRC}/copyright
        DESTINATION share/doc/larkpage)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME larkpage)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_CONTACT "Larkpage developers <developers@larkpage.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "keep a blog offline and publish it as a static web site")
# The summary is the description's first line; CPack indents the rest.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"Larkpage keeps a whole blog in one file: entries, articles and pages,
categories, pictures and files. A template package gives the look, and the
blog is turned into a static web site. Every generated file is tracked by its
checksum, so publishing by FTP, FTPS, SFTP or folder copy sends only what
changed and deletes what is gone.

The package holds the desktop program wrenpost and the command line
wrenpost-cli, which runs the same jobs without a window.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION web)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://www.larkpage.org/)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt loads the WebP and TIFF readers at run time, so no linked library names them: the
# thumbnails of such pictures need them.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-image-formats-plugins")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
