# tests of the platform files part
