list(APPEND system_sources)
