# CPack runs this after it has made the zip. CPack adds the files in the order their folder
# lists them, which differs from one file system to the next, and records the packager's user
# and group and the files' own times. Debian's strip-nondeterminism rewrites the zip with its
# entries sorted by name, no user or group, and every time SOURCE_DATE_EPOCH's when that is
# set, so that the same sources give the same zip on every machine. The zip stores local
# times, so scripts/package packs with TZ=UTC.
find_program(STRIP_NONDETERMINISM strip-nondeterminism REQUIRED)
set(timestamp "")
if(DEFINED ENV{SOURCE_DATE_EPOCH})
    set(timestamp --timestamp $ENV{SOURCE_DATE_EPOCH})
endif()
foreach(zip IN LISTS CPACK_PACKAGE_FILES)
    execute_process(COMMAND ${STRIP_NONDETERMINISM} --type zip ${timestamp} "${zip}"
                    COMMAND_ERROR_IS_FATAL ANY)
endforeach()
