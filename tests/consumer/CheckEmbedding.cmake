# Builds a program that embeds Tessera, from a local clone of the repository at the commit checked out,
# and runs it; fails when the embedded build made any of Tessera's tests, benchmarks or demo.
# cmake -DSOURCE=<repository> -DWORK=<scratch folder> -DEMBED=subdirectory|fetch -DGENERATOR=<generator>
#   [-DFLAGS=<compiler flags>] -P CheckEmbedding.cmake
cmake_minimum_required(VERSION 3.25)
find_package(Git REQUIRED)
file(REMOVE_RECURSE ${WORK})
execute_process(COMMAND ${GIT_EXECUTABLE} -C ${SOURCE} rev-parse HEAD OUTPUT_VARIABLE commit
    OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${GIT_EXECUTABLE} clone --quiet --no-checkout ${SOURCE} ${WORK}/clone
    COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${GIT_EXECUTABLE} -C ${WORK}/clone checkout --quiet ${commit} COMMAND_ERROR_IS_FATAL ANY)
execute_process(
    COMMAND ${CMAKE_COMMAND} -S ${CMAKE_CURRENT_LIST_DIR}/embedded -B ${WORK}/build -G ${GENERATOR}
        -DCMAKE_BUILD_TYPE=Debug -DEMBED=${EMBED} -DTESSERA_SOURCE=${WORK}/clone -DTESSERA_TAG=${commit}
        "-DCMAKE_CXX_FLAGS=${FLAGS}" "-DCMAKE_EXE_LINKER_FLAGS=${FLAGS}"
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "configuring the embedding project failed:\n${output}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${WORK}/build RESULT_VARIABLE result OUTPUT_VARIABLE output
    ERROR_VARIABLE output)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "building the embedding project failed:\n${output}")
endif()
execute_process(COMMAND ${WORK}/build/embedded RESULT_VARIABLE result OUTPUT_VARIABLE output)
if(NOT result EQUAL 0 OR NOT output MATCHES "Tessera consumer: Object:String")
    message(FATAL_ERROR "the embedding program failed (${result}): ${output}")
endif()
# Nothing but the library and the program: no test, benchmark, demo or generator of Tessera's.
file(GLOB_RECURSE made LIST_DIRECTORIES false RELATIVE ${WORK}/build ${WORK}/build/*tessera-test-*
    ${WORK}/build/*tessera-bench-* ${WORK}/build/*tessera-demo* ${WORK}/build/*generator*)
list(FILTER made EXCLUDE REGEX "CMakeFiles/")
if(made)
    message(FATAL_ERROR "the embedded build made Tessera's own programs: ${made}")
endif()
execute_process(COMMAND ${CMAKE_CTEST_COMMAND} --test-dir ${WORK}/build -N OUTPUT_VARIABLE tests)
if(tests MATCHES "Test +#")
    message(FATAL_ERROR "the embedded build registered Tessera's tests:\n${tests}")
endif()
message("embedded with ${EMBED}: built and ran, without Tessera's tests")
