# What `cmake --install` puts where, and the Debian package cpack makes of it:
#   cmake --install build --prefix /tmp/x
#   (cd build && cpack -G DEB)
include(GNUInstallDirs)

# One name for the command, the package and the documentation folder, and one
# reverse-DNS id for the desktop entry, the icon and the metainfo.
set(KESTREL_COMMAND kestrel-javagame)
set(kestrel_data ${PROJECT_SOURCE_DIR}/data)
set(kestrel_man ${CMAKE_CURRENT_BINARY_DIR}/man)
set(kestrel_docdir ${CMAKE_INSTALL_DATAROOTDIR}/doc/${KESTREL_COMMAND})

# Man pages go in gzipped, without a timestamp in the gzip header.
find_program(KESTREL_GZIP gzip REQUIRED)
function(kestrel_install_man page section)
  file(MAKE_DIRECTORY ${kestrel_man})
  configure_file(${kestrel_data}/${page}.${section} ${kestrel_man}/${page}.${section} @ONLY)
  add_custom_command(
    OUTPUT ${kestrel_man}/${page}.${section}.gz
    COMMAND ${KESTREL_GZIP} -9 -n -c ${page}.${section} > ${page}.${section}.gz
    DEPENDS ${kestrel_man}/${page}.${section}
    WORKING_DIRECTORY ${kestrel_man})
  add_custom_target(man_${page} ALL DEPENDS ${kestrel_man}/${page}.${section}.gz)
  install(FILES ${kestrel_man}/${page}.${section}.gz
          DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
endfunction()

# Games go to their own folder (/usr/games on Debian), tools to bin.
set(KESTREL_INSTALL_GAMESDIR games CACHE STRING "Where the game is installed, relative to the prefix")

# The game keeps its build name Project1 and is installed under the command's.
# install(PROGRAMS) is not stripped by --strip or cpack, so it is done here.
if(TARGET Project1)
  install(PROGRAMS $<TARGET_FILE:Project1> DESTINATION ${KESTREL_INSTALL_GAMESDIR}
          RENAME ${KESTREL_COMMAND})
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      execute_process(COMMAND \"${CMAKE_STRIP}\"
        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${KESTREL_INSTALL_GAMESDIR}/${KESTREL_COMMAND}\")
    endif()")
  kestrel_install_man(${KESTREL_COMMAND} 6)

  configure_file(${kestrel_data}/app.desktop.in ${KESTREL_APP_ID}.desktop @ONLY)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/${KESTREL_APP_ID}.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  configure_file(${kestrel_data}/app.metainfo.xml.in ${KESTREL_APP_ID}.metainfo.xml @ONLY)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/${KESTREL_APP_ID}.metainfo.xml
          DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

  foreach(size IN LISTS KESTREL_ICON_SIZES)
    install(FILES ${PROJECT_SOURCE_DIR}/assets/icon_${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            RENAME ${KESTREL_APP_ID}.png)
  endforeach()
  install(FILES ${PROJECT_SOURCE_DIR}/assets/icon.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
          RENAME ${KESTREL_APP_ID}.svg)
endif()

install(TARGETS racesim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
kestrel_install_man(racesim 1)
install(TARGETS fastest RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
kestrel_install_man(fastest 1)

configure_file(${kestrel_data}/changelog ${kestrel_man}/changelog COPYONLY)
add_custom_command(
  OUTPUT ${kestrel_man}/changelog.gz
  COMMAND ${KESTREL_GZIP} -9 -n -c changelog > changelog.gz
  DEPENDS ${kestrel_man}/changelog
  WORKING_DIRECTORY ${kestrel_man})
add_custom_target(changelog ALL DEPENDS ${kestrel_man}/changelog.gz)
install(FILES ${kestrel_data}/copyright ${kestrel_man}/changelog.gz DESTINATION ${kestrel_docdir})

# The Debian package. Its library dependencies come from the binaries
# (dpkg-shlibdeps); the fonts the windows name are added by hand. Inter only
# gives the dashboard its black face; without it the game falls back to
# Liberation Sans Bold and plays the same, so it is recommended, not needed.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${KESTREL_COMMAND})
set(CPACK_PACKAGE_VENDOR "The Kestrel's JavaGame authors")
set(CPACK_PACKAGE_CONTACT "The Kestrel's JavaGame authors <games@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "drag race on the screen of a mobile handset")
set(CPACK_PACKAGE_DESCRIPTION
    "A desktop demonstration of a mobile-phone drag-racing game. One small window
shows a handset; on its screen a race is seen from behind your car as a
perspective wireframe road, with a dashboard over a city skyline. It is played
with the mouse, by clicking six keys of the handset's keypad.
.
Also contains racesim, which replays a scripted race on a virtual clock and
prints the game's state after every race tick as CSV, and can film it as the
handset shows it or play it in the handset window, and fastest, which
searches for the quickest race and prints it as a racesim script.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES TRUE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS fonts-liberation2)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS fonts-inter)
include(CPack)
