# dorvik_add_test(NAME <name> SOURCES <files...> LIBS <targets...> [GUI] [SCREENS <file>])
# One Qt Test executable, registered with CTest. Each test gets its own home folders so
# preferences, the database and app.log never touch the user's files or another test's.
# The offscreen platform shows the screens of tests/data/screens/<file> (one 1920 x 1080
# screen unless given), so a window opens at its own size as on an operator's desktop.
function(dorvik_add_test)
    cmake_parse_arguments(ARG "GUI" "NAME;SCREENS" "SOURCES;LIBS" ${ARGN})
    if(NOT ARG_SCREENS)
        set(ARG_SCREENS desktop.json)
    endif()
    if(ARG_GUI AND NOT DORVIK_BUILD_GUI_TESTS)
        return()
    endif()
    add_executable(${ARG_NAME} ${ARG_SOURCES})
    target_link_libraries(${ARG_NAME} PRIVATE dorvik_common Qt6::Test ${ARG_LIBS})
    target_include_directories(${ARG_NAME} PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_BINARY_DIR}/tests)
    set(home ${CMAKE_CURRENT_BINARY_DIR}/home/${ARG_NAME})
    add_test(NAME ${ARG_NAME}
        COMMAND ${CMAKE_COMMAND} -DTEST_HOME=${home} -DTEST_EXE=$<TARGET_FILE:${ARG_NAME}>
                -P ${PROJECT_SOURCE_DIR}/cmake/RunTest.cmake)
    set_tests_properties(${ARG_NAME} PROPERTIES
        TIMEOUT 300
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen:configfile=${PROJECT_SOURCE_DIR}/tests/data/screens/${ARG_SCREENS};HOME=${home};XDG_CONFIG_HOME=${home}/config;XDG_DATA_HOME=${home}/data;XDG_CACHE_HOME=${home}/cache;XDG_RUNTIME_DIR=${home}/runtime;DORVIK_TEST=1")
endfunction()
