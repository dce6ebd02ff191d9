// Test helper: a string and a document over it built from a short text.
#pragma once

#include "text/model/textdocument.h"
#include "text/model/textparagraph.h"
#include "text/model/textstring.h"

#include <string>

// A string and a document over it holding the paragraphs of the text, '|'
// separating paragraphs.
struct Body
{
    CZorTextString string;
    CZorTextDocument document{&string};

    explicit Body(const std::u16string& text = u"")
    {
        const CZorTextFont font;
        const CZorTextBrush brush;
        int paragraph = 0;
        for (char16_t c : text) {
            const int at = string.Length() - 1;
            if (c == u'|') {
                document.SplitParagraph(paragraph, at, nullptr, false);
                ++paragraph;
            } else {
                string.InsertText(at, &c, 1, font, brush, 0);
                document.AdjustLength(paragraph, 1);
            }
        }
    }

    std::u16string Raw() const
    {
        std::u16string out;
        for (auto it = string.Begin(); it != string.End(); ++it)
            out += it->GetCode();
        return out;
    }

    // "start+length" of each paragraph.
    std::string Layout() const
    {
        std::string out;
        for (int i = 0; i < document.ParagraphCount(); ++i) {
            if (i) out += ' ';
            out += std::to_string(document.ParagraphAt(i)->GetStart()) + "+" +
                   std::to_string(document.ParagraphAt(i)->GetLength());
        }
        return out;
    }
};
