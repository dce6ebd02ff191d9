#pragma once
// The prompt an empty placeholder shows ("Click to add title") is written
// into its text, in the format of the text's first character, and the text's
// document carries the placeholder flag while it does. Real text never joins
// a prompt: whatever puts text in takes the prompt out first.
#include "foundation/string/qelstring.h"

class CZorTextObject;

// Replaces the whole text by the prompt in the format of its first character
// and sets the flag. False (the text unchanged) for a text without
// characters or an insertion the body cannot take.
bool WritePromptText(CZorTextObject& text, const CQelStringW& prompt);
// When the body's document carries the flag: its characters go (the final
// paragraph mark, with its format, stays) and the flag is cleared. True when
// a prompt was taken out.
bool DropPromptText(CZorTextObject& text, int body = 0);
// Whether the body's document carries the flag (the body shows a prompt
// rather than text), whoever hosts the text.
bool HoldsPromptText(const CZorTextObject& text, int body = 0);
