# Helpers shared by the subsystem folders.

# A subsystem library made of every .cpp below DIR; an interface library while DIR has none yet.
# Headers are included as "folder/File.h" from the repository root.
function(vandrell_add_subsystem name dir)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${dir}/*.cpp")
    if(sources)
        add_library(${name} STATIC ${sources})
        target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
        target_link_libraries(${name} PUBLIC ${ARGN} PRIVATE juce::juce_recommended_warning_flags)
    else()
        add_library(${name} INTERFACE)
        target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
        target_link_libraries(${name} INTERFACE ${ARGN})
    endif()
endfunction()

# Adds every immediate sub-folder of DIR that has a CMakeLists.txt, in name order.
function(vandrell_add_subfolders dir)
    file(GLOB children CONFIGURE_DEPENDS LIST_DIRECTORIES true "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*")
    list(SORT children)
    foreach(child IN LISTS children)
        if(IS_DIRECTORY "${child}" AND EXISTS "${child}/CMakeLists.txt")
            add_subdirectory("${child}")
        endif()
    endforeach()
endfunction()

# A GoogleTest executable from the given sources, registered with CTest.
function(vandrell_add_test name)
    cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main
                                          juce::juce_recommended_warning_flags)
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60)
endfunction()

# A libFuzzer target (only with VANDRELL_FUZZ and clang); seeds are generated at run time.
# MAX_LEN is the longest input worth trying: long enough for what the format can claim (nesting,
# counts, lengths) to reach its limits. scripts/run-fuzzer.sh reads it from NAME.max_len.
function(vandrell_add_fuzzer name)
    if(NOT VANDRELL_FUZZ)
        return()
    endif()
    cmake_parse_arguments(F "" "MAX_LEN" "SOURCES;LIBS" ${ARGN})
    if(NOT F_MAX_LEN)
        message(FATAL_ERROR "vandrell_add_fuzzer(${name}) needs MAX_LEN")
    endif()
    add_executable(${name} ${F_SOURCES})
    target_link_libraries(${name} PRIVATE ${F_LIBS})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    # scripts/test.sh runs every executable in this folder; a target writes its own seeds when its
    # LLVMFuzzerInitialize sees "--write-seeds DIR".
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/fuzz)
    file(WRITE ${PROJECT_BINARY_DIR}/fuzz/${name}.max_len "${F_MAX_LEN}\n")
endfunction()

# A Google Benchmark executable.
function(vandrell_add_bench name)
    cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${B_SOURCES})
    target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark benchmark::benchmark_main)
endfunction()
