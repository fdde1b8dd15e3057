# The files that name the version, made from project()'s at configure time into the build
# tree: the Windows version record's header and the manifest, and both manual pages
# (velmora-info's with its options, from cmake/velmora_info_options.cmake).

# The version record and the manifest take four numbers; a version without a fourth has 0.
set(VELMORA_VERSION_BUILD 0)
if(NOT "${PROJECT_VERSION_TWEAK}" STREQUAL "")
    set(VELMORA_VERSION_BUILD ${PROJECT_VERSION_TWEAK})
endif()
set(VELMORA_VERSION_QUAD
    ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.${VELMORA_VERSION_BUILD})
# The version record's text form: the major number and two digits of the minor, as in "1.00";
# a patch release adds its number ("1.02.3"), so that every release tells itself apart.
set(minor ${PROJECT_VERSION_MINOR})
if(minor LESS 10)
    set(minor 0${minor})
endif()
set(VELMORA_VERSION_TEXT ${PROJECT_VERSION_MAJOR}.${minor})
if(NOT PROJECT_VERSION_PATCH EQUAL 0)
    string(APPEND VELMORA_VERSION_TEXT .${PROJECT_VERSION_PATCH})
endif()

# A manual page's date is the release's, whatever the build's environment: the pages of
# scripts/test's build and of scripts/package's are the same bytes.
set(VELMORA_MANUAL_DATE ${VELMORA_RELEASE_DATE})

set(VELMORA_GENERATED_RESOURCES ${PROJECT_BINARY_DIR}/resources)
configure_file(${PROJECT_SOURCE_DIR}/resources/version.h.in
               ${VELMORA_GENERATED_RESOURCES}/version.h @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/resources/velmora.manifest.in
               ${VELMORA_GENERATED_RESOURCES}/velmora.manifest @ONLY)
foreach(page velmora.1 velmora-info.1)
    configure_file(${PROJECT_SOURCE_DIR}/docs/${page}.in ${PROJECT_BINARY_DIR}/docs/${page} @ONLY)
endforeach()
