# The folders an install makes, beside the files it lists in install_manifest.txt: before the
# first file goes in, every folder an install rule of this tree writes into, and each of its
# parents up to the prefix and beyond, that is not there yet is noted in install_folders.txt,
# deepest first, so that an uninstall can remove the folders it made and none that were there before:
#   xargs -d '\n' rmdir --ignore-fail-on-non-empty < build/linux/install_folders.txt
# CPack's own installs into its staging folder are left out.
install(CODE "set(velmora_binary_dir [[${CMAKE_BINARY_DIR}]])")
install(CODE [[
    cmake_policy(PUSH)
    # The search below keeps out of the links to the sources (the layers' include roots).
    cmake_policy(SET CMP0009 NEW)
    set(velmora_prefix "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
    if(NOT velmora_prefix MATCHES "/_CPack_Packages/")
        set(velmora_record ${velmora_binary_dir}/install_folders.txt)
        # Those an earlier install made that are still there.
        set(velmora_new "")
        if(EXISTS ${velmora_record})
            file(STRINGS ${velmora_record} velmora_earlier)
            foreach(folder IN LISTS velmora_earlier)
                if(IS_DIRECTORY "${folder}")
                    list(APPEND velmora_new "${folder}")
                endif()
            endforeach()
        endif()
        # Every folder the tree's install rules name, read from the scripts CMake made; not
        # those of another tree inside this one (a test's configure of its own).
        file(GLOB_RECURSE velmora_scripts ${velmora_binary_dir}/cmake_install.cmake)
        foreach(script IN LISTS velmora_scripts)
            get_filename_component(folder "${script}" DIRECTORY)
            set(velmora_own_tree TRUE)
            while(NOT folder STREQUAL velmora_binary_dir AND NOT folder STREQUAL "/")
                if(EXISTS "${folder}/CMakeCache.txt")
                    set(velmora_own_tree FALSE)
                endif()
                get_filename_component(folder "${folder}" DIRECTORY)
            endwhile()
            if(NOT velmora_own_tree)
                continue()
            endif()
            file(STRINGS ${script} velmora_lines REGEX "DESTINATION \"\\$\\{CMAKE_INSTALL_PREFIX\\}")
            foreach(line IN LISTS velmora_lines)
                string(REGEX REPLACE ".*DESTINATION \"\\$\\{CMAKE_INSTALL_PREFIX\\}([^\"]*)\".*" "\\1"
                       folder "${line}")
                # A destination of "." is the prefix itself.
                string(REGEX REPLACE "/\\.$" "" folder "${folder}")
                while(NOT folder STREQUAL "" AND NOT folder STREQUAL "/")
                    if(NOT IS_DIRECTORY "${velmora_prefix}${folder}")
                        list(APPEND velmora_new "${velmora_prefix}${folder}")
                    endif()
                    get_filename_component(folder "${folder}" DIRECTORY)
                endwhile()
            endforeach()
        endforeach()
        # The prefix itself, and those of its parents, when the install makes them: a first
        # install into ~/.local makes ~/.local.
        string(REGEX REPLACE "(.)/+$" "\\1" folder "${velmora_prefix}")
        while(NOT IS_DIRECTORY "${folder}")
            list(APPEND velmora_new "${folder}")
            get_filename_component(folder "${folder}" DIRECTORY)
        endwhile()
        list(REMOVE_DUPLICATES velmora_new)
        # Deepest first: a folder comes before its parent.
        list(SORT velmora_new ORDER DESCENDING)
        list(JOIN velmora_new "\n" velmora_text)
        file(WRITE ${velmora_record} "${velmora_text}\n")
    endif()
    cmake_policy(POP)
]])
