// Gives the part classes the element readers that exist so far: themes and
// their schemes (the DrawingML theme reader, with the presentation's theme
// loader for the object defaults' text) and the custom show list, and the
// program's media services (sounds and media through the binary cache). The
// application engine calls it at start-up; readers not built yet stay
// unregistered.
#pragma once

void RegisterPresentationElementReaders();

// The element writers that exist so far: themes (the DrawingML theme saver;
// the object defaults' text parts are written empty) and the schemes of
// theme overrides.
void RegisterPresentationElementWriters();
