# tests of the system runtime part
