# Threads, mutexes, signals and the ticker, with real threads. The escape test runs a child program whose
# thread lets an exception escape.
add_executable(tessera-test-thread-escape-child ThreadEscapeChild.cpp)
target_link_libraries(tessera-test-thread-escape-child PRIVATE tessera_system)
tessera_test(tessera-test-system-runtime LABEL unit
    SOURCES ThreadTest.cpp MutexSignalTest.cpp TickerTest.cpp
    LIBS tessera_system)
# Under Wine the child is named from the test's folder, which is its own: a host path is no Windows path.
if(WIN32)
    target_compile_definitions(tessera-test-system-runtime PRIVATE
        TESSERA_THREAD_ESCAPE_CHILD="$<TARGET_FILE_NAME:tessera-test-thread-escape-child>")
else()
    target_compile_definitions(tessera-test-system-runtime PRIVATE
        TESSERA_THREAD_ESCAPE_CHILD="$<TARGET_FILE:tessera-test-thread-escape-child>")
endif()
add_dependencies(tessera-test-system-runtime tessera-test-thread-escape-child)
