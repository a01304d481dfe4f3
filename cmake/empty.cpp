// Placeholder translation unit for a library folder without code yet.
