// Registration of the legacy drawing readers and writers with the part element
// registries (called by the presentation's registration).
#pragma once

struct PartElementReaders;
struct PartElementWriters;

// The reader of a slide part's legacy drawing root (ink, shape layout) and
// of the legacy twin of an OLE object (its pictures).
void RegisterVmlReaders(PartElementReaders& readers);
// The writers of a slide's ink and of an OLE object's legacy twin into its
// part's legacy drawing.
void RegisterVmlWriters(PartElementWriters& writers);
