# CPack runs this after staging the install and before it builds the zip. Every staged file and
# folder takes the time SOURCE_DATE_EPOCH gives, when it is set, in place of the time it was
# built or checked out, so that the same sources give the same zip.
if(NOT IS_DIRECTORY "${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
    message(FATAL_ERROR "no staged install at '${CPACK_TEMPORARY_INSTALL_DIRECTORY}'")
endif()
if(DEFINED ENV{SOURCE_DATE_EPOCH})
    execute_process(COMMAND find "${CPACK_TEMPORARY_INSTALL_DIRECTORY}"
                            -exec touch -h -d "@$ENV{SOURCE_DATE_EPOCH}" {} +
                    COMMAND_ERROR_IS_FATAL ANY)
endif()
