// Table style values, style records, the style list with its default style,
// the built-in gallery and the table engine.
#include "shape/core/guidtext.h"
#include "shape/style/effectlist.h"
#include "shape/style/effectstyle.h"
#include "shape/style/formatscheme.h"
#include "shape/style/theme.h"
#include "shape/table/style/tablestylesettings.h"
#include "tests/shape/table/tabletesthelpers.h"

#include <gtest/gtest.h>

using namespace TableTest;

namespace {

// The GUID starts zeroed and is filled from the braced text form. The gallery test passes its
// digits in lower case too, so an id's spelling need not match the case used elsewhere.
GUID Parse(const char16_t* text)
{
    GUID id{};
    Qel::Util::ParseGuidOrCreate(id, CQelStringW(text));
    return id;
}

// A theme whose line style 1 is a 3-pixel pen of the placeholder colour.
std::unique_ptr<Theme> ThemeWithLineStyle()
{
    auto theme = Theme::CreateDefault(true);
    // The scheme is cloned, changed and then handed back, so the edit is made on a separate object
    // and not on the scheme the theme already holds.
    auto scheme = FormatScheme::Clone(theme->GetFormatScheme(false));
    scheme->SetLineStyle(
        1, UniquePtr<Pen>::Adopt(Pen::Create(
               Color::FromScheme(Color::kPhClr), 3 * kPx, Render::CompoundSingle, Render::DashSolid,
               Render::CapFlat, Render::JoinRound, Render::ArrowNone, Render::ArrowSizeMediumMedium,
               Render::ArrowNone, Render::ArrowSizeMediumMedium, Render::PenAlignCenter)));
    theme->SetFormatScheme(std::move(scheme));
    return theme;
}

// Counts its calls and keeps the last path, so a test can tell whether and from where a list read
// its styles. The list takes ownership of the loader, so tests take a raw pointer before the move
// and may use it only while the list lives.
class CountingLoader final : public TableStylesLoader
{
public:
    void Load(const CQelStringW& path, TableStyleMap& styles) override
    {
        ++loads;
        lastPath = path;
        // Assignment through the index operator replaces an entry already stored under the same
        // id, unlike the list's own Insert, which keeps the first one.
        for (auto& [id, style] : give)
            styles[id] = style;
    }
    int loads = 0;
    CQelStringW lastPath;
    // Styles handed out on Load. Fill it before the list loads; left empty, Load still counts as a
    // read but adds nothing.
    std::vector<std::pair<GUID, TableStylePtr>> give;
};

// Every call builds a new style with just a name and no parts, so tests can tell two styles apart
// by pointer or by name.
TableStylePtr NamedStyle(const char16_t* name)
{
    return TableStylePtr::Adopt(TableStyle::Create(CQelStringW(name)));
}

} // namespace

// A reference holds just an index and a colour, so the pen itself has to come from the theme's
// line style of that index. Without a theme there is nothing to look up and the result is empty.
TEST(TableStyleValues, LineReferenceResolvesOnlyAgainstATheme)
{
    const auto theme = ThemeWithLineStyle();
    auto border = PenInfo::CreateReference(StyleRef::Create(1, Color::FromRgb(0, 128, 0)));
    EXPECT_TRUE(border->Resolve(nullptr).IsEmpty());
    const UniquePtr<Pen> pen = border->Resolve(theme.get());
    ASSERT_TRUE(pen.Get());
    EXPECT_FLOAT_EQ(pen->GetWidth(), 3 * kPx);
    const auto* fill = dynamic_cast<const SolidBrush*>(pen->GetBrush().Get());
    ASSERT_NE(fill, nullptr);
    // The width of 3 pixels comes from the theme's pen, while the colour comes from the reference:
    // its green takes the place of the placeholder colour in the theme's brush.
    EXPECT_EQ(fill->GetColor(), Color::FromRgb(0, 128, 0));
    // A direct value wins without a theme.
    const UniquePtr<Pen> own = Line(1, 2, 3, 1);
    // The pointers are compared, so the very pen that was stored must come back, not an equal
    // copy.
    EXPECT_EQ(PenInfo::CreateValue(own)->Resolve(nullptr).Get(), own.Get());
}

TEST(TableStyleValues, BackgroundEffectWithoutEffectsResolvesToNothing)
{
    const auto theme = Theme::CreateDefault(true);
    TableBackground background;
    // The effect style exists, but its effect list has no entries and its 3-D parts are null.
    // Resolving must report this as nothing instead of returning an empty list.
    background.SetEffect(EffectInfo::CreateValue(UniquePtr<EffectStyle>::Adopt(EffectStyle::Create(
        UniquePtr<Scene3D>(), UniquePtr<Sp3D>(), UniquePtr<Effects>::Adopt(Effects::Create())))));
    EXPECT_TRUE(background.ResolveEffects(theme.get()).IsEmpty());
    // Effect references 0 and 1000 name no effect style.
    background.SetEffect(EffectInfo::CreateReference(StyleRef::Create(1000, Color())));
    EXPECT_TRUE(background.ResolveEffects(theme.get()).IsEmpty());
}

TEST(TableStyleValues, TextStylesMergeItemByItem)
{
    const auto fontRef =
        UniquePtr<FontRef>::Adopt(FontRef::Create(kFontRefMinor, Color::FromScheme(Color::kDk1)));
    const auto font = UniquePtr<FontSet>::Adopt(
        std::make_unique<FontSet>(ThemeFont::Create(CQelStringW(u"Arial"), 1, 0), nullptr, nullptr));
    struct Case
    {
        int32_t ownBold, otherBold, mergedBold;
    };
    // A bold value of 0 means unset. With 1 against 2 the own value stays 1, with 0 against 2 the
    // missing value is taken, and with 2 against 0 the unset other value must not wipe out the 2.
    for (const Case c : {Case{1, 2, 1}, Case{0, 2, 2}, Case{2, 0, 2}}) {
        TableTextStyle own;
        own.SetFontRef(fontRef);
        own.SetBold(c.ownBold);
        TableTextStyle other;
        other.SetFont(font);
        other.SetBold(c.otherBold);
        // Italic and colour are left unset in the receiving style, so both must come over from the
        // other one.
        other.SetItalic(kOnOffOff);
        other.SetColor(UniquePtr<Color>::Adopt(std::make_unique<Color>(Color::FromRgb(9, 9, 9))));
        own.MergeMissing(other);
        // The font reference and the font are one item: the reference stays
        // and the font is not taken.
        EXPECT_EQ(own.GetFontRef().Get(), fontRef.Get());
        EXPECT_TRUE(own.GetFont().IsEmpty());
        EXPECT_EQ(own.GetBold(), c.mergedBold);
        EXPECT_EQ(own.GetItalic(), kOnOffOff);
        EXPECT_EQ(own.GetColor().Get(), other.GetColor().Get());
    }
}

// Adopting a value equal to one already held gives the pooled object and drops the new one, so
// pointer equality stands for value equality among live values.
TEST(TableStyleValues, EqualValuesAreSharedAndLeaveWithTheirLastHolder)
{
    auto* colors = Qel::Memory::UniquePtrCollection<Color>::Instance();
    // The collection is shared by the whole process and may already hold colours, so the checks
    // compare with this starting count and not with zero.
    const size_t before = colors->GetCount();
    {
        // Both styles live in an inner scope so that their destructors release the colour before
        // the final count is taken.
        TableTextStyle a, b;
        a.SetColor(UniquePtr<Color>::Adopt(std::make_unique<Color>(Color::FromScheme(Color::kAccent6))));
        b.SetColor(UniquePtr<Color>::Adopt(std::make_unique<Color>(Color::FromScheme(Color::kAccent6))));
        EXPECT_EQ(a.GetColor().Get(), b.GetColor().Get());
        EXPECT_EQ(colors->GetCount(), before + 1);
        EXPECT_TRUE(a == b);
        // Styles that differ only in their font reference differ.
        a.SetFontRef(FontRef::Create(kFontRefMajor, Color()));
        b.SetFontRef(FontRef::Create(kFontRefMinor, Color()));
        EXPECT_FALSE(a == b);
    }
    EXPECT_EQ(colors->GetCount(), before);
}

// Copying a style shares its parts by pointer but gives the copy a background object of its own,
// whose fill is shared again. Editing a copy's background therefore leaves the original's alone,
// while a part reached through either style is the same object.
TEST(TableStyleRecords, CopiesShareParts_ComparisonsGoByValue)
{
    TableStyle style(CQelStringW(u"Grid"));
    style.SetPart(kPartWholeTbl, MakePart({FillValue(1, 2, 3), {}}));
    auto background = std::make_unique<TableBackground>();
    background->SetFill(FillValue(4, 5, 6));
    style.SetBackground(std::move(background));

    const TableStyle copy(style);
    EXPECT_TRUE(copy == style);
    EXPECT_EQ(copy.GetPart(kPartWholeTbl).Get(), style.GetPart(kPartWholeTbl).Get());
    EXPECT_NE(copy.GetBackground(), style.GetBackground());
    EXPECT_EQ(copy.GetBackground()->GetFill().Get(), style.GetBackground()->GetFill().Get());

    // A separately built part with equal content compares equal.
    TableStyle rebuilt(CQelStringW(u"Grid"));
    rebuilt.SetPart(kPartWholeTbl, MakePart({FillValue(1, 2, 3), {}}));
    auto bg = std::make_unique<TableBackground>();
    bg->SetFill(FillValue(4, 5, 6));
    rebuilt.SetBackground(std::move(bg));
    EXPECT_TRUE(rebuilt == style);
    // One colour component changed from 3 to 4 is enough to make the styles differ, so the
    // comparison reaches into the part's fill.
    rebuilt.SetPart(kPartWholeTbl, MakePart({FillValue(1, 2, 4), {}}));
    EXPECT_FALSE(rebuilt == style);
    TableStyle renamed(style);
    // Names compare with case: "grid" is not "Grid", even though all else in the copy is equal.
    renamed.SetName(CQelStringW(u"grid"));
    EXPECT_FALSE(renamed == style);

    // An empty part element still makes a part.
    style.SetPart(kPartFirstRow, CellPropertyPtr::Adopt(std::make_unique<CellProperty>(nullptr, nullptr)));
    ASSERT_TRUE(style.GetPart(kPartFirstRow).Get());
    EXPECT_EQ(style.GetPart(kPartFirstRow)->GetCellStyle(), nullptr);
    EXPECT_TRUE(style.GetPart(kPartLastRow).IsEmpty());

    // A part bag entry of another kind is refused.
    style.GetParts()->SetValue<int>(Qel::Property::PropertyKey(kPartBand1H), 1, 1);
    EXPECT_THROW(style.SetPart(kPartBand1H, CellPropertyPtr()), Qel::Property::BadCast);
}

// A lookup tries the given id, then the list's default id, and gives an empty pointer when both
// are missing.
TEST(TableStyleList, UnknownIdsFallBackToTheDefaultStyle)
{
    auto owned = std::make_unique<CountingLoader>();
    CountingLoader* loader = owned.get();
    const TableStylePtr fallback = NamedStyle(u"Default");
    const TableStylePtr other = NamedStyle(u"Other");
    loader->give = {{DefaultTableStyleId(), fallback}, {StyleId(7), other}};
    const TableStyleListPtr list = TableStyleList::Create(
        SharePtr<TableStylesLoader>::Adopt(std::move(owned)), CQelStringW(u"/data/TableStyles.xml"));
    EXPECT_TRUE(Qel::Util::GuidEquals(list->defaultId, Parse(u"{01A66EDD-3DAB-4C5B-A090-DC80EC1FD486}")));

    EXPECT_EQ(list->FindStyle(StyleId(7)).Get(), other.Get());
    EXPECT_EQ(list->FindStyle(StyleId(99)).Get(), fallback.Get());
    // Two lookups, one of them a miss, led to a single load.
    EXPECT_EQ(loader->loads, 1);
    EXPECT_EQ(loader->lastPath, CQelStringW(u"/data/TableStyles.xml"));

    // The first style stored under an id stays.
    list->Insert(StyleId(7), NamedStyle(u"Later"));
    EXPECT_EQ(list->FindStyle(StyleId(7)).Get(), other.Get());

    // Without its default style a list finds nothing for unknown ids.
    list->styles.erase(list->defaultId);
    EXPECT_TRUE(list->FindStyle(StyleId(99)).IsEmpty());
}

TEST(TableStyleList, ReadsItsFileOnceEvenWhenItDefinedNothing)
{
    auto owned = std::make_unique<CountingLoader>();
    CountingLoader* loader = owned.get();
    const TableStyleListPtr list =
        TableStyleList::Create(SharePtr<TableStylesLoader>::Adopt(std::move(owned)), CQelStringW(u"x"));
    EXPECT_TRUE(list->FindStyle(StyleId(1)).IsEmpty());
    EXPECT_TRUE(list->FindStyle(StyleId(1)).IsEmpty());
    EXPECT_EQ(loader->loads, 1);
    // A list without a loader never counts as loaded.
    const TableStyleListPtr own = TableStyleList::Create(SharePtr<TableStylesLoader>(), CQelStringW());
    own->FindStyle(StyleId(1));
    EXPECT_FALSE(own->loaded);
}

// Find answers with the pair of group and index, or -1 for both when the id is not built in. The
// first id looked up here is also the default id of a new style list.
TEST(TableStyleGallery, FindsBuiltInIdsByGroupAndIndex)
{
    EXPECT_EQ(TableStyleGallery::Find(Parse(u"{01A66EDD-3DAB-4C5B-A090-DC80EC1FD486}")),
              std::make_pair(2, 1));
    EXPECT_EQ(TableStyleGallery::Find(Parse(u"{501a1dfc-ddfa-4ce8-b061-16488a30120d}")),
              std::make_pair(3, 13));
    EXPECT_EQ(TableStyleGallery::Find(StyleId(5)), std::make_pair(-1, -1));
    // Asserted, not just expected, because the loop below dereferences groups 0 to 3.
    ASSERT_EQ(TableStyleGallery::GetGroupCount(), 4);
    size_t total = 0;
    for (int g = 0; g < 4; ++g)
        total += TableStyleGallery::GetGroup(g)->size();
    EXPECT_EQ(total, 77u);
    EXPECT_THROW(TableStyleGallery::GetGroup(4), std::out_of_range);
}

TEST(TableEngine, InitNeedsTheEditorEngine)
{
    // Both engines are singletons that an earlier test may have left running. Ending them first
    // makes sure that the uninitialized state seen below results from this Init call.
    EditorEngine::Instance()->Terminate();
    TableEngine* engine = TableEngine::Instance();
    engine->Term();
    engine->Init(SharePtr<TableStylesLoader>(), CQelStringW(u"/x"), nullptr, {});
    EXPECT_FALSE(engine->IsInitialized());
    EXPECT_TRUE(engine->GetStyleList().IsEmpty());

    // The scope brings up the editor engine and then the table engine, so the same singleton that
    // refused Init above is now ready.
    const EngineScope scope(false);
    EXPECT_TRUE(engine->IsInitialized());
    EXPECT_NEAR(engine->GetMinimumExtent(), 35560.0f, 0.01f);
}

// The draw pen is one point wide, 1/72 inch. Eraser mode answers with a pen of twice that width
// and an empty brush, and leaving the mode gives back the same draw pen object.
TEST(TableEngine, EraserModeHidesTheDrawPen)
{
    const EngineScope scope(false);
    TableEngine* engine = TableEngine::Instance();
    const UniquePtr<Pen> drawPen = engine->GetDrawPen();
    ASSERT_TRUE(drawPen.Get());
    EXPECT_FLOAT_EQ(drawPen->GetWidth(), kInch / 72);
    engine->SetEraserMode(true);
    const UniquePtr<Pen> eraser = engine->GetDrawPen();
    EXPECT_NE(eraser.Get(), drawPen.Get());
    EXPECT_EQ(eraser->GetBrush()->GetType(), Brush::kEmpty);
    EXPECT_FLOAT_EQ(eraser->GetWidth(), kInch / 36);
    engine->SetEraserMode(false);
    EXPECT_EQ(engine->GetDrawPen().Get(), drawPen.Get());
}

// Setting an own style clears the id and setting an id drops the own style, so one source at most
// is in force. Ids are held by pointer but compared by their contents.
TEST(TableStyleSettings, OwnStyleAndIdExcludeEachOther_IdsCompareByValue)
{
    TableStyleSettings a, b;
    EXPECT_EQ(a.GetFlags(), kDefaultTableOptions);
    a.SetStyleId(StyleId(3));
    b.SetStyleId(StyleId(3));
    EXPECT_FALSE(a != b);
    b.SetStyleId(StyleId(4));
    EXPECT_TRUE(a != b);

    a.SetOwnStyle(TableStyle::Create(CQelStringW(u"Own")));
    EXPECT_EQ(a.GetStyleId(), nullptr);
    EXPECT_EQ(a.GetStyle()->GetName(), CQelStringW(u"Own"));
    const TableStyleSettings copy(a);
    // The copy gets its own clone of the style, yet the settings still compare equal because own
    // styles are compared by value.
    EXPECT_NE(copy.GetOwnStyle(), a.GetOwnStyle());
    EXPECT_FALSE(copy != a);
    a.SetStyleId(StyleId(3));
    EXPECT_EQ(a.GetOwnStyle(), nullptr);
}

// The test sets no corner bit itself: SetFlag derives them from the row and column options,
// raising them and clearing them again as those change.
TEST(TableStyleSettings, CornerBitsFollowTheRowAndColumnOptions)
{
    TableStyleSettings s;
    s.SetFlag(kOptionLastCol, true);
    EXPECT_TRUE(s.GetFlag(kOptionNeCell));
    EXPECT_FALSE(s.GetFlag(kOptionNwCell));
    s.SetFlag(kOptionLastCol, false);
    EXPECT_FALSE(s.GetFlag(kOptionNeCell));
    s.SetFlag(kOptionLastRow, true);
    s.SetFlag(kOptionFirstCol, true);
    EXPECT_TRUE(s.GetFlag(kOptionSwCell));
    EXPECT_TRUE(s.GetFlag(kOptionNwCell));
    // Bit 63 is never stored.
    s.SetFlag(63, true);
    EXPECT_FALSE(s.GetFlag(63));
}

// GetStyle asks the document's list first and then the engine's, so equal ids from two documents
// do not mix once each has set its own list.
TEST(TableStyleSettings, TheDocumentsOwnStylesComeFirst)
{
    const EngineScope scope(false);
    // Another document brought its own style under the same id first.
    scope.list->Insert(StyleId(42), NamedStyle(u"Theirs"));
    const TableStyleListPtr mine = TableStyleList::Create(SharePtr<TableStylesLoader>(), CQelStringW());
    mine->Insert(StyleId(42), NamedStyle(u"Mine"));

    TableStyleSettings settings;
    settings.SetStyleId(StyleId(42));
    EXPECT_EQ(settings.GetStyle()->GetName(), CQelStringW(u"Theirs"));
    settings.SetDocumentStyles(mine);
    EXPECT_EQ(settings.GetStyle()->GetName(), CQelStringW(u"Mine"));
    // Ids the document does not have go to the engine's list.
    settings.SetStyleId(StyleId(43));
    // Id 43 is in neither list, and neither has a default style to fall back on, so the result is
    // empty.
    EXPECT_TRUE(settings.GetStyle().IsEmpty());
}
