# Every target links dorvik_common: one place for the language level, warnings and Qt's strictness.
add_library(dorvik_common INTERFACE)
target_compile_features(dorvik_common INTERFACE cxx_std_20)
target_compile_options(dorvik_common INTERFACE
    -Wall
    -Wextra
    -Wold-style-cast
    -Woverloaded-virtual
    -Wnon-virtual-dtor
    -pedantic
    $<$<BOOL:${DORVIK_WERROR}>:-Werror>
)
target_compile_definitions(dorvik_common INTERFACE
    QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
    $<$<NOT:$<CONFIG:Debug>>:QT_NO_DEBUG_OUTPUT>
)

# Memory errors and undefined behaviour stop the program at the first report, so a test run
# under the sanitizers fails on any finding.
if(DORVIK_SANITIZE)
    set(DORVIK_SANITIZE_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
    target_compile_options(dorvik_common INTERFACE ${DORVIK_SANITIZE_FLAGS})
    target_link_options(dorvik_common INTERFACE ${DORVIK_SANITIZE_FLAGS})
    # GCC's flow analysis under the sanitizers reports optionals it cannot follow as maybe
    # uninitialised; without this a sanitized build with warnings as errors cannot pass.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        target_compile_options(dorvik_common INTERFACE -Wno-maybe-uninitialized)
    endif()
endif()
