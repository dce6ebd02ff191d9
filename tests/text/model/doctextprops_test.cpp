// Document-side paragraph and run properties: copies, merges (own values
// win, missing ones shared from the other record), equality including the
// attributes, and the percentage helpers.
#include "text/model/doctextprops.h"

#include "shape/style/color.h"

#include <gtest/gtest.h>

namespace {

using Qel::Memory::SharePtr;

// Sets only the typeface and leaves the other fields at their defaults. The caller gets sole
// ownership and moves it into a setter such as SetFace or SetBulletFace.
std::unique_ptr<TextFace> TextPropsFace(const char16_t* name)
{
    auto face = std::make_unique<TextFace>();
    face->typeface = name;
    return face;
}

TEST(DocTextProperties, NewRecordsAndCopies)
{
    EXPECT_TRUE(TextFace().typeface == u"+mn-ea"); // the minor East Asian theme font, with its plus

    DocTextParagraphProperties para;
    ParamSetInt(para.GetAttributes(), DocParaKey::MarL, 457200, PARAM_ULONG);
    para.SetLineSpacing(std::make_unique<TextSpacing>(TextSpacing{90000, 0}));
    auto bullet = std::make_unique<TextBullet>();
    bullet->SetAutoNumber(std::make_unique<TextAutoNumber>(TextAutoNumber{3, 5}));
    para.SetBullet(std::move(bullet));
    para.SetBulletColour(
        SharePtr<Qel::Shape::Color>::Adopt(std::make_unique<Qel::Shape::Color>(1, 2, 3, 1.0f)));
    TabStopList stops;
    stops.push_back({914400, 1});
    para.SetTabStops(stops);
    // A face inside the default run gives the copy a second level to descend: paragraph, run,
    // face. The face pointers are compared further down to show that the inner level is copied
    // too.
    auto run = std::make_unique<DocTextRunProperties>();
    run->SetFace(DocTextRunProperties::kLatin, TextPropsFace(u"Arial"));
    para.SetDefaultRunProperties(std::move(run));
    // Set to a non-zero value so that the reset in the copy shows. Equality still holds
    // afterwards, so this flag takes no part in Equals.
    para.converted = 1;

    const auto copy = para.Clone();
    EXPECT_EQ(copy->converted, 0);
    EXPECT_TRUE(copy->Equals(para));
    // Members are copies, the bullet shares its numbering.
    EXPECT_NE(copy->GetLineSpacing().Get(), para.GetLineSpacing().Get());
    EXPECT_NE(copy->GetBullet().Get(), para.GetBullet().Get());
    // The one pointer expected to match: the bullet object is new, but both bullets refer to the
    // same numbering record, so an in-place change to it would show in both paragraphs.
    EXPECT_EQ(copy->GetBullet()->numbering.Get(), para.GetBullet()->numbering.Get());
    EXPECT_NE(copy->GetBulletColour().Get(), para.GetBulletColour().Get());
    EXPECT_NE(copy->GetDefaultRunProperties()->GetFace(DocTextRunProperties::kLatin).Get(),
              para.GetDefaultRunProperties()->GetFace(DocTextRunProperties::kLatin).Get());
    // Separate attribute sets let either paragraph change an attribute without altering the other.
    EXPECT_NE(copy->GetAttributes().Get(), para.GetAttributes().Get());
}

TEST(DocTextProperties, EqualityCoversMembersAndAttributes)
{
    struct Case
    {
        const char* what;
        // A plain function pointer is enough because the lambdas capture nothing. Each one changes
        // a single member, so a failure points at that member through the printed label.
        void (*change)(DocTextParagraphProperties&);
    } cases[] = {
        {"alignment attribute",
         [](DocTextParagraphProperties& p) {
             ParamSetInt(p.GetAttributes(), DocParaKey::Algn, 1, PARAM_UINT16);
         }},
        {"space before",
         [](DocTextParagraphProperties& p) { p.SetSpaceBefore(std::make_unique<TextSpacing>()); }},
        {"bullet face", [](DocTextParagraphProperties& p) { p.SetBulletFace(TextPropsFace(u"Wingdings")); }},
        {"tab stops",
         [](DocTextParagraphProperties& p) {
             TabStopList stops;
             stops.push_back({1, 0});
             p.SetTabStops(stops);
         }},
        {"default run size",
         [](DocTextParagraphProperties& p) {
             // Here the other paragraph has no default run at all, so this case shows only that
             // presence counts. The size itself is compared by the two run records after the loop.
             auto run = std::make_unique<DocTextRunProperties>();
             ParamSetInt(run->GetAttributes(), DocRunKey::Sz, 2400, PARAM_ULONG);
             p.SetDefaultRunProperties(std::move(run));
         }},
    };
    for (const Case& c : cases) {
        // A fresh pair for each case keeps earlier changes from piling up and hiding a member that
        // Equals ignores.
        DocTextParagraphProperties a;
        DocTextParagraphProperties b;
        EXPECT_TRUE(a.Equals(b)) << c.what;
        c.change(b);
        EXPECT_FALSE(a.Equals(b)) << c.what;
        // Checked in both directions because the member is absent on the left in one call and on
        // the right in the other.
        EXPECT_FALSE(b.Equals(a)) << c.what;
        // Also catches a member that Clone forgets to carry over.
        EXPECT_TRUE(b.Clone()->Equals(b)) << c.what;
    }
    // Default run properties that differ only in their size differ.
    DocTextRunProperties small;
    DocTextRunProperties large;
    ParamSetInt(small.GetAttributes(), DocRunKey::Sz, 1800, PARAM_ULONG);
    ParamSetInt(large.GetAttributes(), DocRunKey::Sz, 2400, PARAM_ULONG);
    EXPECT_FALSE(small.Equals(large));
    // Two absent records count as equal, while a present record never equals an absent one, even
    // on the left.
    EXPECT_TRUE(SameDocRunProperties(nullptr, nullptr));
    EXPECT_FALSE(SameDocRunProperties(&small, nullptr));
}

TEST(DocTextProperties, MergesKeepOwnValuesAndShareMissingOnes)
{
    DocTextParagraphProperties own;
    // MarL is set on both sides (100 against 200) to show which value wins; MarR exists only in
    // the other record (300) to show that gaps are filled.
    ParamSetInt(own.GetAttributes(), DocParaKey::MarL, 100, PARAM_ULONG);
    own.SetLineSpacing(std::make_unique<TextSpacing>(TextSpacing{80000, 0}));
    DocTextParagraphProperties other;
    ParamSetInt(other.GetAttributes(), DocParaKey::MarL, 200, PARAM_ULONG);
    ParamSetInt(other.GetAttributes(), DocParaKey::MarR, 300, PARAM_ULONG);
    other.SetLineSpacing(std::make_unique<TextSpacing>(TextSpacing{120000, 0}));
    auto bullet = std::make_unique<TextBullet>();
    bullet->SetCharacter(CQelStringW(u"-"));
    other.SetBullet(std::move(bullet));
    auto otherRun = std::make_unique<DocTextRunProperties>();
    // The runs overlap in the same way: size is in both, while bold and the East Asian face are
    // only here and the Latin face only in the own run.
    ParamSetInt(otherRun->GetAttributes(), DocRunKey::Sz, 2400, PARAM_ULONG);
    ParamSetInt(otherRun->GetAttributes(), DocRunKey::B, 1, PARAM_UINT8);
    otherRun->SetFace(DocTextRunProperties::kEastAsian, TextPropsFace(u"NanumGothic"));
    other.SetDefaultRunProperties(std::move(otherRun));
    auto ownRun = std::make_unique<DocTextRunProperties>();
    ParamSetInt(ownRun->GetAttributes(), DocRunKey::Sz, 1800, PARAM_ULONG);
    ownRun->SetFace(DocTextRunProperties::kLatin, TextPropsFace(u"Arial"));
    own.SetDefaultRunProperties(std::move(ownRun));

    // Merging from null reports 0 and comes first, so the values checked below result from the
    // real merge alone.
    EXPECT_EQ(own.MergeFrom(nullptr), 0);
    // A fatal assertion, since the lines below dereference members that rely on the merge having
    // worked.
    ASSERT_EQ(own.MergeFrom(&other), 1);
    EXPECT_EQ(ParamGetInt(own.GetAttributes(), DocParaKey::MarL), 100);
    EXPECT_EQ(ParamGetInt(own.GetAttributes(), DocParaKey::MarR), 300);
    EXPECT_EQ(own.GetLineSpacing()->value, 80000);
    EXPECT_EQ(own.GetBullet().Get(), other.GetBullet().Get()); // shared
    // The own default run is neither kept whole nor replaced but merged item by item: size stays
    // 1800 while bold arrives from the other run.
    const DocTextRunProperties& run = *own.GetDefaultRunProperties();
    EXPECT_EQ(ParamGetInt(run.GetAttributes(), DocRunKey::Sz), 1800);
    EXPECT_EQ(ParamGetInt(run.GetAttributes(), DocRunKey::B), 1);
    EXPECT_TRUE(run.GetFace(DocTextRunProperties::kLatin)->typeface == u"Arial");
    EXPECT_EQ(run.GetFace(DocTextRunProperties::kEastAsian).Get(),
              other.GetDefaultRunProperties()->GetFace(DocTextRunProperties::kEastAsian).Get());

    // Attribute sets completed from another: own items win.
    CQelParameterSet held;
    // With no attributes on either side the result is 0 and there is nothing to hold.
    EXPECT_EQ(MergeMissingItems(held, CQelParameterSet()), 0);
    ASSERT_EQ(MergeMissingItems(held, other.GetAttributes()), 1);
    // An empty target receives its own set, not a reference to the source's. The edits below
    // depend on this: removing MarR from a shared set would also remove it from the source.
    EXPECT_NE(held.Get(), other.GetAttributes().Get());
    ParamSetInt(held, DocParaKey::MarL, 5, PARAM_ULONG);
    held->RemoveItem(DocParaKey::MarR);
    // The target now has MarL 5 and no MarR, the source 200 and 300. The merge leaves 5 alone and
    // brings back 300.
    ASSERT_EQ(MergeMissingItems(held, other.GetAttributes()), 1);
    EXPECT_EQ(ParamGetInt(held, DocParaKey::MarL), 5);
    EXPECT_EQ(ParamGetInt(held, DocParaKey::MarR), 300);
    // An empty source still yields 1 because the target already holds attributes, so the result
    // does not tell whether anything was added.
    EXPECT_EQ(MergeMissingItems(held, CQelParameterSet()), 1);
}

TEST(DocTextProperties, RunAttributesAndPercentages)
{
    DocTextRunProperties run;
    EXPECT_TRUE(run.GetAltLanguage().IsEmpty());
    ParamSetString(run.GetAttributes(), DocRunKey::AltLang, u"ko-KR");
    EXPECT_TRUE(run.GetAltLanguage() == u"ko-KR");
    // Any non-zero input is expected to be stored as 1, hence the 7.
    run.SetEmbossed(7);
    EXPECT_EQ(ParamGetInt(run.GetAttributes(), DocRunKey::Embossed), 1);
    run.SetEmbossed(0);
    EXPECT_EQ(ParamGetInt(run.GetAttributes(), DocRunKey::Embossed), 0);

    // The helpers add 0.05 to the plain result: 50 / 200 * 100 = 25, giving 25.05. For a negative
    // ratio the offset follows the sign, giving -25.05 and not -24.95.
    EXPECT_FLOAT_EQ(RatioToPercent(200, 50), 25.05f);
    EXPECT_FLOAT_EQ(RatioToPercent(200, -50), -25.05f);
    // The reverse direction: 200 * 50 / 100 = 100, plus 0.05.
    EXPECT_FLOAT_EQ(PercentToValue(200, 50), 100.05f);
    // Zero takes the positive offset, so the result is 0.05 and not 0.
    EXPECT_FLOAT_EQ(PercentToValue(200, 0), 0.05f);
}

} // namespace
