# tests of the platform threads part
