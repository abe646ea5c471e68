list(APPEND demo_sources)
