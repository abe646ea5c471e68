# One static library per framework module, so that a module builds and is tested on its own.
# tessera_module(<module> SOURCES ... [DEPENDS <module>...] [LIBS <target>...] [INTERNAL <header>...])
# INTERNAL headers serve the module's own sources and are not installed.
function(tessera_module name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS;LIBS;INTERNAL" ${ARGN})
    set(target tessera_${name})
    add_library(${target} STATIC ${ARG_SOURCES})
    # The platform layer's headers, which the public headers include as <platform/...>, are installed
    # apart, under include/tessera/internal: they are no interface of their own.
    target_include_directories(${target} PUBLIC
        $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/src>
        $<INSTALL_INTERFACE:include>
        $<INSTALL_INTERFACE:include/tessera/internal>)
    foreach(dep IN LISTS ARG_DEPENDS)
        target_link_libraries(${target} PUBLIC tessera_${dep})
    endforeach()
    if(ARG_LIBS)
        target_link_libraries(${target} PUBLIC ${ARG_LIBS})
    endif()
    set_property(GLOBAL APPEND PROPERTY TESSERA_MODULE_TARGETS ${target})
    set(excluded "")
    foreach(header IN LISTS ARG_INTERNAL)
        list(APPEND excluded PATTERN ${header} EXCLUDE)
    endforeach()
    install(DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/ DESTINATION include/tessera/${name}
        FILES_MATCHING PATTERN "*.h" ${excluded})
endfunction()

# tessera_test(<name> LABEL unit|gl|e2e|soak SOURCES ... LIBS ... [LOCKS <lock>...] [TIMEOUT s])
# One ctest entry per test binary; gl, e2e and soak tests need an X display. LOCKS names the resources the
# test holds while it runs (RESOURCE_LOCK): set them here, not with set_tests_properties afterwards, which
# would replace the screen's lock.
function(tessera_test name)
    cmake_parse_arguments(ARG "" "LABEL;TIMEOUT" "SOURCES;LIBS;LOCKS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 300)
    endif()
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES LABELS ${ARG_LABEL} TIMEOUT ${ARG_TIMEOUT}
        WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    # Tests that open windows share the one X screen: without a window manager new windows open on top of
    # each other and take the pointer from a test that drives input. They run one at a time (unit tests
    # still run beside them).
    set(locks ${ARG_LOCKS})
    if(ARG_LABEL MATCHES "gl|e2e|soak")
        list(APPEND locks x-screen)
    endif()
    if(locks)
        set_tests_properties(${name} PROPERTIES RESOURCE_LOCK "${locks}")
    endif()
    if(TESSERA_SANITIZE STREQUAL "address")
        set_tests_properties(${name} PROPERTIES ENVIRONMENT
            "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/sanitizers/lsan.supp:print_suppressions=0;UBSAN_OPTIONS=print_stacktrace=1")
    elseif(TESSERA_SANITIZE STREQUAL "thread")
        set_tests_properties(${name} PROPERTIES ENVIRONMENT
            "TSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/sanitizers/tsan.supp")
    endif()
endfunction()
