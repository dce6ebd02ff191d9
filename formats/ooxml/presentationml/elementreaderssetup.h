// Gives the part classes every element reader: the presentation and its
// background, the slide roots, comments, document, presentation and view
// properties, timing, text list styles, themes and their schemes (the
// DrawingML theme reader, with the presentation's theme loader for the
// object defaults' text), the custom show list and the VML drawings, and
// the program's media services (sounds and media through the binary
// cache). The one start-up (app/startup/engines.cpp) calls it.
#pragma once

void RegisterPresentationElementReaders();

// The element writers of the same parts: the presentation, the slide roots,
// comments, properties, timing, themes (the DrawingML theme saver) and the
// schemes of theme overrides.
void RegisterPresentationElementWriters();
