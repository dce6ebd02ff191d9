/*
 * Checks how lists of effects, keyed by effect type, compare, get interned, and travel through
 * property bags. The helpers build a list from shared effects and export it to a bag, and the
 * tests import such bags into other lists, often with removal, quick colour or reset requests
 * added. The state stored beside each bag value matters as much as the value, since it can decide
 * whether an entry or request takes effect. Further tests cover colour resolution, drawing orders,
 * and which operations share effect objects and which copy them.
 */
#include "shape/style/effectlist.h"

#include "foundation/memory/uniqueptr.h"
#include "shape/style/coloreffects.h"
#include "shape/style/glow.h"
#include "shape/style/shadow.h"
#include "tests/shape/style/colortestcontext.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Qel::Shape;
using Qel::Memory::SharePtr;
using Qel::Memory::UniquePtr;
using Qel::Property::PropertyBag;
using Qel::Property::PropertyBagPtr;
using Qel::Util::Degree;
namespace Key = EffectKey;

namespace {

// Ownership moves from the typed pointer through a base class pointer into the shared one, so the
// argument is empty afterwards and nothing is copied.
template <class T>
SharePtr<Effect> Share(std::unique_ptr<T> effect)
{
    return SharePtr<Effect>::Adopt(std::unique_ptr<Effect>(std::move(effect)));
}

std::unique_ptr<Effects> List(std::initializer_list<SharePtr<Effect>> effects)
{
    // Set gets no key, so each effect is filed under its own type and the order of the arguments
    // does not affect the result.
    std::unique_ptr<Effects> list = Effects::Create();
    for (const auto& e : effects)
        list->Set(e);
    return list;
}

PropertyBagPtr Bag()
{
    return PropertyBag::CreateShared(false);
}

// A form import bag: the effects exported, then the given requests added.
PropertyBagPtr EffectListExported(const Effects& effects)
{
    PropertyBagPtr bag = PropertyBag::CreateShared(true);
    effects.ExportProperties(bag);
    return bag;
}

// Gives the keys in the list's own iteration order, so comparing two results checks both the
// members and their order.
std::vector<int32_t> Types(const Effects& list)
{
    std::vector<int32_t> types;
    for (const auto& entry : list.GetEffects())
        types.push_back(entry.first);
    return types;
}

} // namespace

TEST(Effects, ValuesCompareOrderAndIntern)
{
    // Each call makes a new effect object, so the equality below has to come from comparing values
    // and not pointers.
    auto glow = [] { return Share(Glow::Create(Color::FromRgb(1, 2, 3), 10.0f)); };
    auto reflection = [] { return Share(Reflection::Create()); };
    std::unique_ptr<Effects> a = List({glow(), reflection()});
    std::unique_ptr<Effects> b = List({reflection(), glow()});
    std::unique_ptr<Effects> onlyGlow = List({glow()});
    EXPECT_EQ(*a, *b);
    // The glow-only list matches the start of the longer one and therefore sorts before it. Equal
    // lists must not be less than each other in either direction, or they could not serve as keys
    // in an ordered container.
    EXPECT_TRUE(onlyGlow->Less(*a));
    EXPECT_FALSE(a->Less(*onlyGlow));
    EXPECT_FALSE(a->Less(*b));
    EXPECT_EQ(a->Find(EffectType::Glow)->GetType(), EffectType::Glow);
    EXPECT_TRUE(a->Find(EffectType::OuterShadow).IsEmpty());
    // Setting an empty pointer is ignored: no entry is added and none is lost, so the count stays
    // at 2.
    a->Set(SharePtr<Effect>());
    EXPECT_EQ(a->GetCount(), 2u);

    // Adopting hands the list over for interning. The second list has an equal value, so y ends up
    // with the same object as x. Neither a nor b may be used after the moves.
    UniquePtr<Effects> x = UniquePtr<Effects>::Adopt(std::move(a));
    UniquePtr<Effects> y = UniquePtr<Effects>::Adopt(std::move(b));
    EXPECT_EQ(x.Get(), y.Get());
    // x and y account for two of the three references counted.
    EXPECT_EQ(x.GetRefCount(), 3);

    // Copies are deep: changing a copy's effects leaves the interned list.
    std::unique_ptr<Effects> copy = x->Clone();
    EXPECT_NE(copy->Find(EffectType::Glow).Get(), x->Find(EffectType::Glow).Get());
    // Interned lists are shared by every equal holder, so a change reaching x through the copy
    // would alter all of them; x must still report 10.
    static_cast<Glow&>(*copy->Find(EffectType::Glow)).SetRadius(99.0f);
    EXPECT_EQ(static_cast<const Glow&>(*x->Find(EffectType::Glow)).GetRadius(), 10.0f);
}

TEST(Effects, ExportAndImportRoundTrip)
{
    std::unique_ptr<Effects> list =
        List({Share(Glow::Create(Color(255, 0, 0, 0.6f), 50800.0f)),
              Share(OuterShadow::Create(Color(0, 0, 0, 0.4f), 1.0f, Degree(90.0f), 2.0f, true)),
              Share(Reflection::Create(6350.0f, Degree(90.0f), 0.0f, 0.52f, 0.35f, -1.0f)),
              Share(BiLevel::Create(0.3f))});
    PropertyBagPtr bag = EffectListExported(*list);
    EXPECT_TRUE(bag->IsMerged());
    // One entry per effect: the glow, outer shadow, reflection and bi-level effect each take one
    // slot.
    EXPECT_EQ(bag->GetCount(), 4u);

    std::unique_ptr<Effects> back = Effects::Create();
    back->ImportProperties(bag);
    EXPECT_EQ(Types(*back), Types(*list));
    EXPECT_EQ(*back, *list);
}

TEST(Effects, RemovalRequestsAndMixedKeys)
{
    std::unique_ptr<Effects> list = List({Share(Glow::Create(Color::FromRgb(1, 1, 1), 1.0f)),
                                          Share(SoftEdge::Create()), Share(Reflection::Create())});
    PropertyBagPtr bag = Bag();
    // State 3 means that the sources disagree, so even a true value is not taken as a request and
    // the glow survives.
    bag->SetValue<bool>(Key::RemoveGlow, true, 3); // mixed: no request
    bag->SetValue<bool>(Key::RemoveSoftEdge, true, 1);
    // Only the presence of the key in a usable state is looked at, so a stored false still removes
    // the reflection.
    bag->SetValue<bool>(Key::RemoveReflection, false, 5); // presence counts
    list->ImportProperties(bag);
    EXPECT_EQ(Types(*list), (std::vector<int32_t>{EffectType::Glow}));

    // A shadow created from the bag and removed by the same bag.
    std::unique_ptr<Effects> shadows = List({Share(OuterShadow::Create())});
    PropertyBagPtr withRemoval = EffectListExported(*shadows);
    // The bag now holds both the shadow and the request to remove it. The target stays empty, so
    // removal has the last word over effects created from the same bag.
    withRemoval->SetValue<bool>(Key::RemoveOuterShadow, true, 1);
    std::unique_ptr<Effects> target = Effects::Create();
    target->ImportProperties(withRemoval);
    EXPECT_EQ(target->GetCount(), 0u);
}

TEST(Effects, QuickShadowColour)
{
    // Removal first, then a new outer shadow from the quick colour.
    std::unique_ptr<Effects> list =
        List({Share(OuterShadow::Create(Color::FromRgb(9, 9, 9), 1.0f, Degree(0.0f), 1.0f, true))});
    PropertyBagPtr bag = Bag();
    // The order is visible in the result. If the colour came first, it would go to the old shadow,
    // which would then be removed and leave none. With removal first, a new shadow is built from
    // the defaults checked below.
    bag->SetValue<bool>(Key::RemoveOuterShadow, true, 1);
    bag->SetValue<Color>(Key::QuickShadowColor, Color::FromRgb(10, 20, 30), 1);
    list->ImportProperties(bag);
    SharePtr<Effect> shadow = list->Find(EffectType::OuterShadow);
    ASSERT_FALSE(shadow.IsEmpty());
    const PropertyBagPtr& s = shadow->GetBag();
    // The quick colour is opaque, yet the new shadow has alpha 0.5. Blur and distance are 76200
    // EMU, which is 8 pixels at 9525 EMU each.
    EXPECT_EQ(s->GetValue<Color>(Key::ShadowColor), Color(10, 20, 30, 0.5f));
    EXPECT_FLOAT_EQ(s->GetValue<float>(Key::BlurRadius), 76200.0f);
    EXPECT_FLOAT_EQ(s->GetValue<float>(Key::Distance), 76200.0f);
    EXPECT_EQ(s->GetValue<Degree>(Key::Direction), Degree(45.0f));
    EXPECT_EQ(s->GetValue<Render::RectAlignStyle>(Key::Alignment), Render::kRectAlignCenter);
    EXPECT_EQ(s->GetState(Key::Alignment), 1);
    EXPECT_FALSE(s->GetValue<bool>(Key::RotateWithShape));

    // With a shadow in place only its colour changes (its alpha kept).
    PropertyBagPtr recolour = Bag();
    // This bag has no removal request, so the shadow made above is found and recoloured, and its
    // alpha of 0.5 outlives the opaque colour in the request.
    recolour->SetValue<Color>(Key::QuickShadowColor, Color::FromRgb(1, 2, 3), 1);
    list->ImportProperties(recolour);
    EXPECT_EQ(list->Find(EffectType::OuterShadow)->GetBag()->GetValue<Color>(Key::ShadowColor),
              Color(1, 2, 3, 0.5f));

    // With only an inner shadow, the inner shadow takes the colour.
    std::unique_ptr<Effects> inner =
        List({Share(InnerShadow::Create(Color::FromRgb(0, 0, 0), 1.0f, Degree(0.0f), 1.0f))});
    inner->ImportProperties(recolour);
    // No outer shadow is created beside the inner one; a new one is made only when the list has
    // neither.
    EXPECT_EQ(Types(*inner), (std::vector<int32_t>{EffectType::InnerShadow}));
    EXPECT_EQ(inner->Find(EffectType::InnerShadow)->GetBag()->GetValue<Color>(Key::ShadowColor),
              Color::FromRgb(1, 2, 3));
}

TEST(Effects, QuickGlowColour)
{
    PropertyBagPtr bag = Bag();
    bag->SetValue<Color>(Key::QuickGlowColor, Color::FromRgb(10, 20, 30), 1);
    std::unique_ptr<Effects> list = Effects::Create();
    list->ImportProperties(bag);
    const Glow& made = static_cast<const Glow&>(*list->Find(EffectType::Glow));
    // With no glow to recolour, one is made with alpha 0.6 and a radius of 101600 EMU; the request
    // supplies only red, green and blue.
    EXPECT_EQ(made.GetColor(), Color(10, 20, 30, 0.6f));
    EXPECT_FLOAT_EQ(made.GetRadius(), 101600.0f);

    std::unique_ptr<Effects> existing = List({Share(Glow::Create(Color(1, 1, 1, 0.3f), 7.0f))});
    existing->ImportProperties(bag);
    const Glow& kept = static_cast<const Glow&>(*existing->Find(EffectType::Glow));
    // An existing glow takes the new red, green and blue but keeps its alpha of 0.3 and its radius
    // of 7.
    EXPECT_EQ(kept.GetColor(), Color(10, 20, 30, 0.3f));
    EXPECT_EQ(kept.GetRadius(), 7.0f);
}

TEST(Effects, PictureEffectImport)
{
    // Fixed alpha and luminance entries holding defaults (state 2) create
    // nothing; other effects are created whatever the state.
    std::unique_ptr<Effects> defaults =
        List({Share(AlphaModFix::Create()), Share(Luminance::Create()), Share(Grayscale::Create())});
    PropertyBagPtr bag = EffectListExported(*defaults);
    // Each slot is written back with the bag it already held, so only the state changes, to 2.
    for (LONG slot : {Key::AlphaModFixSlot, Key::LuminanceSlot, Key::GrayscaleSlot})
        bag->SetValue<PropertyBagPtr>(slot, bag->GetValue<PropertyBagPtr>(slot), 2);
    std::unique_ptr<Effects> target = Effects::Create();
    PictureEffects::ImportProperties(*target, bag);
    EXPECT_EQ(Types(*target), (std::vector<int32_t>{EffectType::Grayscale}));

    // The reset request acts last.
    std::unique_ptr<Effects> bright = List({Share(Luminance::Create(0.7f, -0.7f))});
    PropertyBagPtr reset = EffectListExported(*bright);
    // Both requests carry state 3 and still act, unlike the mixed RemoveGlow request that
    // Effects::ImportProperties ignores. The target still holds the grayscale effect from the
    // import above, so its removal can be seen here.
    reset->SetValue<bool>(Key::ResetLuminance, true, 3);
    reset->SetValue<bool>(Key::RemoveGrayscale, true, 3);
    PictureEffects::ImportProperties(*target, reset);
    EXPECT_EQ(Types(*target), (std::vector<int32_t>{EffectType::Luminance}));
    const Luminance& lum = static_cast<const Luminance&>(*target->Find(EffectType::Luminance));
    // The bag brings 0.7 and -0.7, and the reset then puts both back to 0. Were the reset done
    // first, the imported values would remain.
    EXPECT_EQ(lum.GetBrightness(), 0.0f);
    EXPECT_EQ(lum.GetContrast(), 0.0f);
}

TEST(Effects, PlaceholderCloneAndResolution)
{
    Color ph = Color::FromScheme(Color::kPhClr);
    std::unique_ptr<Effects> style = List({Share(Glow::Create(ph, 1.0f)), Share(Reflection::Create())});
    // The clone gets its own glow with the placeholder replaced. The style list must keep its
    // placeholder so that it can be filled again with another colour.
    std::unique_ptr<Effects> filled = style->CloneWithPlaceholderColor(Color::FromScheme(Color::kAccent1));
    EXPECT_EQ(static_cast<const Glow&>(*filled->Find(EffectType::Glow)).GetColor(),
              Color::FromScheme(Color::kAccent1));
    EXPECT_EQ(static_cast<const Glow&>(*style->Find(EffectType::Glow)).GetColor(), ph);

    Testing::MapColorContext ctx;
    ctx.scheme[Color::kAccent1] = Color::FromRgb(7, 8, 9);
    // Resolving works in place on the list it is called on, turning the scheme colour into the RGB
    // value that the context maps it to.
    filled->ResolveColors(&ctx);
    EXPECT_EQ(static_cast<const Glow&>(*filled->Find(EffectType::Glow)).GetColor(), Color(7, 8, 9, 1.0f));
}

TEST(Effects, RenderOrders)
{
    // std::span has no equality operator, so the values are copied into a vector that can be
    // compared and printed.
    auto v = [](std::span<const int32_t> s) { return std::vector<int32_t>(s.begin(), s.end()); };
    // The sequence itself is under test, not just the set of types. 2001 leads the picture order
    // but comes last among the edge effects, and 1007 is in the picture order but not in the
    // colour order.
    EXPECT_EQ(v(PictureEffectOrder()),
              (std::vector<int32_t>{2001, 1000, 1001, 1002, 1003, 1004, 1005, 1006, 1007}));
    EXPECT_EQ(v(ColorEffectOrder()), (std::vector<int32_t>{1000, 1001, 1002, 1003, 1004, 1005, 1006}));
    EXPECT_EQ(v(EdgeEffectOrder()), (std::vector<int32_t>{2003, 2001}));
    EXPECT_EQ(v(OuterEffectOrder()), (std::vector<int32_t>{3001, 3002, 3003}));
}

TEST(Effects, ListOperationsShareAndCheckTheirTypes)
{
    SharePtr<Effect> glow = Share(Glow::Create(Color::FromScheme(Color::kAccent1), 5.0f));
    std::unique_ptr<Effects> list = List({glow});

    // A copy shares the effects; a resolved clone owns resolved copies.
    std::unique_ptr<Effects> copy = Effects::Copy(*list);
    // Copy duplicates the list but not its effects, so changing an effect through one list would
    // show in the other. CloneResolved has to copy them first, or resolving would overwrite the
    // scheme colour in the shared glow.
    EXPECT_EQ(copy->Find(EffectType::Glow).Get(), glow.Get());
    Testing::MapColorContext ctx;
    ctx.scheme[Color::kAccent1] = Color::FromRgb(7, 8, 9);
    std::unique_ptr<Effects> resolved = Effects::CloneResolved(*list, &ctx);
    EXPECT_NE(resolved->Find(EffectType::Glow).Get(), glow.Get());
    EXPECT_EQ(static_cast<const Glow&>(*resolved->Find(EffectType::Glow)).GetColor(), Color(7, 8, 9, 1.0f));
    EXPECT_EQ(static_cast<const Glow&>(*glow).GetColor(), Color::FromScheme(Color::kAccent1));

    SharePtr<Effect> other = Share(Glow::Create(Color::FromRgb(1, 2, 3), 1.0f));
    // SetAt swaps the pointer in the copy's own list, so the original still refers to the first
    // glow although both began by sharing it.
    copy->SetAt(EffectType::Glow, other);
    EXPECT_EQ(copy->Find(EffectType::Glow).Get(), other.Get());
    EXPECT_EQ(list->Find(EffectType::Glow).Get(), glow.Get());

    // Runs the call and returns the text of the exception, or "none" if nothing was thrown, so
    // that one comparison checks both that it failed and why.
    auto message = [](auto&& call) -> std::string {
        try {
            call();
        } catch (const std::exception& e) {
            return e.what();
        }
        return "none";
    };
    // The copy holds just a glow, so there is no outer shadow entry to replace or remove, and
    // Insert refuses a key that is already present. Set, by contrast, adds entries without such a
    // check.
    EXPECT_EQ(message([&] { copy->SetAt(EffectType::OuterShadow, other); }), "SetAt");
    EXPECT_EQ(message([&] { copy->Remove(EffectType::OuterShadow); }), "Remove");
    EXPECT_EQ(message([&] { copy->Insert(EffectType::Glow, other); }), "이미 등록된 키");
    // The failed calls above left the glow in place, so this removal succeeds and empties the
    // list.
    copy->Remove(EffectType::Glow);
    EXPECT_EQ(copy->GetCount(), 0u);
}

TEST(Effects, PictureEffectExportAlwaysShowsTheDefaults)
{
    // An empty list still writes the fixed alpha and brightness-contrast defaults.
    PropertyBagPtr target = PropertyBag::CreateShared(true);
    // The bag starts with a definite art style. The exported list has none, so merging the two
    // turns the state from 1 to 3, mixed.
    target->SetValue<int>(Key::ArtStyle, 3, 1);
    ExportImageEffects(*Effects::Create(), target);
    EXPECT_TRUE(target->IsMerged());
    EXPECT_EQ(target->GetState(Key::ArtStyle), 3);
    EXPECT_TRUE(target->Contains(Key::AlphaModFixSlot));
    EXPECT_TRUE(target->Contains(Key::LuminanceSlot));

    // Imported back, those defaults create nothing; a reset request alone
    // leaves a default brightness-contrast effect in place of the old one.
    std::unique_ptr<Effects> empty = Effects::Create();
    ImportImageEffects(*empty, target);
    EXPECT_EQ(empty->GetCount(), 0u);
    std::unique_ptr<Effects> bright = List({Share(Luminance::Create(0.4f, 0.2f))});
    PropertyBagPtr reset = Bag();
    reset->SetValue<bool>(Key::ResetLuminance, true, 1);
    ImportImageEffects(*bright, reset);
    EXPECT_EQ(static_cast<const Luminance&>(*bright->Find(EffectType::Luminance)).GetBrightness(), 0.0f);

    // Under the fill bag: state 5 with a list, an empty bag of state 3 without.
    PropertyBag fill(false);
    // The null pointer case still writes an entry under 627, so a reader finds a bag there either
    // way and must tell the two apart by the state.
    ExportImageEffectsBag(bright.get(), fill);
    EXPECT_EQ(fill.GetState(627), 5);
    PropertyBag none(false);
    ExportImageEffectsBag(nullptr, none);
    EXPECT_EQ(none.GetState(627), 3);
    EXPECT_EQ(none.GetValue<PropertyBagPtr>(627)->GetCount(), 0u);
}
