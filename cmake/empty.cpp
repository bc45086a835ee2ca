// Placeholder for an area whose sources are not written yet.
