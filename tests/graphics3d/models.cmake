# tests of the graphics3d models part
