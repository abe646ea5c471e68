# tests of the system time part
