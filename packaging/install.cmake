# Install rules of the game (component "game"): the game under games/, its desktop entry, icons, AppStream metadata, manual
# page, README, and (unless Debian's tools install them, see debian/rules) copyright and
# changelog. Included from the top CMakeLists.txt; the Debian package is built from debian/.
include(GNUInstallDirs)

option(FUNHOUSE_INSTALL_DEBIAN_DOCS "Install the copyright file and changelog with the docs" ON)

set(FUNHOUSE_ID "org.example.funhouse")
set(FUNHOUSE_RELEASE_DATE "2026-12-12")
# No public home for the project yet: the validators want a web address for the screenshot,
# so it names a placeholder of the reserved example domain.
set(FUNHOUSE_SCREENSHOT_URL "https://example.org/funhouse/turn-screen.png")
set(FUNHOUSE_GAMES_DIR "games")
set(FUNHOUSE_ICON_SIZES 16 32 48 64 128 256)

set(_src ${CMAKE_CURRENT_LIST_DIR})
set(_out ${PROJECT_BINARY_DIR}/packaging)

configure_file(${_src}/funhouse.desktop.in ${_out}/${FUNHOUSE_ID}.desktop @ONLY)
configure_file(${_src}/funhouse.metainfo.xml.in ${_out}/${FUNHOUSE_ID}.metainfo.xml @ONLY)
configure_file(${_src}/funhouse.6.in ${_out}/funhouse.6 @ONLY)

# Icons from the game's own glyph table and palette; manual page and changelog compressed as
# Debian wants them (-n: no time stamp, so the package is reproducible).
find_package(Python3 REQUIRED COMPONENTS Interpreter)
find_program(GZIP_EXECUTABLE gzip REQUIRED)
set(_icons "")
foreach(size IN LISTS FUNHOUSE_ICON_SIZES)
  list(APPEND _icons ${_out}/icons/${size}x${size}.png)
endforeach()
add_custom_command(
  OUTPUT ${_icons}
  COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/tools/make_icons.py ${_out}/icons
          ${FUNHOUSE_ICON_SIZES}
  DEPENDS ${PROJECT_SOURCE_DIR}/tools/make_icons.py ${PROJECT_SOURCE_DIR}/runtime/screen/glyph_data.cpp
          ${PROJECT_SOURCE_DIR}/runtime/screen/palettes.cpp
  COMMENT "Drawing the icons from the glyph table")
add_custom_command(
  OUTPUT ${_out}/funhouse.6.gz ${_out}/changelog.gz
  COMMAND ${GZIP_EXECUTABLE} -9nc ${_out}/funhouse.6 > ${_out}/funhouse.6.gz
  COMMAND ${GZIP_EXECUTABLE} -9nc ${PROJECT_SOURCE_DIR}/debian/changelog > ${_out}/changelog.gz
  DEPENDS ${_out}/funhouse.6 ${PROJECT_SOURCE_DIR}/debian/changelog)
add_custom_target(funhouse_package_files ALL DEPENDS ${_icons} ${_out}/funhouse.6.gz
                                                    ${_out}/changelog.gz)

install(TARGETS funhouse RUNTIME DESTINATION ${FUNHOUSE_GAMES_DIR} COMPONENT game)
install(FILES ${_out}/${FUNHOUSE_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications
        COMPONENT game)
install(FILES ${_out}/${FUNHOUSE_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo
        COMPONENT game)
foreach(size IN LISTS FUNHOUSE_ICON_SIZES)
  install(FILES ${_out}/icons/${size}x${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME ${FUNHOUSE_ID}.png COMPONENT game)
endforeach()
install(FILES ${_out}/funhouse.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6 COMPONENT game)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT game)
if(FUNHOUSE_INSTALL_DEBIAN_DOCS)
  install(FILES ${PROJECT_SOURCE_DIR}/debian/copyright ${_out}/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT game)
endif()
# The README keeps its screenshot beside it, where its link points.
install(FILES ${PROJECT_SOURCE_DIR}/game/turn-screen.png DESTINATION ${CMAKE_INSTALL_DOCDIR}/game
        COMPONENT game)
