# The relaxation next to two reference steps of its own arithmetic, the wire's warm-up and the film's
# per-frame update. The benchmark's own references vectorise only without errno from sqrt.
add_executable(tessera-bench-physics PhysicsBench.cpp)
target_link_libraries(tessera-bench-physics PRIVATE tessera_demo benchmark::benchmark)
target_compile_options(tessera-bench-physics PRIVATE -fno-math-errno -fno-trapping-math)
