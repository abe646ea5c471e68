# tests of the platform files part
tessera_test(tessera-test-platform-files LABEL unit
    SOURCES FileTest.cpp DirectoryTest.cpp TimeTest.cpp LastErrorTest.cpp
    LIBS tessera_platform_files)
