# The API reference: `docs` writes HTML into <build>/docs/html and the warnings into <build>/docs/warnings.txt;
# the install puts it into <prefix>/share/doc/tessera/html.
# A project that embeds Tessera has its own documentation (and maybe a target of that name).
if(NOT PROJECT_IS_TOP_LEVEL)
    return()
endif()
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
# Installed with the package: the install generates the reference afresh (it takes about a second), so
# that what is installed matches the installed headers.
install(CODE "execute_process(COMMAND \"${DOXYGEN_EXECUTABLE}\" \"${TESSERA_DOCS_DIR}/Doxyfile\"
    WORKING_DIRECTORY \"${PROJECT_SOURCE_DIR}\" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR \"Doxygen failed to generate the API reference\")
endif()")
install(DIRECTORY ${TESSERA_DOCS_DIR}/html/ DESTINATION share/doc/tessera/html)
if(TESSERA_BUILD_TESTS)
    add_test(NAME docs_reference
        COMMAND ${CMAKE_COMMAND} -DBUILD=${CMAKE_BINARY_DIR} -DSOURCE=${PROJECT_SOURCE_DIR}
            -P ${PROJECT_SOURCE_DIR}/cmake/CheckDocs.cmake)
    # The install (consumer_install) writes the same folder.
    set_tests_properties(docs_reference PROPERTIES LABELS unit TIMEOUT 300 RESOURCE_LOCK docs-output)
    # The package carries the reference: the installed index page and the page of a known class.
    set(installed_docs ${CMAKE_BINARY_DIR}/consumer-install/share/doc/tessera/html)
    add_test(NAME docs_installed
        COMMAND ${CMAKE_COMMAND} -E cat ${installed_docs}/index.html ${installed_docs}/classtessera_1_1gui_1_1Window.html)
    set_tests_properties(docs_installed PROPERTIES LABELS unit FIXTURES_REQUIRED consumer TIMEOUT 60)
endif()
