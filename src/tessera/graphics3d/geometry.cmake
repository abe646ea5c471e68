list(APPEND graphics3d_sources)
