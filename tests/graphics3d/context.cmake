# tests of the graphics3d context part
