// Pasting HTML into a slide, round trip: shapes, text with its formats, a
// table with merged cells and pictures of a sample slide are copied as HTML
// (the copy's own export) and pasted through the "HTML Format" item into
// another slide, where they come back with the same kinds, boxes, fills,
// text and formats, as one undo step.
#include "document/pages/baseslide.h"
#include "document/pages/document.h"
#include "document/pages/presentation.h"
#include "document/pages/slidepage.h"
#include "document/shapes/izorshape.h"
#include "document/shapes/shapefactory.h"
#include "editing/clipboard/clipboardpaste.h"
#include "editing/undo/undomanager.h"
#include "formats/filter/xhtmlfilteritem.h"
#include "formats/xhtml/vmlshapetypes.h"
#include "formats/xhtml/xhtmlexport.h"
#include "formats/xhtml/xhtmlimport.h"
#include "foundation/ui/messagebox.h"
#include "ooxml/filesource.h"
#include "platform/base/convert.h"
#include "platform/gdiplus/image.h"
#include "shape/core/flag.h"
#include "shape/core/units.h"
#include "shape/form/contents.h"
#include "shape/form/forms.h"
#include "shape/form/holders.h"
#include "shape/form/picture.h"
#include "shape/form/shape.h"
#include "shape/form/worldtransform.h"
#include "shape/render/guide.h"
#include "shape/render/pathmodel.h"
#include "shape/render/shapegeometry.h"
#include "shape/style/brush.h"
#include "shape/style/effect.h"
#include "shape/style/effectlist.h"
#include "shape/style/imagebrush.h"
#include "shape/style/shapesurface.h"
#include "shape/style/solidbrush.h"
#include "shape/style/theme.h"
#include "shape/table/table.h"
#include "tests/editing/editingview.h"
#include "tests/formats/testengine.h"
#include "text/fonts/textfont.h"
#include "text/model/textdocument.h"
#include "text/model/texteffective.h"
#include "text/model/textformats.h"
#include "text/model/textobject.h"
#include "text/model/textparadata.h"
#include "text/model/textparagraph.h"
#include "text/model/textstring.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cwctype>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iostream>
#include <map>
#include <sstream>
#include <unistd.h>
#include <vector>

namespace HtmlPasteTest {

using EditingTest::EditingView;
using EditingTest::MarkerPtr;
using Qel::Memory::SharePtr;
using Qel::Shape::Form;

constexpr int kCopiedShapes = 4;
constexpr float kPoint = 12700.0f;

// The slide view with its shape editor (the editor's selection is the
// view's).
class PasteView final : public EditingView, public IZorShapeEditorInterface
{
public:
    IZorShapeEditorInterface* GetEditorInterface() override { return this; }
    IZorShapeScan* GetSelection() override { return this; }
    void GetBounds(ZorEditorBounds&) override {}
    void GetProperties(SharePtr<Qel::Property::PropertyBag>& out) override
    {
        out = Qel::Property::PropertyBag::CreateShared(false);
    }
    void* GetObject() override { return nullptr; }
    void* SelectForm(int index, void* form, int flag) override
    {
        if (flag) selection.Clear(false, false);
        selection.Add(*static_cast<SharePtr<Form>*>(form), index, false, true);
        return nullptr;
    }
    void TakeOrderChange(const Qel::Shape::Api::OrderResult&) override {}
};

const CZorTextObject* TextOf(Form* form)
{
    auto* site = dynamic_cast<Qel::Shape::ContentsSite*>(form);
    if (!site) return nullptr;
    SharePtr<Qel::Shape::Contents> contents;
    site->GetContents(contents);
    return dynamic_cast<const CZorTextObject*>(contents.Get());
}

// The text's characters, paragraph marks as line feeds, the last ones
// dropped, and where each stands in the text. Tabs are left out: the HTML
// copy writes them as white space, which HTML does not keep.
std::u16string Characters(const CZorTextObject* text, std::vector<int>* places = nullptr)
{
    std::u16string out;
    const CZorTextString* string = text ? text->GetString() : nullptr;
    for (int i = 0; string && i < string->Length(); ++i) {
        const WCHAR code = string->At(i).GetCode();
        if (code == u'\t') continue;
        out += code == ZorParagraphMark || code == u'\r' || code == 0x2029 || code == u'\n' ? u'\n' : code;
        if (places) places->push_back(i);
    }
    while (!out.empty() && out.back() == u'\n') {
        out.pop_back();
        if (places) places->pop_back();
    }
    return out;
}

// What a character's format says: bold, italic, underline and whole points.
struct Look
{
    bool bold, italic, underline;
    int size;
    bool operator==(const Look&) const = default;
};
Look LookAt(const CZorTextObject* text, int index)
{
    const CZorTextFont& font = text->GetString()->At(index).GetRunFormat().GetFont();
    return {font.IsBold(), font.IsItalic(), font.IsUnderline(), int(font.GetSize())};
}

// What a character shows: its own settings over those its text inherits
// from its level styles (a placeholder's from its layout and master).
Look ShownLook(const CZorTextObject* text, int index)
{
    auto* object = const_cast<CZorTextObject*>(text);
    const CZorTextDocument* document = object->GetDocument();
    int level = 0;
    for (int p = 0; p < document->ParagraphCount(); ++p) {
        const CZorTextParagraph* paragraph = document->ParagraphAt(p);
        if (index >= int(paragraph->GetStart()) &&
            index < int(paragraph->GetStart() + paragraph->GetLength()))
            level = paragraph->GetLevel();
    }
    TextStyleContext styles(object);
    EnsureTextLevelStyle(styles, level, 0);
    CZorTextFont font;
    if (!ResolveRunFont(styles, 0, level, object->GetString()->Begin() + index, font))
        return LookAt(text, index);
    return {font.IsBold(), font.IsItalic(), font.IsUnderline(), int(font.GetSize())};
}

class HtmlPaste : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InstallZorClipboardPasteSite();
        marker->SetSite(&view);
        folder = std::filesystem::temp_directory_path() /
                 ("htmlpaste-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder);
    }
    bool Open(const std::string& sample)
    {
        if (!EditingTest::OpenDeck(*marker, std::string(QEL_TEST_DATA_DIR) + "/../../samples/" + sample,
                                   format))
            return false;
        document->GetPresentation()->LoadPendingSlides();
        return true;
    }
    void TearDown() override
    {
        marker->GetUndoManager()->Clear(-1);
        marker->SetSite(nullptr);
        std::filesystem::remove_all(folder);
    }
    CZorSlidePage* Slide(int index)
    {
        CZorSlidePage* page = document->GetPresentation()->GetSlides().GetAt(UINT(index)).Get();
        page->EnsureLoaded();
        return page;
    }
    void ShowSlide(int index)
    {
        marker->GetPages(kZorPagesSlides)->Select(index, TRUE);
        view.selection.Clear(true, false);
    }
    // The slide's shapes copied as "HTML Format", written to a file.
    std::u16string CopyAsHtml(CZorSlidePage* page)
    {
        // Each copy has a picture folder of its own, as each rendering does.
        const std::filesystem::path pictures = folder / ("pictures" + std::to_string(++files));
        std::filesystem::create_directories(pictures);
        CXHTMLExport exporter(page, kCopiedShapes, pictures.string());
        std::string html;
        EXPECT_EQ(exporter.ExportToString(html), 1);
        const std::filesystem::path path = folder / ("clip" + std::to_string(files) + ".html");
        std::ofstream(path, std::ios::binary) << html;
        const std::string name = path.string();
        return std::u16string(name.begin(), name.end());
    }
    int Paste(const std::u16string& path)
    {
        CZorFilterItemXHTML& item = static_cast<CZorFilterItemXHTML&>(*CreateXhtmlFilterItem());
        item.Init();
        WCHAR options[260] = u"clipboard:1";
        CZorFileSource source(path.c_str());
        return item.ImportEx(marker.get(), source, options, 260);
    }
    // The pasted shapes: the forms of the slide behind its first `before`.
    std::vector<Form*> Added(CZorSlidePage* page, size_t before)
    {
        std::vector<Form*> out;
        const Qel::Shape::Forms& forms = page->GetContent().GetForms();
        for (int i = int(before); i < int(forms.GetCount()); ++i)
            out.push_back(forms.GetAt(i).Get());
        return out;
    }
    // A fill's colour as 0x00BBGGRR through the page's colours; -1 for a
    // fill that is not a solid colour.
    long FillColour(Form* form, CZorBaseSlide* page)
    {
        Qel::Shape::Shape* shape = AsLibraryShape(form);
        if (!shape) return -2;
        Qel::Memory::UniquePtr<Qel::Shape::Brush> brush;
        shape->GetEffectiveFill(brush, page->GetTheme().Get());
        return BrushColour(brush.Get(), page);
    }
    long BrushColour(const Qel::Shape::Brush* brush, CZorBaseSlide* page)
    {
        const Qel::Shape::Theme* theme = page->GetTheme().Get();
        const auto* solid = dynamic_cast<const Qel::Shape::SolidBrush*>(brush);
        // No fill and an empty fill look the same.
        if (!solid) return brush && brush->GetType() != Qel::Shape::Brush::kEmpty ? -10 : -1;
        Qel::Shape::SchemeColorContext colors(theme ? theme->GetColorScheme(true) : nullptr,
                                              page->GetColorMap());
        const auto resolved = solid->GetColor().Resolve(&colors, Qel::Shape::kColorOutputAsIs);
        return long(resolved.value[0] | resolved.value[1] << 8 | resolved.value[2] << 16);
    }
    // A picture that is not plain travels as a drawing of itself over its
    // drawn bounds.
    void ExpectSameBox(Form* copied, Form* pasted, CZorBaseSlide* page)
    {
        auto a = Qel::Shape::GetWorldTransform(*copied).frame;
        if (ClassifyShape(copied) == kShapeKindPicture && !IsPlainPicture(AsLibraryShape(copied)))
            copied->GetDrawnBounds(a, page->GetTheme().Get(), Qel::Type::Flag(0x200, 0));
        const auto b = Qel::Shape::GetWorldTransform(*pasted).frame;
        EXPECT_NEAR(std::min(a.x, a.x + a.width), b.x, kPoint);
        EXPECT_NEAR(std::min(a.y, a.y + a.height), b.y, kPoint);
        EXPECT_NEAR(std::fabs(a.width), b.width, kPoint);
        EXPECT_NEAR(std::fabs(a.height), b.height, kPoint);
    }

    // The shapes of each slide pasted onto the first slide and compared;
    // the number of characters whose look was compared.
    int PasteAndCompare(std::initializer_list<int> slides)
    {
        int compared = 0;
        for (const int from : slides) {
            SCOPED_TRACE(from);
            CZorSlidePage* source = Slide(from);
            const std::u16string html = CopyAsHtml(source);
            ShowSlide(0);
            CZorSlidePage* target = Slide(0);
            const size_t before = size_t(target->GetContent().GetForms().GetCount());
            CZorUndoManager* history = marker->GetUndoManager();
            const int steps = history->CountUndoGroups();

            EXPECT_EQ(Paste(html), 1);
            const std::vector<Form*> pasted = Added(target, before);
            const Qel::Shape::Forms& copied = source->GetContent().GetForms();
            EXPECT_EQ(pasted.size(), size_t(copied.GetCount()));
            if (pasted.size() != size_t(copied.GetCount())) continue;
            for (size_t i = 0; i < pasted.size(); ++i) {
                Form* original = copied.GetAt(int(i)).Get();
                SCOPED_TRACE(i);
                // Placeholders arrive as ordinary shapes.
                const int kind = ClassifyShape(original);
                EXPECT_EQ(ClassifyShape(pasted[i]), kind == kShapeKindPlaceholder ? kShapeKindShape : kind);
                ExpectSameBox(original, pasted[i], source);
                // Shapes keep their geometry (a rounded rectangle its corners).
                Qel::Shape::Shape* wasShape = AsLibraryShape(original);
                Qel::Shape::Shape* isShape = AsLibraryShape(pasted[i]);
                if (kind == kShapeKindShape && wasShape && isShape &&
                    wasShape->GetEffectiveGeometry().presetType) {
                    EXPECT_EQ(isShape->GetEffectiveGeometry().presetType,
                              wasShape->GetEffectiveGeometry().presetType);
                }
                EXPECT_EQ(FillColour(pasted[i], target), FillColour(original, source));
                const CZorTextObject* was = TextOf(original);
                const CZorTextObject* is = TextOf(pasted[i]);
                std::vector<int> from, to;
                const std::u16string characters = Characters(was, &from);
                EXPECT_EQ(Characters(is, &to), characters);
                if (!is || Characters(is) != characters) continue;
                for (int c = 0; c < int(characters.size()); ++c) {
                    if (characters[size_t(c)] == u'\n') continue;
                    EXPECT_EQ(LookAt(is, to[size_t(c)]), ShownLook(was, from[size_t(c)])) << c;
                    ++compared;
                }
                // Left, right and centred paragraphs keep their alignment.
                const CZorTextDocument* a = was->GetDocument();
                const CZorTextDocument* b = is->GetDocument();
                for (int p = 0; a && b && p < a->ParagraphCount() && p < b->ParagraphCount(); ++p) {
                    const int alignment = a->ParagraphAt(p)->GetParaData().GetAlignment();
                    if (alignment != ZorAlignLeft && alignment != ZorAlignRight &&
                        alignment != ZorAlignCentre)
                        continue;
                    EXPECT_EQ(b->ParagraphAt(p)->GetParaData().GetAlignment(), alignment) << p;
                }
            }
            // One step takes the whole paste back.
            EXPECT_EQ(history->CountUndoGroups(), steps + 1);
            EXPECT_EQ(history->Undo(marker.get(), 1), 1);
            EXPECT_EQ(size_t(target->GetContent().GetForms().GetCount()), before);
        }
        return compared;
    }

    FormatsTest::TestEngine engine;
    EditingTest::DeckFilters filters;
    CZorDocumentPtr document = CreateDocument();
    MarkerPtr marker{CZorMarker::Create(document.get())};
    PasteView view;
    std::filesystem::path folder;
    std::u16string format;
    int files = 0;
};

// The welcome deck's slides 3 and 4: shapes with their fills and text, a
// stretched and a cropped picture.
TEST_F(HtmlPaste, ShapesAndPicturesComeBackWithTheirKindsBoxesFillsAndText)
{
    ASSERT_TRUE(Open("welcome.pptx"));
    EXPECT_GT(PasteAndCompare({2, 3}), 40);
}

// The text deck's slides 4 and 6: bold runs and sizes, left and right
// aligned paragraphs.
TEST_F(HtmlPaste, TextComesBackWithItsFormatsAndAlignments)
{
    ASSERT_TRUE(Open("text.pptx"));
    EXPECT_GT(PasteAndCompare({3, 5}), 40);
}

// The welcome deck's table (slide 5), with a merge across the first row's
// first two cells and one down the first column's next two, comes back as a
// table of the same grid, merges, sizes, fills and cell text, centred on the
// slide.
TEST_F(HtmlPaste, ATableWithMergedCellsComesBackWithItsGridMergesFillsAndText)
{
    using Qel::Shape::Table::TableFromForm;
    ASSERT_TRUE(Open("welcome.pptx"));
    CZorSlidePage* source = Slide(4);
    Form* copiedForm = nullptr;
    for (int i = 0; i < int(source->GetContent().GetForms().GetCount()); ++i)
        if (Form* form = source->GetContent().GetForms().GetAt(i).Get(); TableFromForm(form))
            copiedForm = form;
    ASSERT_NE(copiedForm, nullptr);
    Qel::Shape::Table::Table* copied = TableFromForm(copiedForm);
    ASSERT_GE(copied->GetRowCount(), 3u);
    ASSERT_GE(copied->GetColumnCount(), 2u);
    copied->GetCell(0, 0)->gridSpan = 2;
    copied->GetCell(0, 1)->hMerge = true;
    copied->GetCell(1, 0)->rowSpan = 2;
    copied->GetCell(2, 0)->vMerge = true;
    const std::u16string html = CopyAsHtml(source);

    ShowSlide(0);
    CZorSlidePage* target = Slide(0);
    const size_t before = size_t(target->GetContent().GetForms().GetCount());
    ASSERT_EQ(Paste(html), 1);
    const std::vector<Form*> pasted = Added(target, before);
    Form* pastedForm = nullptr;
    for (Form* form : pasted)
        if (TableFromForm(form)) pastedForm = form;
    ASSERT_NE(pastedForm, nullptr);
    EXPECT_EQ(ClassifyShape(pastedForm), kShapeKindTable);
    Qel::Shape::Table::Table* table = TableFromForm(pastedForm);
    ASSERT_EQ(table->GetRowCount(), copied->GetRowCount());
    ASSERT_EQ(table->GetColumnCount(), copied->GetColumnCount());
    for (uint32_t c = 0; c < table->GetColumnCount(); ++c)
        EXPECT_NEAR(table->GetData().grid[c], copied->GetData().grid[c], kPoint) << c;
    for (uint32_t r = 0; r < table->GetRowCount(); ++r) {
        for (uint32_t c = 0; c < table->GetColumnCount(); ++c) {
            SCOPED_TRACE(testing::Message() << r << "," << c);
            const auto was = copied->GetCell(r, c);
            const auto is = table->GetCell(r, c);
            EXPECT_EQ(is->gridSpan, was->gridSpan);
            EXPECT_EQ(is->rowSpan, was->rowSpan);
            EXPECT_EQ(is->hMerge, was->hMerge);
            EXPECT_EQ(is->vMerge, was->vMerge);
            if (was->hMerge || was->vMerge) continue;
            EXPECT_EQ(BrushColour(is->GetFill().Get(), target), BrushColour(was->GetFill().Get(), source));
            SharePtr<Qel::Shape::Contents> a, b;
            was->GetContents(a);
            is->GetContents(b);
            const auto* from = dynamic_cast<const CZorTextObject*>(a.Get());
            const auto* to = dynamic_cast<const CZorTextObject*>(b.Get());
            EXPECT_EQ(Characters(to), Characters(from));
            if (!Characters(from).empty() && to) {
                EXPECT_EQ(LookAt(to, 0), LookAt(from, 0));
            }
        }
    }
    // The copy's width and height, centred on the slide.
    const auto frame = Qel::Shape::GetWorldTransform(*pastedForm).frame;
    const auto copiedFrame = Qel::Shape::GetWorldTransform(*copiedForm).frame;
    EXPECT_NEAR(frame.width, copiedFrame.width, kPoint);
    const auto& size = document->GetPresentation()->SlideSize();
    EXPECT_NEAR(frame.x + frame.width / 2, size.cx / 2.0f, kPoint);
    EXPECT_NEAR(frame.y + frame.height / 2, size.cy / 2.0f, kPoint);
}

// A word processor's table whose cells draw diagonals: each cell gets the
// diagonal pens its border says, in their look; a cell without one keeps
// none.
TEST_F(HtmlPaste, TableCellDiagonalsBecomeTheCellsDiagonalPens)
{
    using namespace Qel::Shape::Table;
    ASSERT_TRUE(Open("welcome.pptx"));
    ShowSlide(0);
    CZorSlidePage* target = Slide(0);
    const size_t before = size_t(target->GetContent().GetForms().GetCount());
    const std::filesystem::path path = folder / "diagonals.html";
    std::ofstream(path) << "<html xmlns:o=\"urn:schemas-microsoft-com:office:office\" "
                           "xmlns:w=\"urn:schemas-microsoft-com:office:word\"><body><table><tr>"
                           "<td style=\"mso-diagonal-down:2.0pt solid red\"><p>a</p></td>"
                           "<td style=\"mso-diagonal-up:1.5pt dashed blue\"><p>b</p></td>"
                           "<td><p>c</p></td></tr></table></body></html>";
    const std::string name = path.string();
    ASSERT_EQ(Paste(std::u16string(name.begin(), name.end())), 1);
    Table* table = nullptr;
    for (Form* form : Added(target, before))
        if (TableFromForm(form)) table = TableFromForm(form);
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->GetColumnCount(), 3u);
    const struct
    {
        uint32_t column;
        int pen;
        float points; // 0: no pen
        int dash;     // 0 solid, 5 long dash (CSS "dashed")
        COLORREF colour;
    } cases[] = {
        {0, kPenTlToBr, 2.0f, 0, RGB(255, 0, 0)},
        {0, kPenBlToTr, 0, 0, 0},
        {1, kPenBlToTr, 1.5f, 5, RGB(0, 0, 255)},
        {1, kPenTlToBr, 0, 0, 0},
        {2, kPenTlToBr, 0, 0, 0},
        {2, kPenBlToTr, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.column << " pen " << c.pen);
        const Qel::Memory::UniquePtr<Qel::Shape::Pen> pen = table->GetCell(0, c.column)->GetBorderPen(c.pen);
        if (c.points == 0) {
            EXPECT_EQ(pen.Get(), nullptr);
            continue;
        }
        ASSERT_NE(pen.Get(), nullptr);
        EXPECT_NEAR(pen->GetWidth(), c.points * kPoint, 1.0f);
        EXPECT_EQ(int(pen->GetDashStyle()), c.dash);
        EXPECT_EQ(BrushColour(pen->GetBrush().Get(), target), long(c.colour));
    }
}

// Groups of the model: two members make a group placed by its position
// child, one member stays a shape of its own, and members that cannot be
// built (lines without their line child) make nothing.
TEST_F(HtmlPaste, GroupsGatherTheirBuiltMembers)
{
    ASSERT_TRUE(Open("welcome.pptx"));
    HtmlContext context;
    const auto append = [&](HtmlTreeNode* parent, int elementId,
                            std::initializer_list<std::pair<HtmlAnyKey, LONG>> items) {
        HtmlNodePosition position = parent ? context.Tree().AppendChild(parent, CZorHtmlNode(elementId))
                                           : context.Tree().SetRoot(CZorHtmlNode(elementId));
        position.node->value.place = position.node;
        for (const auto& [key, value] : items)
            EXPECT_TRUE(HtmlSetInt(position.node->value, key, value));
        return position.node;
    };
    HtmlTreeNode* root = append(nullptr, kHtmlRoot, {});
    const auto group = [&](std::initializer_list<int> members) {
        HtmlTreeNode* node = append(root, kHtmlGroup, {});
        append(node, kHtmlLayout,
               {{HtmlShapeLayoutKey::Width, 7200},
                {HtmlShapeLayoutKey::Height, 7200},
                {HtmlShapeLayoutKey::Left, 7200},
                {HtmlShapeLayoutKey::Top, 3600}});
        int n = 0;
        for (const int member : members) {
            HtmlTreeNode* child = append(node, member, {});
            append(child, kHtmlLayout,
                   {{HtmlShapeLayoutKey::Width, 1800},
                    {HtmlShapeLayoutKey::Height, 1800},
                    {HtmlShapeLayoutKey::Left, 1800 * n++}});
        }
        return &node->value;
    };
    CXHTMLImport import(marker.get(), context);
    const SharePtr<Form> both = import.BuildElement(*group({kHtmlRect, kHtmlOval}));
    ASSERT_FALSE(both.IsEmpty());
    EXPECT_EQ(ClassifyShape(both.Get()), kShapeKindGroup);
    ASSERT_EQ(both->GetChildCount(), 2);
    // The members keep their places inside the group's.
    const auto frame = Qel::Shape::GetWorldTransform(*both).frame;
    EXPECT_NEAR(frame.x, 914400.0f, 1.0f);
    EXPECT_NEAR(frame.y, 457200.0f, 1.0f);
    EXPECT_NEAR(frame.width, 2 * 228600.0f, 1.0f);

    const SharePtr<Form> one = import.BuildElement(*group({kHtmlRect, kHtmlLine}));
    ASSERT_FALSE(one.IsEmpty());
    EXPECT_EQ(ClassifyShape(one.Get()), kShapeKindShape);
    EXPECT_TRUE(import.BuildElement(*group({kHtmlLine, kHtmlLine})).IsEmpty());
    EXPECT_TRUE(import.BuildElement(*group({})).IsEmpty());
}

// Polygons and curves become drawn outlines scaled into their frames: the
// box their points span includes the origin, and a segment kind of 1 makes
// the next two points the controls of a cubic segment.
TEST_F(HtmlPaste, PolygonsAndCurvesBecomeOutlinesInTheirFrames)
{
    ASSERT_TRUE(Open("welcome.pptx"));
    HtmlContext context;
    HtmlNodePosition root = context.Tree().SetRoot(CZorHtmlNode(kHtmlRoot));
    root.node->value.place = root.node;
    const auto element = [&](int elementId, const std::vector<std::pair<int32_t, int32_t>>& points,
                             const std::vector<int32_t>& kinds) {
        HtmlNodePosition node = context.Tree().AppendChild(root.node, CZorHtmlNode(elementId));
        node.node->value.place = node.node;
        EXPECT_TRUE(HtmlSetInt(node.node->value, HtmlPolylineKey::PointCount, LONG(points.size())));
        WriteHtmlPointArray(node.node->value, points);
        if (!kinds.empty()) WriteHtmlIntArray(node.node->value, HtmlFreeformKey::SegmentKinds, kinds);
        CZorHtmlNode position(kHtmlLayout);
        EXPECT_TRUE(HtmlSetInt(position, HtmlShapeLayoutKey::Width, 7200));
        EXPECT_TRUE(HtmlSetInt(position, HtmlShapeLayoutKey::Height, 7200));
        context.Tree().AppendChild(node.node, position);
        return &node.node->value;
    };
    // The commands of the shape's outline: their kinds and first points.
    const auto outline = [](const SharePtr<Form>& form) {
        std::vector<std::pair<Qel::Shape::PathCommandType, float>> out;
        Qel::Shape::Shape* shape = AsLibraryShape(form.Get());
        if (!shape || shape->GetEffectiveGeometry().pathList.IsEmpty()) return out;
        const Qel::Shape::PathCommandList& path = shape->GetEffectiveGeometry().pathList->GetAt(0);
        for (size_t i = 0; i < path.GetCount(); ++i)
            out.emplace_back(path.GetCommand(i).type, path.GetCommand(i).p1.x.value);
        return out;
    };
    using Qel::Shape::PathCommandType;
    CXHTMLImport import(marker.get(), context);
    const SharePtr<Form> polygon =
        import.BuildElement(*element(kHtmlPolyline, {{100, 100}, {200, 100}, {200, 200}}, {}));
    ASSERT_FALSE(polygon.IsEmpty());
    const auto lines = outline(polygon);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].first, PathCommandType::MoveTo);
    EXPECT_NEAR(lines[0].second, 914400.0f / 2, 1.0f);
    EXPECT_EQ(lines[1].first, PathCommandType::LineTo);
    EXPECT_NEAR(lines[1].second, 914400.0f, 1.0f);
    // Connectors attach to a drawn outline at the middles of its frame's
    // sides: top, left, bottom, right.
    Qel::Shape::Shape* drawn = AsLibraryShape(polygon.Get());
    ASSERT_NE(drawn, nullptr);
    const auto& sites = drawn->GetEffectiveGeometry().connectionSites;
    ASSERT_FALSE(sites.IsEmpty());
    ASSERT_EQ(sites->sites.size(), 4u);
    const auto name = [](const Qel::Shape::Variable& v) {
        return v.guide ? std::u16string(v.guide->name.GetString()) : std::u16string();
    };
    const char16_t* const expected[4][3] = {
        {u"hc", u"t", u"3cd4"}, {u"l", u"vc", u"cd2"}, {u"hc", u"b", u"cd4"}, {u"r", u"vc", u""}};
    for (size_t i = 0; i < 4; ++i) {
        const Qel::Shape::ConnectionSite& site = *sites->sites[i];
        EXPECT_EQ(name(site.position.x), expected[i][0]) << i;
        EXPECT_EQ(name(site.position.y), expected[i][1]) << i;
        EXPECT_EQ(name(site.angle), expected[i][2]) << i;
    }

    const SharePtr<Form> bezier =
        import.BuildElement(*element(kHtmlFreeform, {{0, 0}, {10, 10}, {20, 10}, {30, 0}}, {1}));
    EXPECT_EQ(outline(bezier).size(), 2u);
    const SharePtr<Form> mixed =
        import.BuildElement(*element(kHtmlFreeform, {{0, 0}, {5, 0}, {10, 10}, {20, 10}, {30, 0}}, {0, 1}));
    const auto both = outline(mixed);
    ASSERT_EQ(both.size(), 3u);
    EXPECT_EQ(both[1].first, PathCommandType::LineTo);
    EXPECT_NE(both[2].first, PathCommandType::LineTo);
    // No points: nothing.
    EXPECT_TRUE(import.BuildElement(*element(kHtmlPolyline, {}, {})).IsEmpty());
}

// Runs that stand outside any drawing element go into one text box of
// their own, centred on the slide, beside the element's shape; the paste is
// one undo step, and a model without a body pastes nothing.
TEST_F(HtmlPaste, LooseRunsGoIntoOneCentredTextBox)
{
    ASSERT_TRUE(Open("welcome.pptx"));
    ShowSlide(0);
    CZorSlidePage* target = Slide(0);
    const size_t before = size_t(target->GetContent().GetForms().GetCount());
    HtmlContext context;
    const auto append = [&](HtmlTreeNode* parent, int elementId) {
        HtmlNodePosition position = parent ? context.Tree().AppendChild(parent, CZorHtmlNode(elementId))
                                           : context.Tree().SetRoot(CZorHtmlNode(elementId));
        position.node->value.place = position.node;
        return position.node;
    };
    {
        CXHTMLImport empty(marker.get(), context);
        EXPECT_EQ(empty.ImportIntoSlide(), 0);
    }
    HtmlTreeNode* body = append(append(nullptr, kHtmlRoot), kHtmlTextBody);
    for (const char16_t* text : {u"One", u"Two"})
        append(append(body, kHtmlParagraph), kHtmlRun)->value.text = text;
    HtmlTreeNode* rect = append(body->lastChild, kHtmlRect);
    CZorHtmlNode position(kHtmlLayout);
    EXPECT_TRUE(HtmlSetInt(position, HtmlShapeLayoutKey::Width, 7200));
    EXPECT_TRUE(HtmlSetInt(position, HtmlShapeLayoutKey::Height, 7200));
    context.Tree().AppendChild(rect, position);

    CZorUndoManager* history = marker->GetUndoManager();
    const int steps = history->CountUndoGroups();
    CXHTMLImport import(marker.get(), context);
    ASSERT_EQ(import.ImportIntoSlide(), 1);
    const std::vector<Form*> pasted = Added(target, before);
    ASSERT_EQ(pasted.size(), 2u);
    EXPECT_EQ(ClassifyShape(pasted[0]), kShapeKindShape);
    EXPECT_EQ(Characters(TextOf(pasted[1])), u"One\nTwo");
    // The box's text is the marker's: with the presentation's level styles.
    EXPECT_EQ(TextOf(pasted[1])->GetSiteObject(),
              static_cast<IZorTextLevelSource*>(document->GetPresentation()->GetDefaultTextStyle()));
    const auto frame = Qel::Shape::GetWorldTransform(*pasted[1]).frame;
    const auto& size = document->GetPresentation()->SlideSize();
    EXPECT_NEAR(frame.x + frame.width / 2, size.cx / 2.0f, kPoint);
    EXPECT_NEAR(frame.y + frame.height / 2, size.cy / 2.0f, kPoint);
    EXPECT_LE(frame.width, Qel::Shape::CentimetresToUnits(10.0f) + 1.0f);
    EXPECT_EQ(history->CountUndoGroups(), steps + 1);
}

// A loose text wider than ten centimetres makes a box ten centimetres wide,
// of the program's centimetre (160/63 to the inch): 3600450 units.
TEST_F(HtmlPaste, ALongLooseTextMakesABoxTenCentimetresWide)
{
    ASSERT_TRUE(Open("welcome.pptx"));
    ShowSlide(0);
    CZorSlidePage* target = Slide(0);
    const size_t before = size_t(target->GetContent().GetForms().GetCount());
    HtmlContext context;
    HtmlTreeNode* root = context.Tree().SetRoot(CZorHtmlNode(kHtmlRoot)).node;
    root->value.place = root;
    HtmlTreeNode* body = context.Tree().AppendChild(root, CZorHtmlNode(kHtmlTextBody)).node;
    body->value.place = body;
    HtmlTreeNode* paragraph = context.Tree().AppendChild(body, CZorHtmlNode(kHtmlParagraph)).node;
    paragraph->value.place = paragraph;
    HtmlTreeNode* run = context.Tree().AppendChild(paragraph, CZorHtmlNode(kHtmlRun)).node;
    run->value.place = run;
    run->value.text = u"A line of text that runs on well past the width of ten centimetres on the slide";
    CXHTMLImport import(marker.get(), context);
    ASSERT_EQ(import.ImportIntoSlide(), 1);
    const std::vector<Form*> pasted = Added(target, before);
    ASSERT_EQ(pasted.size(), 1u);
    EXPECT_NEAR(Qel::Shape::GetWorldTransform(*pasted[0]).frame.width, 3600450.0f, 1.0f);
}

// A model tree built node by node, each node knowing its place.
struct ModelTree
{
    HtmlTreeNode* Append(HtmlTreeNode* parent, int elementId)
    {
        HtmlNodePosition position = parent ? context.Tree().AppendChild(parent, CZorHtmlNode(elementId))
                                           : context.Tree().SetRoot(CZorHtmlNode(elementId));
        position.node->value.place = position.node;
        return position.node;
    }
    HtmlTreeNode* Run(HtmlTreeNode* paragraph, const char16_t* text)
    {
        HtmlTreeNode* run = Append(paragraph, kHtmlRun);
        run->value.text = text;
        return run;
    }
    // A drawing of the kind, an inch square.
    HtmlTreeNode* Drawing(HtmlTreeNode* parent, int elementId)
    {
        HtmlTreeNode* drawing = Append(parent, elementId);
        HtmlTreeNode* layout = Append(drawing, kHtmlLayout);
        EXPECT_TRUE(HtmlSetInt(layout->value, HtmlShapeLayoutKey::Width, 7200));
        EXPECT_TRUE(HtmlSetInt(layout->value, HtmlShapeLayoutKey::Height, 7200));
        return drawing;
    }
    HtmlContext context;
};

// Once the loose text box exists, every paragraph after the one that made
// it is a line of its own: an empty paragraph and one that holds only a
// drawing are blank lines.
TEST_F(HtmlPaste, LooseTextKeepsItsBlankLines)
{
    ASSERT_TRUE(Open("welcome.pptx"));
    ShowSlide(0);
    CZorSlidePage* target = Slide(0);
    const size_t before = size_t(target->GetContent().GetForms().GetCount());
    ModelTree model;
    HtmlTreeNode* body = model.Append(model.Append(nullptr, kHtmlRoot), kHtmlTextBody);
    // A drawing before any text makes no line.
    model.Drawing(model.Append(body, kHtmlParagraph), kHtmlOval);
    model.Run(model.Append(body, kHtmlParagraph), u"One");
    model.Append(body, kHtmlParagraph);
    model.Run(model.Append(body, kHtmlParagraph), u"Two");
    model.Drawing(model.Append(body, kHtmlParagraph), kHtmlRect);
    model.Run(model.Append(body, kHtmlParagraph), u"Three");
    CXHTMLImport import(marker.get(), model.context);
    ASSERT_EQ(import.ImportIntoSlide(), 1);
    const std::vector<Form*> pasted = Added(target, before);
    ASSERT_EQ(pasted.size(), 3u);
    EXPECT_EQ(Characters(TextOf(pasted[2])), u"One\n\nTwo\n\nThree");
}

// The drawings inside a shape's text and inside a table cell's text become
// shapes of their own on the slide, beside the shape and the table, while
// the runs stay in the shape's and the cell's text.
TEST_F(HtmlPaste, DrawingsInsideTextBecomeShapesOfTheirOwn)
{
    ASSERT_TRUE(Open("welcome.pptx"));
    ShowSlide(0);
    CZorSlidePage* target = Slide(0);
    const size_t before = size_t(target->GetContent().GetForms().GetCount());
    ModelTree model;
    HtmlTreeNode* body = model.Append(model.Append(nullptr, kHtmlRoot), kHtmlTextBody);
    HtmlTreeNode* shape = model.Drawing(model.Append(body, kHtmlParagraph), kHtmlRect);
    HtmlTreeNode* inShape = model.Append(model.Append(shape, kHtmlTextContainer), kHtmlParagraph);
    model.Run(inShape, u"In the box");
    model.Drawing(inShape, kHtmlOval);

    HtmlTreeNode* table = model.Append(model.Append(body, kHtmlParagraph), kHtmlTable);
    EXPECT_TRUE(HtmlSetInt(table->value, HtmlTableKey::Rows, 1));
    EXPECT_TRUE(HtmlSetInt(table->value, HtmlTableKey::Columns, 1));
    EXPECT_TRUE(HtmlSetInt(table->value, HtmlTableKey::Width, 7200));
    HtmlTreeNode* cell = model.Append(model.Append(table, kHtmlTableRow), kHtmlTableCell);
    HtmlTreeNode* inCell = model.Append(model.Append(cell, kHtmlTextContainer), kHtmlParagraph);
    model.Run(inCell, u"In the cell");
    model.Drawing(inCell, kHtmlRect);

    CXHTMLImport import(marker.get(), model.context);
    ASSERT_EQ(import.ImportIntoSlide(), 1);
    const std::vector<Form*> pasted = Added(target, before);
    ASSERT_EQ(pasted.size(), 4u);
    // Each drawing of a text stands below the shape whose text held it.
    EXPECT_EQ(ClassifyShape(pasted[0]), kShapeKindShape);
    EXPECT_EQ(AsLibraryShape(pasted[0])->GetEffectiveGeometry().presetType, 300);
    EXPECT_EQ(Characters(TextOf(pasted[1])), u"In the box");
    EXPECT_EQ(AsLibraryShape(pasted[2])->GetEffectiveGeometry().presetType, 200);
    const Qel::Shape::Table::Table* pastedTable = Qel::Shape::Table::TableFromForm(pasted[3]);
    ASSERT_NE(pastedTable, nullptr);
    SharePtr<Qel::Shape::Contents> contents;
    pastedTable->GetCell(0, 0)->GetContents(contents);
    const auto* cellText = dynamic_cast<const CZorTextObject*>(contents.Get());
    EXPECT_EQ(Characters(cellText), u"In the cell");

    // The shape's text takes its level styles from the presentation's
    // default text style at once, as a text the marker makes does. The
    // cell's text is made in the page's text context as the shape's is: the
    // presentation's line-breaking rules and the faces of the slide's master.
    const CZorTextObject* shapeText = TextOf(pasted[1]);
    ASSERT_NE(shapeText, nullptr);
    ASSERT_NE(cellText, nullptr);
    EXPECT_EQ(shapeText->GetSiteObject(),
              static_cast<IZorTextLevelSource*>(document->GetPresentation()->GetDefaultTextStyle()));
    EXPECT_NE(shapeText->GetSiteObject(), nullptr);
    ASSERT_NE(document->GetPresentation()->GetKinsoku(), nullptr);
    EXPECT_EQ(cellText->GetOwnerObject(), static_cast<void*>(document->GetPresentation()->GetKinsoku()));
    EXPECT_EQ(cellText->GetOwnerObject(), shapeText->GetOwnerObject());
    EXPECT_EQ(std::memcmp(cellText->GetFontReference().values, shapeText->GetFontReference().values,
                          sizeof(FaceTableKey::values)),
              0);
    EXPECT_EQ(std::memcmp(cellText->GetFontReference().values, FaceTableKey().values,
                          sizeof(FaceTableKey::values)) != 0,
              true);
}

// A table's cells merge as their spans say unless the cell tells the spans
// to be left out; a merged cell's width and height are no one column's or
// row's, while a cell whose spans are left out sizes its own column. Below a
// merge in the first row, a cell without a width makes its column an inch
// wide. Cells take their vertical anchors; a cell's text body becomes its
// text, an empty one without paragraphs.
TEST_F(HtmlPaste, TableCellsMergeSizeAndAnchorAsTheirItemsSay)
{
    using Qel::Shape::Table::TableFromForm;
    ASSERT_TRUE(Open("welcome.pptx"));
    ShowSlide(0);
    CZorSlidePage* target = Slide(0);
    const size_t before = size_t(target->GetContent().GetForms().GetCount());
    ModelTree model;
    HtmlTreeNode* body = model.Append(model.Append(nullptr, kHtmlRoot), kHtmlTextBody);
    HtmlTreeNode* tableNode = model.Append(model.Append(body, kHtmlParagraph), kHtmlTable);
    EXPECT_TRUE(HtmlSetInt(tableNode->value, HtmlTableKey::Rows, 3));
    EXPECT_TRUE(HtmlSetInt(tableNode->value, HtmlTableKey::Columns, 3));
    EXPECT_TRUE(HtmlSetInt(tableNode->value, HtmlTableKey::Width, 21600));
    HtmlTreeNode* rows[3] = {};
    for (HtmlTreeNode*& row : rows)
        row = model.Append(tableNode, kHtmlTableRow);
    const auto cell = [&](int r, int c, std::initializer_list<std::pair<HtmlCellKey, LONG>> items) {
        HtmlTreeNode* node = model.Append(rows[r], kHtmlTableCell);
        EXPECT_TRUE(HtmlSetInt(node->value, HtmlCellKey::GridRow, r));
        EXPECT_TRUE(HtmlSetInt(node->value, HtmlCellKey::GridColumn, c));
        for (const auto& [key, value] : items)
            EXPECT_TRUE(HtmlSetInt(node->value, key, value));
        return node;
    };
    HtmlTreeNode* merged = cell(0, 0,
                                {{HtmlCellKey::RowSpan, 2},
                                 {HtmlCellKey::ColumnSpan, 2},
                                 {HtmlCellKey::Width, 14400},
                                 {HtmlCellKey::Height, 7200}});
    model.Run(model.Append(model.Append(merged, kHtmlTextContainer), kHtmlParagraph), u"Merged");
    cell(0, 2, {{HtmlCellKey::Width, 3600}, {HtmlCellKey::VerticalAlign, 1}});
    model.Append(cell(1, 2, {{HtmlCellKey::VerticalAlign, 2}}), kHtmlTextContainer);
    cell(2, 0,
         {{HtmlCellKey::ColumnSpan, 2}, {HtmlCellKey::IgnoreColumnSpan, 1}, {HtmlCellKey::Width, 5400}});
    cell(2, 2, {{HtmlCellKey::Height, 4320}});

    CXHTMLImport import(marker.get(), model.context);
    ASSERT_EQ(import.ImportIntoSlide(), 1);
    const std::vector<Form*> pasted = Added(target, before);
    ASSERT_EQ(pasted.size(), 1u);
    Qel::Shape::Table::Table* table = TableFromForm(pasted[0]);
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->GetRowCount(), 3u);
    ASSERT_EQ(table->GetColumnCount(), 3u);
    struct Merge
    {
        uint32_t rowSpan, gridSpan;
        bool vMerge, hMerge;
    };
    const Merge merges[3][3] = {{{2, 2, false, false}, {2, 1, false, true}, {1, 1, false, false}},
                                {{1, 2, true, false}, {1, 1, true, true}, {1, 1, false, false}},
                                {{1, 1, false, false}, {1, 1, false, false}, {1, 1, false, false}}};
    for (uint32_t r = 0; r < 3; ++r)
        for (uint32_t c = 0; c < 3; ++c) {
            SCOPED_TRACE(testing::Message() << r << "," << c);
            const auto is = table->GetCell(r, c);
            EXPECT_EQ(is->rowSpan, merges[r][c].rowSpan);
            EXPECT_EQ(is->gridSpan, merges[r][c].gridSpan);
            EXPECT_EQ(is->vMerge, merges[r][c].vMerge);
            EXPECT_EQ(is->hMerge, merges[r][c].hMerge);
        }
    // Column 0 from the cell whose spans are left out (54 pt), column 2 an
    // inch below the merged first row: the columns are then scaled to the
    // table's width together. The merged cell's height is no row's.
    const std::vector<float>& grid = table->GetData().grid;
    EXPECT_NEAR(grid[0] / grid[2], 54.0f / 72.0f, 0.001f);
    EXPECT_NEAR(table->GetRow(0)->height, table->GetRow(1)->height, 1.0f);
    EXPECT_GT(table->GetRow(2)->height, 1.5f * table->GetRow(1)->height);

    EXPECT_EQ(table->GetCell(0, 2)->anchor, Qel::Shape::Table::kCellAnchorCenter);
    EXPECT_EQ(table->GetCell(1, 2)->anchor, Qel::Shape::Table::kCellAnchorBottom);
    EXPECT_EQ(table->GetCell(2, 2)->anchor, Qel::Shape::Table::kCellAnchorTop);
    EXPECT_FALSE(table->GetCell(0, 2)->anchorCentered);
    SharePtr<Qel::Shape::Contents> text;
    table->GetCell(0, 0)->GetContents(text);
    EXPECT_EQ(Characters(dynamic_cast<const CZorTextObject*>(text.Get())), u"Merged");
    table->GetCell(1, 2)->GetContents(text);
    ASSERT_NE(dynamic_cast<const CZorTextObject*>(text.Get()), nullptr);
    EXPECT_EQ(Characters(dynamic_cast<const CZorTextObject*>(text.Get())), u"");

    // Three rows without a table height: 36 points each (the layout lets
    // them grow to hold their cells), centred on the slide.
    const auto frame = Qel::Shape::GetWorldTransform(*pasted[0]).frame;
    EXPECT_NEAR(frame.height, 108 * kPoint, 2 * kPoint);
    EXPECT_NEAR(frame.width, 216 * kPoint, kPoint);
    const auto& size = document->GetPresentation()->SlideSize();
    EXPECT_NEAR(frame.y + frame.height / 2, size.cy / 2.0f, kPoint);
}

// ---- HTML as other programs offer it ----

// The text's characters as Characters gives them, tabs kept.
std::u16string WithTabs(const CZorTextObject* text, std::vector<int>* places = nullptr)
{
    std::u16string out;
    const CZorTextString* string = text ? text->GetString() : nullptr;
    for (int i = 0; string && i < string->Length(); ++i) {
        const WCHAR code = string->At(i).GetCode();
        out += code == ZorParagraphMark || code == u'\r' || code == 0x2029 || code == u'\n' ? u'\n' : code;
        if (places) places->push_back(i);
    }
    return out;
}

// Every character of a pasted form: its text, its table cells' texts and
// its group members', paragraphs as line feeds.
void CollectText(Form* form, std::u16string& out)
{
    if (!form) return;
    if (Qel::Shape::Table::Table* table = Qel::Shape::Table::TableFromForm(form)) {
        for (uint32_t r = 0; r < table->GetRowCount(); ++r)
            for (uint32_t c = 0; c < table->GetColumnCount(); ++c) {
                SharePtr<Qel::Shape::Contents> contents;
                table->GetCell(r, c)->GetContents(contents);
                out += WithTabs(dynamic_cast<const CZorTextObject*>(contents.Get())) + u"\n";
            }
        return;
    }
    if (const CZorTextObject* text = TextOf(form)) out += WithTabs(text) + u"\n";
    for (int i = 0; i < form->GetChildCount(); ++i) {
        SharePtr<Form> child;
        form->GetChild(child, i);
        CollectText(child.Get(), out);
    }
}

// The words of a text: runs between white space, punctuation at either end
// dropped.
std::vector<std::u16string> Words(const std::u16string& text)
{
    std::vector<std::u16string> out;
    std::u16string word;
    const auto flush = [&] {
        while (!word.empty() && std::iswpunct(wint_t(word.back())))
            word.pop_back();
        size_t first = 0;
        while (first < word.size() && std::iswpunct(wint_t(word[first])))
            ++first;
        if (first < word.size()) out.push_back(word.substr(first));
        word.clear();
    };
    for (char16_t c : text) {
        if (c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == 0x00A0)
            flush();
        else
            word.push_back(c);
    }
    flush();
    return out;
}

std::u16string ReadUtf8File(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return QelUtf8ToUtf16(bytes.str());
}

std::u16string Wide(const std::string& text)
{
    return std::u16string(text.begin(), text.end());
}

class HtmlFromPrograms : public HtmlPaste
{
protected:
    void SetUp() override
    {
        HtmlPaste::SetUp();
        ASSERT_TRUE(Open("welcome.pptx"));
        ShowSlide(0);
        target = Slide(0);
    }
    // Pastes the file onto the shown slide; the text of what it added (the
    // paste taken back afterwards when undo is set).
    std::u16string PasteText(const std::filesystem::path& path, int* result = nullptr, bool undo = true)
    {
        const size_t before = size_t(target->GetContent().GetForms().GetCount());
        CZorUndoManager* history = marker->GetUndoManager();
        const int steps = history->CountUndoGroups();
        const int pasted = Paste(Wide(path.string()));
        if (result) *result = pasted;
        std::u16string text;
        for (Form* form : Added(target, before))
            CollectText(form, text);
        if (undo && history->CountUndoGroups() > steps) history->Undo(marker.get(), 1);
        return text;
    }
    // The first pasted character of the word, with its text object.
    const CZorTextObject* FindWord(const std::u16string& word, int& index)
    {
        const Qel::Shape::Forms& forms = target->GetContent().GetForms();
        for (int i = 0; i < int(forms.GetCount()); ++i) {
            std::vector<Form*> pending{forms.GetAt(i).Get()};
            while (!pending.empty()) {
                Form* form = pending.back();
                pending.pop_back();
                std::vector<const CZorTextObject*> texts{TextOf(form)};
                if (Qel::Shape::Table::Table* table = Qel::Shape::Table::TableFromForm(form))
                    for (uint32_t r = 0; r < table->GetRowCount(); ++r)
                        for (uint32_t c = 0; c < table->GetColumnCount(); ++c) {
                            SharePtr<Qel::Shape::Contents> contents;
                            table->GetCell(r, c)->GetContents(contents);
                            texts.push_back(dynamic_cast<const CZorTextObject*>(contents.Get()));
                        }
                for (const CZorTextObject* text : texts) {
                    std::vector<int> places;
                    const size_t at = WithTabs(text, &places).find(word);
                    if (at != std::u16string::npos) {
                        index = places[at];
                        return text;
                    }
                }
                for (int c = 0; c < form->GetChildCount(); ++c) {
                    SharePtr<Form> child;
                    form->GetChild(child, c);
                    if (child.Get()) pending.push_back(child.Get());
                }
            }
        }
        return nullptr;
    }
    Look LookOf(const std::u16string& word)
    {
        int index = 0;
        const CZorTextObject* text = FindWord(word, index);
        EXPECT_NE(text, nullptr) << QelUtf16ToUtf8(word);
        return text ? LookAt(text, index) : Look{};
    }
    // The colour of the word's first character as 0x00BBGGRR; -1 without a
    // colour of its own.
    long ColourOf(const std::u16string& word)
    {
        int index = 0;
        const CZorTextObject* text = FindWord(word, index);
        if (!text) return -2;
        const CZorTextBrush& brush = text->GetString()->At(index).GetRunFormat().GetBrush();
        return BrushColour(brush.GetBrush().Get(), target);
    }

    CZorSlidePage* target = nullptr;
    const std::filesystem::path corpus = std::filesystem::path(QEL_TEST_DATA_DIR) / "htmlpaste";
};

// Every input of the corpus (browser fragments on Linux and Windows, pages
// without a body or in legacy character sets, UTF-16 and UTF-8 with a
// byte-order mark, lists, nested tables, data: pictures, both Office
// dialects, an office suite's HTML and XHTML exports): every word of what a
// reader sees is pasted.
TEST_F(HtmlFromPrograms, EveryWordOfWhatProgramsOfferIsPasted)
{
    std::vector<std::filesystem::path> inputs;
    for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
        const std::string extension = entry.path().extension().string();
        if (extension == ".html" || extension == ".htm" || extension == ".xhtml")
            inputs.push_back(entry.path());
    }
    std::sort(inputs.begin(), inputs.end());
    ASSERT_GE(inputs.size(), 50u);
    size_t expected = 0, found = 0;
    for (const std::filesystem::path& html : inputs) {
        SCOPED_TRACE(html.filename().string());
        const std::filesystem::path words = std::filesystem::path(html).replace_extension(".txt");
        ASSERT_TRUE(std::filesystem::exists(words));
        int result = 0;
        const std::u16string pasted = PasteText(html, &result);
        EXPECT_EQ(result, 1);
        std::map<std::u16string, int> have;
        for (const std::u16string& word : Words(pasted))
            ++have[word];
        size_t fileExpected = 0, fileFound = 0;
        std::string missing;
        for (const std::u16string& word : Words(ReadUtf8File(words))) {
            ++fileExpected;
            if (have[word] > 0) {
                --have[word];
                ++fileFound;
            } else {
                missing += " " + QelUtf16ToUtf8(word);
            }
        }
        EXPECT_EQ(fileFound, fileExpected) << "missing:" << missing << "\npasted: " << QelUtf16ToUtf8(pasted);
        expected += fileExpected;
        found += fileFound;
    }
    ASSERT_GT(expected, 0u);
    const double recall = double(found) / double(expected);
    std::cout << "pooled word recall " << recall << " (" << found << " of " << expected << ", "
              << inputs.size() << " inputs)\n";
    EXPECT_GE(recall, 0.99);
}

// Styles reach the runs they name and end with their elements: a span's
// bold stops at its end tag; headings, strong, em, numeric weights, classes
// and colours are kept; list items get their bullets and numbers.
TEST_F(HtmlFromPrograms, StylesListsAndBreaksOfGenericHtml)
{
    ASSERT_FALSE(PasteText(corpus / "lists-and-styles.html", nullptr, false).empty());
    EXPECT_EQ(LookOf(u"Project plan"), (Look{true, false, false, 24}));
    EXPECT_EQ(ColourOf(u"Project plan"), 0x794E1F);
    EXPECT_TRUE(LookOf(u"three").bold);
    EXPECT_FALSE(LookOf(u"phases").bold);
    EXPECT_TRUE(LookOf(u"on time").italic);
    EXPECT_TRUE(LookOf(u"tracked weekly").bold);
    EXPECT_FALSE(LookOf(u"Budget").bold);
    EXPECT_TRUE(LookOf(u"reviewed monthly").italic);
    EXPECT_TRUE(LookOf(u"Deadline").bold);
    EXPECT_EQ(ColourOf(u"Deadline"), 0x0000C0);
    int index = 0;
    EXPECT_NE(FindWord(u"1.\tGather", index), nullptr);
    EXPECT_NE(FindWord(u"3.\tShip", index), nullptr);
    EXPECT_NE(FindWord(u"\u2022\tRisks", index), nullptr);
    EXPECT_NE(FindWord(u"First line\nsecond line\nthird line", index), nullptr);

    // Cells spanning rows and columns are one cell each, where they were
    // read: the rows of the table are kept, the spans are not.
    ASSERT_FALSE(PasteText(corpus / "tables.html", nullptr, false).empty());
    const Qel::Shape::Table::Table* table = nullptr;
    const Qel::Shape::Forms& forms = target->GetContent().GetForms();
    for (int i = 0; i < int(forms.GetCount()) && !table; ++i)
        if (Qel::Shape::Table::Table* found = Qel::Shape::Table::TableFromForm(forms.GetAt(i).Get());
            found && found->GetColumnCount() == 3)
            table = found;
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->GetRowCount(), 3u);
    const char16_t* texts[3][3] = {
        {u"Region", u"Sales figures", u""}, {u"Spring", u"Autumn", u""}, {u"North", u"120", u"140"}};
    for (uint32_t r = 0; r < 3; ++r)
        for (uint32_t c = 0; c < 3; ++c) {
            SCOPED_TRACE(r * 3 + c);
            EXPECT_EQ(table->GetCell(r, c)->rowSpan, 1u);
            EXPECT_EQ(table->GetCell(r, c)->gridSpan, 1u);
            EXPECT_FALSE(table->GetCell(r, c)->vMerge);
            EXPECT_FALSE(table->GetCell(r, c)->hMerge);
            SharePtr<Qel::Shape::Contents> contents;
            table->GetCell(r, c)->GetContents(contents);
            EXPECT_EQ(Characters(dynamic_cast<const CZorTextObject*>(contents.Get())), texts[r][c]);
        }

    // A class of an office suite's XHTML export makes its span bold.
    ASSERT_FALSE(PasteText(corpus / "writer-export-xhtml.html", nullptr, false).empty());
    EXPECT_TRUE(LookOf(u"old mill").bold);
    EXPECT_FALSE(LookOf(u"Tuesday").bold);
}

// The Office dialects keep the spaces of text written directly in their
// elements, line feeds as spaces, space-only spans, and the formats of b,
// i, em and strong.
TEST_F(HtmlFromPrograms, OfficeDialectsKeepSpacesAndFormats)
{
    ASSERT_FALSE(PasteText(corpus / "word-processor.html", nullptr, false).empty());
    int index = 0;
    for (const char16_t* text : {u"Annual report summary", u"The board met in March and agreed the plan.",
                                 u"Full report online", u"Red warning text and underlined words follow.",
                                 u"Text directly inside a division block", u"Split across spans"})
        EXPECT_NE(FindWord(text, index), nullptr) << QelUtf16ToUtf8(text);
    EXPECT_TRUE(LookOf(u"March").bold);
    EXPECT_TRUE(LookOf(u"signed").italic);
    EXPECT_TRUE(LookOf(u"Emphasised").italic);
    EXPECT_TRUE(LookOf(u"strong phrase").bold);
    EXPECT_FALSE(LookOf(u"here").bold);

    ASSERT_FALSE(PasteText(corpus / "spreadsheet.html", nullptr, false).empty());
    EXPECT_NE(FindWord(u"Total amount", index), nullptr);
    EXPECT_NE(FindWord(u"Paid in full", index), nullptr);
}

// Pasted HTML reads local pictures only from its own folder (the one its
// file list names) and data: URLs: absolute paths, file: URLs and ../
// elsewhere are refused, and the notice says how many.
TEST_F(HtmlFromPrograms, PicturesComeOnlyFromThePayloadsFolder)
{
    const std::filesystem::path own = folder / "clip";
    std::filesystem::create_directories(own);
    // A picture of one pixel.
    static const unsigned char kPng[] = {
        0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48,
        0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x02, 0x00, 0x00,
        0x00, 0x90, 0x77, 0x53, 0xDE, 0x00, 0x00, 0x00, 0x0C, 0x49, 0x44, 0x41, 0x54, 0x78,
        0x9C, 0x63, 0xF8, 0xCF, 0xC0, 0x00, 0x00, 0x03, 0x01, 0x01, 0x00, 0xC9, 0xFE, 0x92,
        0xEF, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};
    std::ofstream(own / "inside.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(kPng), sizeof kPng);
    std::filesystem::copy_file(own / "inside.png", folder / "outside.png");
    const std::string link = "file://" + own.string() + "/filelist.xml";
    for (const std::string& source :
         {"file://" + (folder / "outside.png").string(), (folder / "outside.png").string(),
          std::string("../outside.png"), std::string("/etc/passwd"), std::string("file:///etc/hostname")}) {
        SCOPED_TRACE(source);
        const std::filesystem::path html = folder / "refused.html";
        std::ofstream(html) << "<html><head><link rel=File-List href=\"" << link
                            << "\"></head><body><p>Text</p>"
                            << "<img src=\"" << source << "\" width=10 height=10></body></html>";
        const size_t before = size_t(target->GetContent().GetForms().GetCount());
        ASSERT_EQ(Paste(Wide(html.string())), 1);
        EXPECT_EQ(Added(target, before).size(), 1u); // the text alone
        const std::u16string notice = TakeXhtmlPasteNotice();
        if (source != "/etc/passwd" && source != "file:///etc/hostname") {
            EXPECT_NE(notice.find(u"1"), std::u16string::npos);
        }
        marker->GetUndoManager()->Undo(marker.get(), 1);
    }
    const std::filesystem::path html = folder / "taken.html";
    std::ofstream(html) << "<html><head><link rel=File-List href=\"" << link << "\"></head><body><p>Text</p>"
                        << "<img src=\"file://" << (own / "inside.png").string()
                        << "\" width=10 height=10></body></html>";
    const size_t before = size_t(target->GetContent().GetForms().GetCount());
    ASSERT_EQ(Paste(Wide(html.string())), 1);
    EXPECT_EQ(Added(target, before).size(), 2u);
    EXPECT_TRUE(TakeXhtmlPasteNotice().empty());
}

// Office HTML's drawings come with what each kind carries of its own: a
// polyline its points, a rounded rectangle its corner, a picture its crop
// and colour mode.
TEST_F(HtmlFromPrograms, VmlDrawingsKeepTheirOwnAttributes)
{
    const std::filesystem::path own = folder / "clip";
    std::filesystem::create_directories(own);
    {
        std::unique_ptr<Qel::Gdiplus::Bitmap> bitmap = std::make_unique<Qel::Gdiplus::Bitmap>(40, 20);
        CLSID png{};
        ASSERT_TRUE(Qel::Gdiplus::FindEncoderByMimeType(u"image/png", &png));
        std::vector<BYTE> bytes;
        ASSERT_EQ(bitmap->Save(bytes, &png), Qel::Gdiplus::Status::Ok);
        std::ofstream(own / "photo.png", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    const std::filesystem::path html = folder / "drawings.html";
    std::ofstream(html)
        << "<html xmlns:v=\"urn:schemas-microsoft-com:vml\" "
           "xmlns:o=\"urn:schemas-microsoft-com:office:office\" "
           "xmlns:w=\"urn:schemas-microsoft-com:office:word\"><head><link rel=File-List href=\"file://"
        << own.string()
        << "/filelist.xml\"></head><body><p><!--[if gte vml 1]>"
           "<v:polyline points=\"0,0 72pt,0 72pt,72pt\" style='position:absolute'/>"
           "<v:roundrect arcsize=\"0.25\" style='position:absolute;width:144pt;height:72pt'/>"
           "<v:image style='position:absolute;width:72pt;height:36pt'><v:imagedata src=\"photo.png\" "
           "cropleft=\"0.25\" grayscale=\"t\"/></v:image><![endif]--></p></body></html>";
    const size_t before = size_t(target->GetContent().GetForms().GetCount());
    ASSERT_EQ(Paste(Wide(html.string())), 1);
    const std::vector<Form*> pasted = Added(target, before);
    ASSERT_EQ(pasted.size(), 3u);
    Qel::Shape::Shape* polyline = AsLibraryShape(pasted[0]);
    ASSERT_NE(polyline, nullptr);
    EXPECT_EQ(polyline->GetEffectiveGeometry().presetType, 0);
    EXPECT_NEAR(Qel::Shape::GetWorldTransform(*pasted[0]).frame.width, 914400.0f, kPoint);
    Qel::Shape::Shape* rounded = AsLibraryShape(pasted[1]);
    ASSERT_NE(rounded, nullptr);
    EXPECT_EQ(rounded->GetEffectiveGeometry().presetType, 201);
    // A quarter of the width over the shorter side: half of the largest
    // corner.
    Qel::Shape::GuideValueTable* guides = rounded->GetEffectiveGeometry().guideValues.Get();
    ASSERT_NE(guides, nullptr);
    const int32_t adj = guides->FindIndex(0, CQelStringW(u"adj"));
    ASSERT_GE(adj, 0);
    EXPECT_NEAR(guides->EvaluateAt(size_t(adj)), 50000.0f, 500.0f);
    Qel::Shape::Picture* picture = Qel::Shape::PictureHolder(pasted[2]).Get();
    ASSERT_NE(picture, nullptr);
    ASSERT_NE(picture->GetImageBrush(), nullptr);
    EXPECT_NEAR(picture->GetImageBrush()->GetSourceRect().left, 0.25f, 0.01f);
    const Qel::Shape::Effects* effects = picture->GetImageBrush()->GetEffects();
    ASSERT_NE(effects, nullptr);
    EXPECT_TRUE(effects->Contains(Qel::Shape::EffectType::Grayscale));
}

// HTML with nothing to place is refused with its reason.
TEST_F(HtmlFromPrograms, RefusedHtmlSaysWhy)
{
    const std::filesystem::path html = folder / "empty.html";
    std::ofstream(html) << "<html><body><script>var x = 1;</script></body></html>";
    EXPECT_EQ(Paste(Wide(html.string())), 0);
    EXPECT_FALSE(TakeXhtmlPasteNotice().empty());
}

// A long paste (more than 100 runs) warns once and is pasted all the same.
TEST_F(HtmlFromPrograms, ALongPasteWarnsOnce)
{
    static int s_asked = 0;
    SetPresetAnswerWordSource([] {
        ++s_asked;
        return DWORD(0x1);
    });
    const std::filesystem::path html = folder / "long.html";
    {
        std::ofstream out(html);
        out << "<html xmlns:o=\"urn:schemas-microsoft-com:office:office\" "
               "xmlns:w=\"urn:schemas-microsoft-com:office:word\"><body><p class=MsoNormal>";
        for (int i = 0; i < 101; ++i)
            out << "<span>w" << i << " </span>";
        out << "</p></body></html>";
    }
    s_asked = 0;
    const std::u16string text = PasteText(html);
    SetPresetAnswerWordSource(nullptr);
    EXPECT_EQ(s_asked, 1);
    EXPECT_NE(text.find(u"w100"), std::u16string::npos);
}

// An Office cell holding a long run of spaces is read in one pass (the
// paste of 64,000 spaces once took minutes).
TEST_F(HtmlFromPrograms, ALongRunOfSpacesInACell)
{
    const std::filesystem::path html = folder / "spaces.html";
    std::ofstream(html) << "<html xmlns:o=\"urn:schemas-microsoft-com:office:office\" "
                           "xmlns:x=\"urn:schemas-microsoft-com:office:excel\"><body><table><tr><td>a"
                        << std::string(64000, ' ') << "b</td><td>c</td></tr></table></body></html>";
    int result = 0;
    const std::u16string text = PasteText(html, &result);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(Words(text), (std::vector<std::u16string>{u"a", u"b", u"c"}));
}

// A slide copied as HTML carries its shapes' text outside the VML, for the
// programs that do not draw VML.
TEST_F(HtmlFromPrograms, ACopyCarriesItsTextOutsideTheVml)
{
    CZorSlidePage* source = Slide(2);
    std::u16string expected;
    const Qel::Shape::Forms& forms = source->GetContent().GetForms();
    for (int i = 0; i < int(forms.GetCount()); ++i)
        CollectText(forms.GetAt(i).Get(), expected);
    ASSERT_FALSE(Words(expected).empty());
    std::ifstream in(std::filesystem::path(QelUtf16ToUtf8(CopyAsHtml(source))), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    // What a program without VML reads: no comments, no tags.
    std::string html = bytes.str();
    for (size_t at = html.find("<!--"); at != std::string::npos; at = html.find("<!--", at)) {
        const size_t end = html.find("-->", at);
        html.erase(at, end == std::string::npos ? std::string::npos : end + 3 - at);
    }
    std::string visible;
    bool inTag = false;
    for (char c : html) {
        if (c == '<') inTag = true;
        if (!inTag) visible.push_back(c);
        if (c == '>') {
            inTag = false;
            visible.push_back(' ');
        }
    }
    const std::u16string shown = QelUtf8ToUtf16(visible);
    for (const std::u16string& word : Words(expected))
        EXPECT_NE(shown.find(word), std::u16string::npos) << QelUtf16ToUtf8(word);
}

// A text copied as HTML comes back in the size, colour and alignment it
// shows, which it inherits from its layout and master.
TEST_F(HtmlFromPrograms, ACopyKeepsTheFormattingItsTextInherits)
{
    // A text whose first run takes its size from what it inherits.
    CZorSlidePage* source = nullptr;
    CZorTextObject* text = nullptr;
    CZorTextFont shown;
    CZorTextParaData data;
    long shownColour = -1;
    const int slides = int(document->GetPresentation()->GetSlides().GetCount());
    for (int s = 1; s < slides && !text; ++s) {
        source = Slide(s);
        const Qel::Shape::Forms& forms = source->GetContent().GetForms();
        for (int i = 0; i < int(forms.GetCount()) && !text; ++i) {
            auto* candidate = const_cast<CZorTextObject*>(TextOf(forms.GetAt(i).Get()));
            if (!candidate || Characters(candidate).empty()) continue;
            TextStyleContext styles(candidate);
            const CZorTextParagraph* paragraph = candidate->GetDocument()->ParagraphAt(0);
            if (!paragraph) continue;
            EnsureTextLevelStyle(styles, paragraph->GetLevel(), 0);
            CZorTextFont font;
            if (!ResolveRunFont(styles, 0, paragraph->GetLevel(), candidate->GetString()->Begin(), font) ||
                candidate->GetString()->At(0).GetRunFormat().GetFont().Has(ZorFontKey::Size))
                continue;
            ASSERT_TRUE(ResolveParaDataInto(*paragraph, data, styles));
            CZorTextBrush brush;
            if (ResolveRunBrush(candidate->GetString()->Begin(), paragraph->GetLevel(), styles, brush, 0))
                shownColour = BrushColour(brush.GetBrush().Get(), source);
            shown = font;
            text = candidate;
        }
    }
    ASSERT_NE(text, nullptr);

    const std::u16string html = CopyAsHtml(source);
    const size_t before = size_t(target->GetContent().GetForms().GetCount());
    ASSERT_EQ(Paste(html), 1);
    const CZorTextObject* pasted = nullptr;
    for (Form* form : Added(target, before))
        if (Characters(TextOf(form)) == Characters(text)) pasted = TextOf(form);
    ASSERT_NE(pasted, nullptr);
    EXPECT_EQ(LookAt(pasted, 0).size, int(shown.GetSize()));
    EXPECT_EQ(LookAt(pasted, 0).bold, shown.IsBold());
    if (shownColour >= 0) {
        const CZorTextBrush& brush = pasted->GetString()->At(0).GetRunFormat().GetBrush();
        EXPECT_EQ(BrushColour(brush.GetBrush().Get(), target), shownColour);
    }
    EXPECT_EQ(pasted->GetDocument()->ParagraphAt(0)->GetParaData().GetAlignment(), data.GetAlignment());
}

// A bulleted text copied as HTML comes back with the bullets, margins and
// indents its paragraphs show and its text anchor; programs without VML read
// each bullet before its paragraph.
TEST_F(HtmlFromPrograms, ACopyKeepsItsBulletsIndentsAndAnchor)
{
    // The paragraph data each paragraph of the text shows.
    const auto shownData = [](const CZorTextObject* text) {
        std::vector<CZorTextParaData> shown;
        TextStyleContext styles(const_cast<CZorTextObject*>(text));
        for (int p = 0; p < text->GetDocument()->ParagraphCount(); ++p) {
            const CZorTextParagraph* paragraph = text->GetDocument()->ParagraphAt(p);
            EnsureTextLevelStyle(styles, paragraph->GetLevel(), 0);
            CZorTextParaData data;
            if (!ResolveParaDataInto(*paragraph, data, styles)) data = paragraph->GetParaData();
            shown.push_back(data);
        }
        return shown;
    };
    CZorSlidePage* source = nullptr;
    const CZorTextObject* text = nullptr;
    const int slides = int(document->GetPresentation()->GetSlides().GetCount());
    for (int s = 1; s < slides && !text; ++s) {
        source = Slide(s);
        const Qel::Shape::Forms& forms = source->GetContent().GetForms();
        for (int i = 0; i < int(forms.GetCount()) && !text; ++i) {
            const CZorTextObject* candidate = TextOf(forms.GetAt(i).Get());
            if (!candidate || Words(Characters(candidate)).empty()) continue;
            for (const CZorTextParaData& data : shownData(candidate))
                if (data.GetBulletKind() == ZorBulletCharacter && data.GetBulletCode() != 0) text = candidate;
        }
    }
    ASSERT_NE(text, nullptr) << "no bulleted text in the sample";
    const std::vector<CZorTextParaData> shown = shownData(text);

    const std::u16string path = CopyAsHtml(source);
    std::ifstream in(std::filesystem::path(QelUtf16ToUtf8(path)), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    EXPECT_NE(bytes.str().find("mso-list:Ignore"), std::string::npos);

    const size_t before = size_t(target->GetContent().GetForms().GetCount());
    ASSERT_EQ(Paste(path), 1);
    const CZorTextObject* pasted = nullptr;
    for (Form* form : Added(target, before))
        if (TextOf(form) && Characters(TextOf(form)) == Characters(text)) pasted = TextOf(form);
    ASSERT_NE(pasted, nullptr) << "the bullets came back as text";
    EXPECT_EQ(pasted->GetDocument()->GetAnchor(), text->GetDocument()->GetAnchor());
    ASSERT_EQ(pasted->GetDocument()->ParagraphCount(), int(shown.size()));
    // Lengths travel in hundredths of a point.
    const float tolerance = Qel::Shape::InchesToUnits(1.0f) / 7200.0f;
    for (int p = 0; p < int(shown.size()); ++p) {
        SCOPED_TRACE(p);
        const CZorTextParagraph* paragraph = pasted->GetDocument()->ParagraphAt(p);
        if (paragraph->GetLength() <= 1) continue; // an empty paragraph shows no bullet
        const CZorTextParaData& data = paragraph->GetParaData();
        const bool bulleted = shown[size_t(p)].GetBulletKind() == ZorBulletCharacter;
        EXPECT_EQ(data.GetBulletKind() == ZorBulletCharacter, bulleted);
        if (bulleted) {
            EXPECT_EQ(data.GetBulletCode(), shown[size_t(p)].GetBulletCode());
        }
        EXPECT_NEAR(data.GetLeftMargin(), shown[size_t(p)].GetLeftMargin(), tolerance);
        EXPECT_NEAR(data.GetIndent(), shown[size_t(p)].GetIndent(), tolerance);
    }
}

// A pasted table is a grid of 40 mm columns and 10 mm rows (at least:
// rows grow to hold their text), whatever the text asks for or the cells'
// WIDTH gives.
TEST_F(HtmlFromPrograms, TableColumnsAreFortyMillimetresWide)
{
    const std::filesystem::path path = folder / "columns.html";
    std::ofstream(path) << "<html><body><table><tr><td>No</td><td>A longer description of it</td>"
                           "<td width=192>Given</td></tr><tr><td>1</td><td>short</td><td>x</td></tr>"
                           "</table></body></html>";
    const size_t before = size_t(target->GetContent().GetForms().GetCount());
    EXPECT_EQ(Paste(Wide(path.string())), 1);
    const Qel::Shape::Table::Table* table = nullptr;
    for (Form* form : Added(target, before))
        if (const Qel::Shape::Table::Table* found = Qel::Shape::Table::TableFromForm(form)) table = found;
    ASSERT_NE(table, nullptr);
    const std::vector<float>& grid = table->GetData().grid;
    ASSERT_EQ(grid.size(), 3u);
    for (float width : grid)
        EXPECT_NEAR(width, Qel::Shape::MillimetresToUnits(40.0f), 1.0f);
    ASSERT_EQ(table->GetRowCount(), 2u);
    for (uint32_t r = 0; r < 2; ++r)
        EXPECT_GE(table->GetRow(r)->height, Qel::Shape::MillimetresToUnits(10.0f) - 1.0f);
}

// An Office list's "ignore" span is the item's mark: a bullet sign becomes
// the paragraph's bullet, a number stays before the item's text.
TEST_F(HtmlFromPrograms, OfficeListMarksBecomeBulletsAndNumbers)
{
    const std::filesystem::path html = folder / "list.html";
    std::ofstream(html) << "<html xmlns:o=\"urn:schemas-microsoft-com:office:office\" "
                           "xmlns:w=\"urn:schemas-microsoft-com:office:word\"><body>"
                           "<p class=MsoListParagraph style='margin-left:36.0pt;text-indent:-18.0pt;"
                           "mso-list:l0 level1 lfo1'><span style='font-family:Symbol'><span "
                           "style='mso-list:Ignore'>\xC2\xB7</span></span>Alpha item</p>"
                           "<p class=MsoListParagraph style='mso-list:l1 level1 lfo2'><span "
                           "style='mso-list:Ignore'>2.</span>Beta item</p></body></html>";
    ASSERT_FALSE(PasteText(html, nullptr, false).empty());
    int index = 0;
    const CZorTextObject* text = FindWord(u"Alpha item", index);
    ASSERT_NE(text, nullptr);
    const CZorTextParaData& alpha = text->GetDocument()->ParagraphAt(0)->GetParaData();
    EXPECT_EQ(alpha.GetBulletKind(), ZorBulletCharacter);
    EXPECT_EQ(alpha.GetBulletCode(), 0x2022);
    EXPECT_NEAR(alpha.GetLeftMargin(), Qel::Shape::InchesToUnits(0.5f), 1.0f);
    EXPECT_NEAR(alpha.GetIndent(), -Qel::Shape::InchesToUnits(0.25f), 1.0f);
    EXPECT_EQ(Words(Characters(text)).front(), u"Alpha");
    EXPECT_NE(FindWord(u"2.\tBeta item", index), nullptr);
}

} // namespace HtmlPasteTest
