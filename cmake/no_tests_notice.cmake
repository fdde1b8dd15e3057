# A tree configured without its tests (scripts/run and scripts/run-windows make such a tree)
# would let ctest find no test and succeed. There ctest fails instead, first saying how to
# build them: a command ctest runs before any test, named in the CTestCustom.cmake it reads in
# the tree. A tree configured again with its tests loses both files.
set(velmora_notice "${CMAKE_BINARY_DIR}/no_tests_notice.sh")
set(velmora_ctest_custom "${CMAKE_BINARY_DIR}/CTestCustom.cmake")
if(BUILD_TESTING OR VELMORA_FUZZ)
    file(REMOVE "${velmora_notice}" "${velmora_ctest_custom}")
else()
    enable_testing()
    get_filename_component(velmora_tree_name "${CMAKE_BINARY_DIR}" NAME)
    file(WRITE "${velmora_notice}"
        "echo 'ctest: ${CMAKE_BINARY_DIR} has no tests: scripts/run and scripts/run-windows build the programs only.' >&2\n"
        "echo 'ctest: scripts/build ${velmora_tree_name} builds the tree with its tests; then run ctest again.' >&2\n"
        "exit 1\n")
    file(WRITE "${velmora_ctest_custom}"
        "set(CTEST_CUSTOM_PRE_TEST [=[sh \"${velmora_notice}\"]=])\n")
endif()
