# JUCE, compiled once into one static library that every program, plug-in, test and tool links.
find_package(JUCE 7.0.5 CONFIG REQUIRED)
find_package(PkgConfig REQUIRED)
# Debian's JUCE uses the system codecs instead of its bundled copies.
pkg_check_modules(JUCE_SYSLIBS REQUIRED IMPORTED_TARGET libpng libjpeg flac zlib)
pkg_check_modules(FFTW3F REQUIRED IMPORTED_TARGET fftw3f)

add_library(vandrell_juce STATIC)
target_link_libraries(vandrell_juce
    PRIVATE
        juce::juce_audio_utils
    PUBLIC
        juce::juce_recommended_config_flags
        juce::juce_lilv_headers
        PkgConfig::JUCE_SYSLIBS)
target_compile_definitions(vandrell_juce PUBLIC
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_USE_FLAC=1
    JUCE_USE_OGGVORBIS=0
    JUCE_JACK=1
    JUCE_ALSA=1
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_STRICT_REFCOUNTEDPOINTER=1
    JUCE_MODAL_LOOPS_PERMITTED=0)
# JACK lists the standalone program under its own name (JUCE's default is its own).
target_compile_definitions(vandrell_juce PRIVATE JUCE_JACK_CLIENT_NAME="Vandrell")
# Re-export the module include paths and JUCE_MODULE_AVAILABLE_* definitions so that project code
# includes module headers exactly as the compiled modules saw them.
target_include_directories(vandrell_juce INTERFACE
    $<TARGET_PROPERTY:vandrell_juce,INCLUDE_DIRECTORIES>)
target_compile_definitions(vandrell_juce INTERFACE
    $<TARGET_PROPERTY:vandrell_juce,COMPILE_DEFINITIONS>)
if(VANDRELL_SANITIZE)
    # JUCE's FLAC reader left-shifts negative samples (defined since C++20, flagged by UBSan in C++17).
    target_compile_options(vandrell_juce PRIVATE -fno-sanitize=shift-base)
endif()
