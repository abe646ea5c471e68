# The API reference: `docs` writes HTML into <build>/docs/html and the warnings into <build>/docs/warnings.txt.
find_package(Doxygen QUIET)
if(NOT DOXYGEN_FOUND)
    return()
endif()
set(TESSERA_DOCS_DIR ${CMAKE_BINARY_DIR}/docs)
configure_file(${PROJECT_SOURCE_DIR}/docs/Doxyfile.in ${TESSERA_DOCS_DIR}/Doxyfile @ONLY)
add_custom_target(docs
    COMMAND ${CMAKE_COMMAND} -E make_directory ${TESSERA_DOCS_DIR}
    COMMAND ${DOXYGEN_EXECUTABLE} ${TESSERA_DOCS_DIR}/Doxyfile
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    COMMENT "Generating the API reference into ${TESSERA_DOCS_DIR}/html"
    VERBATIM)
if(TESSERA_BUILD_TESTS)
    add_test(NAME docs_reference
        COMMAND ${CMAKE_COMMAND} -DBUILD=${CMAKE_BINARY_DIR} -DSOURCE=${PROJECT_SOURCE_DIR}
            -P ${PROJECT_SOURCE_DIR}/cmake/CheckDocs.cmake)
    set_tests_properties(docs_reference PROPERTIES LABELS unit TIMEOUT 300)
endif()
