# The version is written once, in project(). What cannot be made from it at configure time is
# checked against it here, and configuring stops when it tells another version: the newest
# entry of the changelog, and the version the committed pictures were drawn for (the About
# art's title line names it). The newest entry's date is the release's, VELMORA_RELEASE_DATE.

# Both are read here, so a change to either configures again.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${PROJECT_SOURCE_DIR}/packaging/changelog.in ${PROJECT_SOURCE_DIR}/resources/assets-version)

file(STRINGS ${PROJECT_SOURCE_DIR}/packaging/changelog.in changelog)
list(GET changelog 0 newest_entry)
if(NOT newest_entry MATCHES "^velmora \\(${PROJECT_VERSION}\\) ")
    message(FATAL_ERROR "packaging/changelog.in's newest entry is not ${PROJECT_VERSION}: "
                        "${newest_entry}\nAdd an entry for the new version at its top.")
endif()

# The first signature line closes the newest entry: " -- name <address>  Tue, 22 Dec 2026 ...".
set(signature "")
foreach(line IN LISTS changelog)
    if(line MATCHES "^ -- .*  [A-Z][a-z][a-z], ([0-9]?[0-9]) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
        set(signature ${line})
        set(day ${CMAKE_MATCH_1})
        set(month_name ${CMAKE_MATCH_2})
        set(year ${CMAKE_MATCH_3})
        break()
    endif()
endforeach()
if(NOT signature)
    message(FATAL_ERROR "packaging/changelog.in's newest entry has no signature line with a date")
endif()
set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(FIND months ${month_name} month)
if(month LESS 0)
    message(FATAL_ERROR "packaging/changelog.in: no month '${month_name}' in '${signature}'")
endif()
math(EXPR month "${month} + 1")
# Two digits each, as ISO 8601 writes them.
foreach(part month day)
    string(LENGTH "${${part}}" digits)
    if(digits EQUAL 1)
        set(${part} 0${${part}})
    endif()
endforeach()
set(VELMORA_RELEASE_DATE ${year}-${month}-${day})

file(STRINGS ${PROJECT_SOURCE_DIR}/resources/assets-version pictures_version LIMIT_COUNT 1)
if(NOT pictures_version STREQUAL PROJECT_VERSION)
    message(FATAL_ERROR "The pictures in resources/ were drawn for version '${pictures_version}', "
                        "not ${PROJECT_VERSION}: run resources/make_assets.sh")
endif()
