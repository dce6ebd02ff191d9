// How a text body keeps to its frame (body key 0x700A of the text model, and
// the kind of the document-side TextAutofit record: a:noAutofit, a:normAutofit,
// a:spAutoFit).
#pragma once

enum ZorAutofitKind : int
{
    ZorAutofitNone = 0,   // the text overflows as laid out
    ZorAutofitShrink = 1, // the text shrinks on overflow
    ZorAutofitShape = 2,  // the shape is resized to fit the text
};
