# Run by CPack on its staging folder before it builds the package: Debian
# keeps the programs of games in /usr/games, where a plain install puts
# them in bin/ under its prefix.
set(staged_usr "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/usr")
file(GLOB staged_programs LIST_DIRECTORIES false "${staged_usr}/bin/*")
if(staged_programs)
    file(MAKE_DIRECTORY "${staged_usr}/games")
    foreach(program IN LISTS staged_programs)
        get_filename_component(name "${program}" NAME)
        file(RENAME "${program}" "${staged_usr}/games/${name}")
    endforeach()
    file(GLOB left "${staged_usr}/bin/*")
    if(NOT left)
        file(REMOVE_RECURSE "${staged_usr}/bin")
    endif()
endif()
