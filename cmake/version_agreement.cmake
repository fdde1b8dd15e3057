# The version is written once for CMake, in project(), and once for the Windows resources, in
# resources/version.h (the .rc compiler cannot read CMake). Configuring stops when the two, or
# the newest entry of the Debian changelog, tell different versions.

file(READ ${PROJECT_SOURCE_DIR}/resources/version.h version_header)
foreach(part MAJOR MINOR PATCH)
    if(NOT version_header MATCHES "#define VELMORA_VERSION_${part} ([0-9]+)")
        message(FATAL_ERROR "resources/version.h defines no VELMORA_VERSION_${part}")
    endif()
    list(APPEND header_version ${CMAKE_MATCH_1})
endforeach()
list(JOIN header_version . header_version)
if(NOT header_version STREQUAL PROJECT_VERSION)
    message(FATAL_ERROR
            "resources/version.h says ${header_version}, project() says ${PROJECT_VERSION}")
endif()
if(NOT version_header MATCHES "#define VELMORA_PRODUCT_NAME \"${PROJECT_NAME} ${PROJECT_VERSION}\"")
    message(FATAL_ERROR
            "VELMORA_PRODUCT_NAME in resources/version.h is not \"${PROJECT_NAME} ${PROJECT_VERSION}\"")
endif()

file(STRINGS ${PROJECT_SOURCE_DIR}/packaging/changelog newest_entry LIMIT_COUNT 1)
if(NOT newest_entry MATCHES "^velmora \\(${PROJECT_VERSION}\\) ")
    message(FATAL_ERROR "packaging/changelog's newest entry is not ${PROJECT_VERSION}: ${newest_entry}")
endif()
