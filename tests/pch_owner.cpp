// Compiles the precompiled header the test binaries share; it has no code of its own.
