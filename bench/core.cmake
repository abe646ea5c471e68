# sources of tessera-bench-core are added when they land
