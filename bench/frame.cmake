# frame benchmark
