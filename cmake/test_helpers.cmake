# How the tests run their programs: on an X screen of their own where windows are made, and
# under Wine in prefixes of the build tree with one environment (scripts/wine-in-prefix).

# velmora_add_xvfb_test(NAME COMMAND [ARGUMENT...]): a test whose command gets an X screen
# of its own, 1024 x 768 at 24 bits.
function(velmora_add_xvfb_test name)
    add_test(NAME ${name} COMMAND ${PROJECT_SOURCE_DIR}/tests/in_xvfb.sh ${ARGN})
endfunction()

if(CMAKE_CROSSCOMPILING AND BUILD_TESTING)
    set(VELMORA_WINE_IN_PREFIX ${PROJECT_SOURCE_DIR}/scripts/wine-in-prefix)
    # The prefix the unit tests share; the end-to-end and package checks make their own.
    set(VELMORA_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix)
    # What a Windows program of this tree is run with: wine in the shared prefix.
    set(VELMORA_WINE ${PROJECT_SOURCE_DIR}/tests/wine/run.sh ${VELMORA_WINEPREFIX})
    # The tests' own language, whatever the machine's: texts they compare are English.
    set(VELMORA_WINE_TEST_ENVIRONMENT "LANG=en_US.UTF-8")
endif()
