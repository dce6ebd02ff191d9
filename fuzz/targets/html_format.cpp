// Generic HTML through the HTML formatter: the tokenizer cuts it into tags,
// the walk builds text boxes, tables and pictures (local pictures only: no
// picture is ever fetched). Besides not failing, every shape made lies on a
// finite frame below the one before it, no text outgrows a text body, and
// every table stays within its grid caps.
#include "../deckrun.h"

#include "document/shapes/zorshape.h"
#include "formats/xhtml/htmlformatcontext.h"
#include "formats/xhtml/htmlformattext.h"
#include "formats/xhtml/htmlformattokenizer.h"
#include "formats/xhtml/htmlformatwalk.h"
#include "shape/form/form.h"
#include "shape/style/transformation.h"
#include "shape/table/table.h"
#include "text/edit/textchanger.h"
#include "text/model/textobject.h"
#include "text/model/textstring.h"

#include <cmath>
#include <string>

namespace HtmlFormatFuzz {

bool Finite(const Qel::Shape::OptRectF& frame)
{
    return std::isfinite(frame.x) && std::isfinite(frame.y) && std::isfinite(frame.width) &&
           std::isfinite(frame.height) && frame.width >= 0 && frame.height >= 0;
}

} // namespace HtmlFormatFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 64 * 1024) return 0;
    QelFuzz::StartDeckEngines();
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    // The tokenizer alone: every tag is trimmed and each call consumes input.
    {
        HtmlFormatReader reader(bytes);
        CXMLFormatter formatter(reader);
        std::string tag, text;
        size_t tags = 0;
        while (formatter.ReadTag(tag, &text, false)) {
            QEL_FUZZ_CHECK(tag.empty() || (tag.front() != ' ' && tag.back() != ' '));
            QEL_FUZZ_CHECK(++tags <= size);
        }
    }

    HtmlBuildContext context(nullptr);
    SetHtmlFormatDefaults(context);
    HtmlFormatReader reader(bytes);
    ParseHtml(reader, context);
    float bottom = 0;
    for (const Qel::Shape::Forms::FormPtr& form : context.forms) {
        const Qel::Shape::OptRectF& frame = form->GetTransform().frame;
        QEL_FUZZ_CHECK(HtmlFormatFuzz::Finite(frame));
        QEL_FUZZ_CHECK(frame.y >= bottom - 1.0f);
        bottom = frame.y + frame.height;
        if (CZorTextObject* text = GetTextObjectOfForm(form.Get()))
            QEL_FUZZ_CHECK(text->GetString()->Length() <= ZorMaxBodyLength);
        if (Qel::Shape::Table::Table* table = Qel::Shape::Table::TableFromForm(form.Get()))
            QEL_FUZZ_CHECK(table->GetRowCount() <= 1000 && table->GetColumnCount() <= 64);
    }
    return 0;
}
