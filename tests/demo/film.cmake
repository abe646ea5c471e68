# tests of the demo film part
