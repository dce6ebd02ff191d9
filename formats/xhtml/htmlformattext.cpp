#include "formats/xhtml/htmlformattext.h"

#include "document/shapes/zorshape.h"
#include "foundation/params/qelparameterset.h"
#include "platform/base/convert.h"
#include "shape/form/form.h"
#include "shape/form/shape.h"
#include "shape/form/shapeengine.h"
#include "shape/style/brush.h"
#include "shape/style/color.h"
#include "shape/style/pen.h"
#include "shape/style/transformation.h"
#include "text/edit/textchanger.h"
#include "text/fonts/facenametable.h"
#include "text/fonts/fontmanager.h"
#include "text/fonts/textfont.h"
#include "text/model/autofitkind.h"
#include "text/model/textbrush.h"
#include "text/model/textdocument.h"
#include "text/model/textobject.h"
#include "text/model/textparagraph.h"
#include "text/model/textstring.h"

#include <algorithm>

using Qel::Memory::SharePtr;
using Qel::Memory::UniquePtr;

namespace {

// The faces a run names when its style gives none.
constexpr char16_t kDefaultEastAsianFace[] = u"\uAD74\uB9BC";
constexpr char16_t kDefaultLatinFace[] = u"Arial";
// Font sizes a run may take, in points.
constexpr float kMinFontPoints = 1.0f;
constexpr float kMaxFontPoints = 4000.0f;
// The text preset of a text box: a rectangle.
constexpr int kRectanglePreset = 200;

CQelStringW WideText(const std::string& text)
{
    const std::u16string wide = QelUtf8ToUtf16(text);
    return CQelStringW(reinterpret_cast<const WCHAR*>(wide.data()), int(wide.size()));
}

CZorTextBrush StyleBrush(const CTextStyleObj& style)
{
    const uint32_t c = style.color;
    return CZorTextBrush(
        Qel::Shape::Color(BYTE(c & 0xFF), BYTE((c >> 8) & 0xFF), BYTE((c >> 16) & 0xFF), 1.0f));
}

CZorTextFont StyleFont(const CTextStyleObj& style, CZorTextObject& text)
{
    FaceMap faces{{0, CQelStringW(kDefaultEastAsianFace)}, {1, CQelStringW(kDefaultLatinFace)}};
    if (!style.asciiFont.empty())
        faces[1] = WideText(style.asciiFont);
    else if (!style.family.empty())
        faces[1] = WideText(style.family);
    if (!style.eastAsianFont.empty())
        faces[0] = WideText(style.eastAsianFont);
    else if (!style.family.empty())
        faces[0] = WideText(style.family);

    CZorTextFont font;
    if (style.bold) font.SetBold(true);
    if (style.italic) font.SetItalic(true);
    if (style.underline) font.SetInt(ZorFontKey::Underline, 1, PARAM_LONG);
    font.UpdateRegularFlag();
    if (FaceNameTable* table = text.GetFaceNameTable())
        font.SetFaceIndex(table->AddEntry(faces, text.GetFontReference()));
    // Tenths of a point, divided exactly.
    font.SetSize(std::clamp(float(style.size) / 10.0f, kMinFontPoints, kMaxFontPoints));
    // The run's own size, kept when the deck is saved.
    font.SetInt(ZorFontKey::SizeExplicit, 1, PARAM_LONG);
    return font;
}

// The index of the last paragraph and the offset of its mark.
int LastMark(CZorTextObject& text, int& paragraph)
{
    paragraph = text.GetDocument()->ParagraphCount() - 1;
    return text.GetString()->Length() - 1;
}

// A paragraph break at the end of the text.
void AppendParagraph(CZorTextObject& text)
{
    int last = 0;
    const int mark = LastMark(text, last);
    text.GetDocument()->SplitParagraph(last, mark, text.GetDocumentSite(), false);
}

// The run's lines at the end of the text, each line feed a paragraph break;
// the last mark takes the run's format so an empty paragraph keeps it.
void InsertRun(const CZorTextFont& font, const CZorTextBrush& brush, const std::u16string& run,
               CZorTextObject& text, bool newParagraph)
{
    if (newParagraph) AppendParagraph(text);
    size_t from = 0;
    for (;;) {
        const size_t end = std::min(run.find(u'\n', from), run.size());
        const int count = int(end - from);
        if (count > 0) {
            int last = 0;
            const int mark = LastMark(text, last);
            text.GetString()->InsertText(mark, reinterpret_cast<const WCHAR*>(run.data() + from), count, font,
                                         brush, 0xFFFF);
            text.GetDocument()->AdjustLength(last, count);
        }
        if (end >= run.size()) break;
        AppendParagraph(text);
        from = end + 1;
    }
    int last = 0;
    text.GetString()->At(LastMark(text, last)).SetRunFormat(font, brush);
    text.SetLayoutDirty(1);
}

// Characters the open text can still take.
int Room(const HtmlBuildContext& context)
{
    return ZorMaxBodyLength - context.textObject->GetString()->Length() - 1;
}

} // namespace

void EnsureTextObject(HtmlBuildContext& context)
{
    if (context.textObject) return;
    CZorTextFontManager* fonts = TextFontManagerObject();
    context.textObject = CZorTextObject::Create(fonts ? &fonts->GetFaceNameTable() : nullptr, nullptr,
                                                nullptr, context.pageType, FaceTableKey());
    context.paragraph = context.textObject ? context.textObject->GetDocument()->ParagraphAt(0) : nullptr;
    context.newParagraph = 0;
}

void AddText(HtmlBuildContext& context, std::u16string text)
{
    EnsureTextObject(context);
    if (!context.textObject) return;
    // Control characters (from character references) other than tabs and
    // line feeds are left out.
    std::erase_if(text, [](char16_t c) { return c < 0x20 && c != u'\t' && c != u'\n'; });
    if (context.indent) text.insert(text.begin(), u'\t');
    const bool lineFeed = !text.empty() && text.back() == u'\n';
    if (lineFeed) text.pop_back();

    const CZorTextBrush brush = StyleBrush(context.style);
    // A text holds at most ZorMaxBodyLength characters: outside a table a
    // full text is closed and the run goes on in the next text box; in a cell
    // what does not fit is left out.
    size_t from = 0;
    bool newParagraph = context.newParagraph != 0;
    while (context.textObject) {
        const int room = Room(context) - (newParagraph ? 1 : 0);
        if (room <= 0) {
            if (context.inTable) break;
            EndBlock(context);
            EnsureTextObject(context);
            newParagraph = false;
            continue;
        }
        const CZorTextFont font = StyleFont(context.style, *context.textObject);
        const size_t take = std::min(text.size() - from, size_t(room));
        InsertRun(font, brush, text.substr(from, take), *context.textObject, newParagraph);
        from += take;
        if (from >= text.size() || context.inTable) break;
        EndBlock(context);
        EnsureTextObject(context);
        newParagraph = false;
    }
    if (context.textObject) {
        CZorTextDocument* document = context.textObject->GetDocument();
        context.paragraph = document->ParagraphAt(document->ParagraphCount() - 1);
    }
    context.newParagraph = lineFeed ? 1 : 0;
    context.indent = 0;
}

void EndBlock(HtmlBuildContext& context)
{
    std::unique_ptr<CZorTextObject> text = std::move(context.textObject);
    context.paragraph = nullptr;
    if (!text) return;
    const CZorTextParagraph* first = text->GetDocument()->ParagraphAt(0);
    if (!first || first->GetLength() == 0) return;
    // The text is complete: its characters, grown run by run, keep no room
    // to spare (a long paste makes many full text boxes).
    text->GetString()->ShrinkToFit();
    CTableCellObj::Frame frame;
    frame.valid = true;
    frame.x = 0;
    frame.y = context.position;
    if (context.inTable)
        AddTableCell(context, std::move(text), frame);
    else
        MakeTextBox(context, std::move(text), frame);
}

void MakeTextBox(HtmlBuildContext& context, std::unique_ptr<CZorTextObject> text,
                 const CTableCellObj::Frame& frame)
{
    Qel::Shape::ShapeEngine* engine = Qel::Shape::ShapeEngine::Instance();
    std::unique_ptr<Qel::Shape::Form> made;
    if (engine->catalog) made = engine->catalog->CreateForm(kRectanglePreset, nullptr);
    if (!made) made = std::make_unique<Qel::Shape::Shape>(Qel::Shape::OptRectF{1, 0, 0, 0, 0}, 0.0f);
    if (auto* shape = dynamic_cast<Qel::Shape::Shape*>(made.get())) {
        const UniquePtr<Qel::Shape::Brush> empty =
            UniquePtr<Qel::Shape::Brush>::Adopt(Qel::Shape::EmptyBrush::Create());
        std::unique_ptr<Qel::Shape::Pen> line = Qel::Shape::Pen::CreateDefault();
        if (line) line->SetBrush(empty);
        shape->SetFill(empty);
        shape->SetLine(UniquePtr<Qel::Shape::Pen>::Adopt(std::move(line)));
        shape->SetStyle({});
        shape->GetRecord().textBox = true;
    }
    std::unique_ptr<CZorShape> box = NewZorShape(SharePtr<Qel::Shape::Form>::Adopt(std::move(made)));
    Qel::Shape::Transformation placement = box->GetTransform();
    placement.frame = Qel::Shape::OptRectF{1, frame.x, frame.y, 0, 0};
    placement.rotation = {};
    box->SetTransform(placement);
    if (text) {
        CZorTextObject* held = text.get();
        CZorTextDocument* document = held->GetDocument();
        // Laid out without word wrap, the box takes the size of its longest
        // line; then the text wraps inside it as usual.
        ParamSetInt(document->BaseSet(), ZorBodyKey::WordWrap, 0, PARAM_LONG);
        ParamSetInt(document->BaseSet(), ZorBodyKey::AutofitKind, ZorAutofitShape, PARAM_ULONG);
        held->SetHost(box.get());
        box->SetContents(std::move(text));
        held->SetLayoutDirty(1);
        held->GetTextBounds();
        held->Relayout(0);
        ParamSetInt(document->BaseSet(), ZorBodyKey::WordWrap, 1, PARAM_LONG);
        placement = box->GetTransform();
        // The layout only sized the box: with word wrap back on it is out of
        // date, and the text is laid out again when it is drawn. Let go of
        // it now, so that a long paste does not keep a layout per character
        // of every box it makes until then.
        held->ReleaseLayout();
    }
    placement.frame.x = frame.x;
    placement.frame.y = frame.y;
    box->SetTransform(placement);
    AddShape(context, SharePtr<Qel::Shape::Form>::Adopt(std::move(box)));
}

void AddShape(HtmlBuildContext& context, const SharePtr<Qel::Shape::Form>& form)
{
    if (form.IsEmpty()) return;
    const Qel::Shape::Transformation& placement = form->GetTransform();
    context.forms.Append(Qel::Shape::IdPolicy::AssignTree, form);
    context.position = placement.frame.y + placement.frame.height;
}
