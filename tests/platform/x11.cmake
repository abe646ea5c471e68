# tests of the platform x11 part
