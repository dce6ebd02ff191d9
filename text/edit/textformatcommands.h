// The text format commands: the format of a range, of the whole text or of
// the editor's selection read into a parameter set by its class id, and a
// set turned into the matching changer and applied to the selection or the
// whole text. A get leaves out every item on which the characters (or
// paragraphs, or bodies) of the range disagree.
//
// Class ids: 0x30C8 brush, 0x30CD font, 0x30CB paragraph, 0x30D5 body
// settings, 0x307A header and footer placeholder text (whole text only),
// 0x30DC a combined format (paragraph set 0x7000, font set 0x7001, brush set
// 0x7002).
#pragma once

#include "foundation/params/qelparameterset.h"

#include <memory>

// The header and footer settings a placeholder's text gives (class 0x307A):
// a date placeholder's shown flag and either its field (format index and
// language, FixedDate 0) or its fixed text (FixedDate 1); a slide number's
// shown flag; a header's and a footer's shown flag and text.
namespace ZorHeaderFooterKey {
constexpr DWORD DateShown = 0x7000;
constexpr DWORD FixedDate = 0x7001;
constexpr DWORD DateFormat = 0x7002;
constexpr DWORD DateLanguage = 0x7003;
constexpr DWORD DateText = 0x7005;
constexpr DWORD FooterShown = 0x7006;
constexpr DWORD FooterText = 0x7007;
constexpr DWORD SlideNumberShown = 0x7008;
constexpr DWORD HeaderShown = 0x7009;
constexpr DWORD HeaderText = 0x700A;
} // namespace ZorHeaderFooterKey

class CZorTextChanger;
class CZorTextEditor;
class CZorTextObject;
struct TextRange;

// By the holder's class id (a holder without a set gets a font set). 1 for
// a class not handled here.
int GetRangeFormat(CZorTextObject& text, const TextRange& range, CQelParameterSet& holder);
// All characters of body 0, or the first only. 0 for a class not handled.
int GetWholeFormat(CZorTextObject& text, CQelParameterSet& holder, bool firstOnly);
// Applies the set to the whole text; 0 for a class not handled or when
// nothing was applied.
int SetWholeFormat(CZorTextObject& text, const CQelParameterSet& set);

// The body settings of a 0x30D5 set as a document changer; null when the set
// holds none of its items.
[[nodiscard]] std::unique_ptr<CZorTextChanger> CreateBodyChangerFromSet(CZorTextObject* text,
                                                                        const CQelParameterSet& set);

// Applies the set to the editor's selection. With wholeWord and no
// selection, a caret inside a word formats the whole word (not for the
// size, spacing and level steps); the caret stays where it was. A combined
// set without a selection formats the caret's paragraph (first) or word.
// 1 when a changer ran.
int SetSelectionFormat(CZorTextEditor& editor, const CQelParameterSet& set, bool wholeWord);
// The format at the editor's selection, for the user interface: the range
// getter over a real selection, else the editor's cached set of the class,
// else the format at the caret (then cached). 0 without a set or text.
int GetSelectionFormat(CZorTextEditor& editor, CQelParameterSet& holder);

// The combined format (class 0x30DC) of the editor's selection or caret:
// type 0 brush and font, 1 paragraph, 2 all three; with caretBody only the
// part of the range in the caret's body counts.
int GetCombinedSelectionFormat(CZorTextEditor& editor, int type, bool caretBody, CQelParameterSet& out);
// The same over the whole text (or its first character).
int GetCombinedWholeFormat(CZorTextObject& text, int type, bool firstOnly, CQelParameterSet& out);

// The formatting services of text objects (their Save, Load and range
// collection by class id) run through these commands once registered.
void RegisterTextFormatServices();
void UnregisterTextFormatServices();
