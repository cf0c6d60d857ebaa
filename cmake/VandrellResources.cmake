# The resource table: every file under assets/<TYPE>/ becomes a resource of that type, named after
# the file without its extension. The bytes are assembled into an object library with hidden
# symbols, so each program, plug-in, test or tool that links it carries (and reads) its own copy.
# Link it into the final executable or module target itself (for a plug-in: each format target),
# since object files reach only the targets that link them directly.

set(VANDRELL_RESOURCE_GENERATOR ${CMAKE_CURRENT_LIST_DIR}/VandrellResourceTable.cmake)

# vandrell_add_resources(NAME [FOLDER dir] [GENERATED file...] [DEPENDS target...])
# FOLDER: where the <TYPE>/ folders are (default: the repository's assets/; tests use fixtures).
# GENERATED: files made at build time (for instance layouts written by a tool), each placed in a
# folder named after its type: .../COMPONENT/MainEditor.bin.
# DEPENDS: the targets that make them.
function(vandrell_add_resources name)
    cmake_parse_arguments(R "" "FOLDER" "GENERATED;DEPENDS" ${ARGN})
    if(NOT R_FOLDER)
        set(R_FOLDER ${PROJECT_SOURCE_DIR}/assets)
    endif()
    file(GLOB assets CONFIGURE_DEPENDS "${R_FOLDER}/*/*")
    list(SORT assets)
    set(files)
    foreach(asset IN LISTS assets)
        if(NOT IS_DIRECTORY "${asset}")
            list(APPEND files "${asset}")
        endif()
    endforeach()
    list(APPEND files ${R_GENERATED})

    set(output ${CMAKE_CURRENT_BINARY_DIR}/${name}_table.cpp)
    add_custom_command(
        OUTPUT ${output}
        COMMAND ${CMAKE_COMMAND} -DOUTPUT=${output} "-DFILES=${files}" -P ${VANDRELL_RESOURCE_GENERATOR}
        DEPENDS ${files} ${VANDRELL_RESOURCE_GENERATOR} ${R_DEPENDS}
        COMMENT "Resource table ${name}"
        VERBATIM)
    add_library(${name} OBJECT ${output})
    target_link_libraries(${name} PRIVATE vandrell_platform)
    if(R_DEPENDS)
        add_dependencies(${name} ${R_DEPENDS})
    endif()
endfunction()
