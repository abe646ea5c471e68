# tests of the system time part
tessera_test(tessera-test-system-time LABEL unit
    SOURCES TimestampTest.cpp TimerTest.cpp SystemTest.cpp
    LIBS tessera_system)
