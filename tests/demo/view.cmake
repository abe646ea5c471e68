# tests of the demo view part
