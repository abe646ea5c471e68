# tests of the demo app part
