# Runs one test executable in a fresh home folder, so every run starts from nothing.
# Called as: cmake -DTEST_HOME=<dir> -DTEST_EXE=<file> -P RunTest.cmake
file(REMOVE_RECURSE "${TEST_HOME}")
file(MAKE_DIRECTORY "${TEST_HOME}")
execute_process(COMMAND "${TEST_EXE}" WORKING_DIRECTORY "${TEST_HOME}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "${TEST_EXE} failed: ${result}")
endif()
