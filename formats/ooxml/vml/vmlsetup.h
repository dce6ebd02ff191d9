// Registration of the legacy drawing reader and writer with the part element
// registries (called by the presentation's registration).
#pragma once

struct PartElementReaders;
struct PartElementWriters;

// The reader of a slide part's legacy drawing root (ink, shape layout).
void RegisterVmlReaders(PartElementReaders& readers);
// The writer of a slide's ink into its part's legacy drawing.
void RegisterVmlWriters(PartElementWriters& writers);
