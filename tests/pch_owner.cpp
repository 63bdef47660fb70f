// Compiles a precompiled header that a group of targets shares; it has no code of its own.
