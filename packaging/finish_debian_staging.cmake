# CPack runs this after staging the install and before it builds the Debian package, to give
# the staged files the form Debian ships its own in:
# - manual pages and changelogs compressed with gzip -9; -n leaves the file's name and time out
#   of the header, so the same sources give the same package;
# - programs without the compiler's .comment and .note sections, as Debian's own strip does.
if(NOT IS_DIRECTORY "${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
    message(FATAL_ERROR "no staged install at '${CPACK_TEMPORARY_INSTALL_DIRECTORY}'")
endif()
set(staged "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")

file(GLOB pages "${staged}/share/man/man[1-9]/*.[1-9]")
file(GLOB changelogs "${staged}/share/doc/*/changelog")
file(GLOB programs "${staged}/bin/*")
if(NOT pages OR NOT changelogs OR NOT programs)
    message(FATAL_ERROR "no manual page, changelog or program staged under ${staged}")
endif()

foreach(file IN LISTS pages changelogs)
    execute_process(COMMAND gzip -9 -n -f "${file}" COMMAND_ERROR_IS_FATAL ANY)
endforeach()
foreach(program IN LISTS programs)
    execute_process(COMMAND "${CPACK_VELMORA_STRIP}" --remove-section=.comment
                            --remove-section=.note --strip-unneeded "${program}"
                    COMMAND_ERROR_IS_FATAL ANY)
endforeach()
