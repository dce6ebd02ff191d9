// The kind of text a text object lays out (CZorTextObject::GetLayoutKind).
#pragma once

enum ZorLayoutKind : int
{
    ZorLayoutTextBody = 0, // the text body of a shape
    ZorLayoutOutline = 1,  // an outline text, one body per entry (IsOutlineText)
};
