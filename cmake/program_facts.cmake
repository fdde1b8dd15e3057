# The facts the scripts and the benchmark's C floors share with the programs (the field
# table, the short sample image, the out-of-range text), written at
# build time by a small host program compiled from the programs' own tables
# (tests/facts/export_program_facts.cpp), never read out of C++ by pattern:
#   VELMORA_PROGRAM_FACTS              program_facts.json, for tests/support/firmware_fields.py; the
#                                      tests that import it get its path in their environment
#   VELMORA_PROGRAM_FACTS_INCLUDE_DIR  the folder of firmware_field_windows.h (C)
# The target velmora_program_facts makes both. In the cross tree the exporter is built with
# the host's compiler, as the drop client is.
set(VELMORA_PROGRAM_FACTS_INCLUDE_DIR ${PROJECT_BINARY_DIR}/generated/facts)
set(VELMORA_PROGRAM_FACTS ${VELMORA_PROGRAM_FACTS_INCLUDE_DIR}/program_facts.json)
set(facts_outputs ${VELMORA_PROGRAM_FACTS}
                  ${VELMORA_PROGRAM_FACTS_INCLUDE_DIR}/firmware_field_windows.h)
set(facts_sources ${PROJECT_SOURCE_DIR}/tests/facts/export_program_facts.cpp
                  ${PROJECT_SOURCE_DIR}/src/inspection/field_text.cpp)
if(CMAKE_CROSSCOMPILING)
    # What the exporter includes of ours, for the custom command to be made again after.
    set(facts_headers ${PROJECT_SOURCE_DIR}/src/inspection/field_text.h
                      ${PROJECT_SOURCE_DIR}/src/inspection/firmware_field_table.h
                      ${PROJECT_SOURCE_DIR}/src/inspection/firmware_image.h
                      ${PROJECT_SOURCE_DIR}/tests/support/sample_image.h)
    find_program(VELMORA_HOST_CXX NAMES c++ g++ REQUIRED)
    set(exporter ${PROJECT_BINARY_DIR}/generated/export_program_facts)
    add_custom_command(
        OUTPUT ${exporter}
        COMMAND ${VELMORA_HOST_CXX} -std=c++20 -O1 -Wall -Wextra -Werror
                -I${PROJECT_SOURCE_DIR}/src -I${PROJECT_SOURCE_DIR}/tests/support -o ${exporter}
                ${facts_sources}
        DEPENDS ${facts_sources} ${facts_headers}
        COMMENT "Building the exporter of the programs' facts with the host compiler")
else()
    add_executable(velmora_export_program_facts ${facts_sources})
    target_include_directories(velmora_export_program_facts PRIVATE ${PROJECT_SOURCE_DIR}/src
                                                                    ${PROJECT_SOURCE_DIR}/tests/support)
    target_link_libraries(velmora_export_program_facts PRIVATE velmora_warnings)
    set(exporter $<TARGET_FILE:velmora_export_program_facts>)
endif()
add_custom_command(
    OUTPUT ${facts_outputs}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${VELMORA_PROGRAM_FACTS_INCLUDE_DIR}
    COMMAND ${exporter} ${VELMORA_PROGRAM_FACTS_INCLUDE_DIR}
    DEPENDS ${exporter}
    COMMENT "Writing the programs' facts for the scripts and the benchmark's floors")
add_custom_target(velmora_program_facts ALL DEPENDS ${facts_outputs})

# velmora_takes_program_facts(TEST...): the tests whose scripts import tests/support/firmware_fields.py.
function(velmora_takes_program_facts)
    set_property(TEST ${ARGN} APPEND PROPERTY ENVIRONMENT
                 "VELMORA_PROGRAM_FACTS=${VELMORA_PROGRAM_FACTS}")
endfunction()
