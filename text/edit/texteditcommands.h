// Text commands that change the content of an edited text: typing at the
// caret, deleting by words, replacing the whole text or a found match,
// selecting a word or a paragraph, and hyperlinks over the selection or the
// whole text. The editing facade finds the active editor and records undo
// around each command; nothing here records undo.
#pragma once

#include "foundation/params/qelparameterset.h"
#include "foundation/string/qelstring.h"

class CZorTextEditor;
class CZorTextObject;
struct TextPosition;

// Deletes the text selection (the caret goes to its start), inserts the text
// at the caret and puts the caret behind it. An empty text only deletes. 1
// when the editor has a text.
int InsertTextAtCaret(CZorTextEditor& editor, const CQelStringW& text);
// Deletes one word after (forward) or before the caret; a text selection is
// dropped first and the caret put at its start.
int DeleteWord(CZorTextEditor& editor, bool forward);
// Everything is deleted and the string inserted in the first character's
// font and brush.
int SetWholeText(CZorTextObject& text, const CQelStringW& string);
int ClearText(CZorTextObject& text);
// An empty text takes the saved string back in its first character's
// format.
int RestoreText(CZorTextObject& text, const CQelStringW& saved);

// Removes one kind of the editor's selection, every kind for 0.
void DropSelection(CZorTextEditor& editor, int kind);
// Cancels the composition, drops the selection and places the caret.
void RestoreCaret(CZorTextEditor& editor, TextPosition position);
// The caret's paragraph becomes the text selection.
int SelectParagraph(CZorTextEditor& editor);
// The word around the caret (between spaces or paragraph marks) becomes the
// text selection; with backIfEmpty an empty word at the end of the text
// gives the word before it.
int SelectWord(CZorTextEditor& editor, bool backIfEmpty);
// The editor's zoom in percent (its text's draw attribute).
int EditorZoom(const CZorTextEditor& editor);
bool EditorHasVisibleWindow(const CZorTextEditor& editor);
void RedrawEditorWindow(CZorTextEditor& editor, bool erase);

// Replaces the find match (kind 2 of the selection) keeping its first
// character's format; the caret goes behind the replacement. 1 when done.
int ReplaceFoundOnce(CZorTextEditor& editor, const CQelStringW& replacement);

// The editor's items in a hyperlink's record set: the text the link shows
// and whether there is one. They take the keys of the record's own tooltip
// and plain text (ZorTextLinkRecordKey), which the editor's get overwrites.
namespace ZorLinkDisplayKey {
constexpr DWORD Text = 0x7001;
constexpr DWORD HasText = 0x7002;
} // namespace ZorLinkDisplayKey

// Hyperlinks (range data of type 3). The output set of a get takes the
// hyperlink's element set; its record set (key 0x7007, class 0x3081) gets
// the display text and whether there is one (ZorLinkDisplayKey).
int GetHyperlinkAtCaret(CZorTextEditor& editor, CQelParameterSet& out);
// The selection, or the hyperlink under the caret, or the caret's paragraph
// becomes a hyperlink with the record set; a display text (when HasText is
// set) that differs from the selected text replaces it.
int SetHyperlink(CZorTextEditor& editor, const CQelParameterSet& record);
int SetHyperlinkOnWholeText(CZorTextObject& text, const CQelParameterSet& record);
// The hyperlinks over the selection, or the one under the caret.
int RemoveHyperlinks(CZorTextEditor& editor);
int RemoveHyperlinksFromWholeText(CZorTextObject& text);
// The first hyperlink of the text saves itself into the set; 1 as well
// when the text has none.
int GetWholeTextHyperlink(const CZorTextObject& text, CQelParameterSet& out);
