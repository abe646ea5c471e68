// Keeps a back end that has no sources yet buildable.
