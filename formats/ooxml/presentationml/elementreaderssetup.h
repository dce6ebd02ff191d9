// Gives the part classes the element readers that exist so far: themes and
// their schemes (the DrawingML theme reader, with the presentation's theme
// loader for the object defaults' text) and the custom show list. The
// application engine calls it at start-up; readers not built yet stay
// unregistered.
#pragma once

void RegisterPresentationElementReaders();
