# Threads, locks, events, waitable timers and thread message queues of the platform layer.
tessera_test(tessera-test-platform-threads LABEL unit
    SOURCES PlatformThreadTest.cpp CriticalSectionTest.cpp EventTest.cpp WaitableTimerTest.cpp MessageQueueTest.cpp
    LIBS tessera_platform_threads)
if(NOT WIN32) # the POSIX queue's window event source
    target_sources(tessera-test-platform-threads PRIVATE PosixWindowSourceTest.cpp)
endif()
