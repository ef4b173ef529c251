# Packaging everything as a Debian package (`cpack -G DEB` in the build
# folder). Each folder installs its own targets and files; this only says how
# they are packed.

set(CPACK_PACKAGE_NAME tirzelya)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Tirzelya developers")
set(CPACK_PACKAGE_CONTACT "The Tirzelya developers <developers@tirzelya.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "reaction game: click the square the moment it turns red")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)

set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${CPACK_PACKAGE_CONTACT})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Native windows on Wayland, and Qt's own texts (context menus, standard
# buttons) in Russian; the game runs without them, under XWayland and with
# English menus.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland, qt6-translations-l10n")
# Debian wants the programs of games in /usr/games.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/DebianGamesFolder.cmake)
# The long description under the summary; CPack indents its lines.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Кварлонная тирзеля is a small desktop reaction game with a Russian
interface. A blue square wanders over a white field and turns red after a
set delay; click the field after the recolour and within the reaction
limit. The reaction time is measured to the millisecond and shown as a win
or a loss, and every result goes into a history file for the player.")

# A source package holds the sources only: no build folder, with a player's
# files in it, and no repository.
set(CPACK_SOURCE_IGNORE_FILES "/build[^/]*/" "/\\\\.git/" "/\\\\.git$")

include(CPack)
