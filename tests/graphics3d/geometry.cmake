# tests of the graphics3d geometry part
