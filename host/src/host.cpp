// Filled in by the Java registry.
