set(engine_CORE)
