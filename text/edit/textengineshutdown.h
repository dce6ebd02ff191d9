// The end of the text engine: its process-wide objects of every layer (the
// fonts', the painter's bullets, the formatter's, the drawer's) released in
// one order. It lives at the top layer of text/ because it names them all.
#pragma once

// Releases the text engine's process-wide objects in their shut-down order
// (private-font manager, bullet manager, drawer, font manager, formatter,
// the interned formats, the date-time formatter, the old-Hangul checker).
// Every text must be gone.
void ShutDownTextEngine();
