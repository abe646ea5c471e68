# Builds the API reference and fails on any Doxygen warning: every public class and function is
# documented, so a warning is always a new gap (or a broken comment).
# cmake -DBUILD=<build folder> -DSOURCE=<source folder> -P CheckDocs.cmake
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD} --target docs RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "the docs target failed")
endif()
file(STRINGS ${BUILD}/docs/warnings.txt warnings)
list(FILTER warnings EXCLUDE REGEX "^[ \t]*$")
list(REMOVE_DUPLICATES warnings)
if(warnings)
    list(LENGTH warnings count)
    list(JOIN warnings "\n" text)
    string(REPLACE "${SOURCE}/" "" text "${text}")
    message(FATAL_ERROR "${count} Doxygen warnings (document what they name):\n${text}")
endif()
message("the API reference builds without warnings: ${BUILD}/docs/html/index.html")
