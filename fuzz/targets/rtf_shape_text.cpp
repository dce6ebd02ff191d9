// The RTF text of Office drawing shapes: arbitrary text normalised (the
// output may outgrow the input by any amount and holds no zero byte) and
// read into paragraphs and runs under a text box. Every paragraph of the
// text box holds only runs, and every run names a character format the
// document lists.
#include "../fuzzinput.h"

#include "formats/rtf/rtfnormalise.h"
#include "formats/rtf/rtfreader.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 128 * 1024) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string normalised = NormaliseRtf(text);
    QEL_FUZZ_CHECK(normalised.find('\0') == std::string::npos);

    HtmlContext document;
    CZorHtmlNode* root = document.Tree().SetRoot(CZorHtmlNode(kHtmlRoot)).Value();
    QEL_FUZZ_CHECK(root);
    CZorHtmlNode* box = document.Tree().AppendChild(*root, CZorHtmlNode(kHtmlTextContainer)).Value();
    QEL_FUZZ_CHECK(box);
    QEL_FUZZ_CHECK(ReadMsdoRtfText(text, document, *box) == 1);
    for (HtmlTreeNode* p = box->place->firstChild; p; p = p->next) {
        QEL_FUZZ_CHECK(p->value.elementId == kHtmlParagraph);
        for (HtmlTreeNode* s = p->firstChild; s; s = s->next) {
            QEL_FUZZ_CHECK(s->value.elementId == kHtmlRun);
            QEL_FUZZ_CHECK(document.FindEntry(HtmlTable::CharacterFormat,
                                              HtmlGetInt(s->value, HtmlRunKey::CharacterFormat, -1)));
        }
    }
    return 0;
}
