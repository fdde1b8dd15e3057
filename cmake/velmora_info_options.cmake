# Lays out velmora-info's options from their table, src/cli/options.cmake: the usage line and
# the options of --help go into the header cli/option_texts.h under VELMORA_GENERATED_SOURCES
# (velmora_cli's), the manual page's SYNOPSIS and OPTIONS into VELMORA_INFO_SYNOPSIS and
# VELMORA_INFO_OPTIONS, which docs/velmora-info.1.in takes, as it takes VELMORA_INFO_MOST_JOBS.

set(VELMORA_GENERATED_SOURCES ${PROJECT_BINARY_DIR}/generated)
set(velmora_info_option_count 0)

# One row of the table (see src/cli/options.cmake), kept as velmora_info_option_<n>_<what>.
function(velmora_info_option)
    cmake_parse_arguments(PARSE_ARGV 0 arg "NOT_IN_USAGE" "ARGUMENT;HELP;MANUAL" "")
    set(names ${arg_UNPARSED_ARGUMENTS})
    if(NOT names OR NOT DEFINED arg_HELP OR NOT DEFINED arg_MANUAL)
        message(FATAL_ERROR "velmora_info_option(${ARGV0}...) needs its NAME, HELP and MANUAL")
    endif()
    math(EXPR row "${velmora_info_option_count} + 1")
    set(velmora_info_option_count ${row} PARENT_SCOPE)
    set(prefix velmora_info_option_${row})

    # Each spelling with its argument ("-j N"), and in roff ("\fB\-j\fR \fIN\fR").
    set(spelled "")
    set(roff "")
    foreach(name IN LISTS names)
        string(REPLACE "-" "\\-" roff_name "${name}")
        set(plain "${name}")
        set(marked "\\fB${roff_name}\\fR")
        if(DEFINED arg_ARGUMENT)
            string(APPEND plain " ${arg_ARGUMENT}")
            string(APPEND marked " \\fI${arg_ARGUMENT}\\fR")
        endif()
        list(APPEND spelled "${plain}")
        list(APPEND roff "${marked}")
    endforeach()
    list(JOIN spelled " | " usage)
    list(JOIN roff " | " roff_usage)
    list(JOIN roff ", " roff_tag)
    # --help's column names the spellings, then the argument once: "-j, --jobs N".
    list(JOIN names ", " help_tag)
    if(DEFINED arg_ARGUMENT)
        string(APPEND help_tag " ${arg_ARGUMENT}")
    endif()

    set(${prefix}_not_in_usage ${arg_NOT_IN_USAGE} PARENT_SCOPE)
    set(${prefix}_usage "${usage}" PARENT_SCOPE)
    set(${prefix}_roff_usage "${roff_usage}" PARENT_SCOPE)
    set(${prefix}_roff_tag "${roff_tag}" PARENT_SCOPE)
    set(${prefix}_help_tag "${help_tag}" PARENT_SCOPE)
    set(${prefix}_help "${arg_HELP}" PARENT_SCOPE)
    set(${prefix}_manual "${arg_MANUAL}" PARENT_SCOPE)
endfunction()

include(${PROJECT_SOURCE_DIR}/src/cli/options.cmake)

# The usage: "usage: velmora-info [--json] [-j N | --jobs N] [--] PATH..."; in the manual, the
# same line and a second of the options not in it ("velmora-info --help | --version").
set(usage "usage: velmora-info")
set(VELMORA_INFO_SYNOPSIS ".B velmora-info\n")
set(alternatives "")
set(width 0)
foreach(row RANGE 1 ${velmora_info_option_count})
    set(prefix velmora_info_option_${row})
    if(${prefix}_not_in_usage)
        list(APPEND alternatives "${${prefix}_roff_usage}")
    else()
        string(APPEND usage " [${${prefix}_usage}]")
        string(APPEND VELMORA_INFO_SYNOPSIS "[${${prefix}_roff_usage}]\n")
    endif()
    string(LENGTH "${${prefix}_help_tag}" length)
    if(length GREATER width)
        set(width ${length})
    endif()
endforeach()
string(APPEND usage " PATH...")
list(JOIN alternatives " | " alternatives)
string(APPEND VELMORA_INFO_SYNOPSIS "\\fIPATH\\fR...\n.br\n.B velmora-info\n${alternatives}")

# --help: two blanks, the names in a column as wide as the widest and two blanks more, then
# the text, its later lines under its first. The manual: a tagged paragraph each.
math(EXPR width "${width} + 2")
string(REPEAT " " ${width} hanging)
set(help "")
set(VELMORA_INFO_OPTIONS "")
foreach(row RANGE 1 ${velmora_info_option_count})
    set(prefix velmora_info_option_${row})
    set(text "${${prefix}_help}")
    string(CONFIGURE "${text}" text @ONLY)
    string(REPLACE "\n" "\n  ${hanging}" text "${text}")
    set(tag "${${prefix}_help_tag}")
    string(LENGTH "${tag}" length)
    math(EXPR padding "${width} - ${length}")
    string(REPEAT " " ${padding} pad)
    string(APPEND help "  ${tag}${pad}${text}\n")

    set(manual "${${prefix}_manual}")
    string(CONFIGURE "${manual}" manual @ONLY)
    if(NOT manual MATCHES "\n$")
        string(APPEND manual "\n")
    endif()
    string(APPEND VELMORA_INFO_OPTIONS ".TP\n${${prefix}_roff_tag}\n${manual}")
endforeach()
string(REGEX REPLACE "\n$" "" VELMORA_INFO_OPTIONS "${VELMORA_INFO_OPTIONS}")

# In C++ raw strings, which keep every character as it is.
foreach(text IN ITEMS "${usage}" "${help}")
    if(text MATCHES "\\)text\"")
        message(FATAL_ERROR "velmora-info's option texts may not hold )text\"")
    endif()
endforeach()
file(CONFIGURE OUTPUT ${VELMORA_GENERATED_SOURCES}/cli/option_texts.h @ONLY CONTENT [[
// Made by the configure from velmora-info's table of options, src/cli/options.cmake
// (laid out by cmake/velmora_info_options.cmake): change the table, not this file.
#pragma once

#include <string_view>

// The most reads --jobs may ask for.
inline constexpr unsigned kMostJobs = @VELMORA_INFO_MOST_JOBS@;

// The one-line usage, without a line break.
inline constexpr std::string_view kUsage = R"text(@usage@)text";

// The options as --help lists them, each line ended by a line break.
inline constexpr std::string_view kOptionsHelp = R"text(@help@)text";
]])
