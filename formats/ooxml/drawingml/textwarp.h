// The preset text warp of a text body (a:prstTxWarp in a:bodyPr): the preset
// text shape's number in the standard's list (textNoShape 0, textPlain 1 ...
// textCascadeDown 40) and its adjust values, which are kept and written back.
#pragma once

#include "formats/ooxml/base/elementreaders.h"

#include <memory>

struct TextWarp;

// The warp of the element; null without an element.
std::unique_ptr<TextWarp> ImportPresetTextWarp(const OOXMLElement* prstTxWarp);
// Writes the preset and an avLst with the warp's adjust values.
void ExportPresetTextWarp(const TextWarp& warp, OOXMLElement* prstTxWarp);
