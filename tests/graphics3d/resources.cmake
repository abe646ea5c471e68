# tests of the graphics3d resources part
