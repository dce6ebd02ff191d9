#include "text/edit/textprompt.h"

#include "text/edit/textchanger.h"
#include "text/model/textdocument.h"
#include "text/model/textobject.h"
#include "text/model/textstring.h"

namespace {

// The text is laid out anew once its characters changed behind the changers'
// own bookkeeping.
void MarkChanged(CZorTextObject& text)
{
    text.ClearParagraphSites();
    text.ClearCaches(0);
    text.SetLayoutDirty(1);
}

} // namespace

bool HoldsPromptText(const CZorTextObject& text, int body)
{
    const CZorTextDocument* document = text.GetDocument(body);
    return document && document->GetPlaceholderTextFlag() != 0;
}

bool DropPromptText(CZorTextObject& text, int body)
{
    CZorTextDocument* document = text.GetDocument(body);
    const CZorTextString* string = text.GetString(body);
    if (!document || !string || document->GetPlaceholderTextFlag() == 0) return false;
    document->SetPlaceholderTextFlag(0);
    if (string->Length() > 1) DeleteInBody(text, body, 0, string->Length() - 1, true, nullptr);
    MarkChanged(text);
    return true;
}

bool WritePromptText(CZorTextObject& text, const CQelStringW& prompt)
{
    CZorTextDocument* document = text.GetDocument(0);
    const CZorTextString* string = text.GetString(0);
    if (!document || !string || string->Length() < 1) return false;
    // The first character's format, taken before anything goes.
    const CZorTextChar first = string->At(0);
    const CZorTextFont font = first.GetRunFormat().GetFont();
    const CZorTextBrush brush = first.GetRunFormat().GetBrush();
    // Cleared first: the insertion below takes out only a prompt that is
    // already there, never the one it writes.
    document->SetPlaceholderTextFlag(0);
    if (string->Length() > 1) DeleteInBody(text, 0, 0, string->Length() - 1, true, nullptr);
    bool written = true;
    if (!prompt.IsEmpty()) {
        CZorTextInsertChanger insert(prompt);
        insert.SetFont(&font);
        insert.SetBrush(&brush);
        insert.SetDefaultMask(first.GetMask());
        insert.relayoutSuppressed = 1;
        const TextPosition start(0, 0);
        written = insert.ApplyToRange(&text, TextRange{start, start, 0}) != 0;
    }
    document->SetPlaceholderTextFlag(1);
    MarkChanged(text);
    return written;
}
