/*
 * Checks an Art from its factories to the render effect it creates. The settings sit in a property
 * bag under numeric keys, each with a state that tells a value that was set from a default.
 * CreateRenderEffect turns them into an object of a concrete render class, which the tests reach
 * by dynamic_cast to read the parameters back. The texturizer also depends on the resource folder
 * of the shared engine.
 */
#include "shape/effects/imageeffect.h"
#include "shape/form/shapeengine.h"
#include "shape/style/art.h"

#include <gtest/gtest.h>

using namespace Qel::Shape;
using Qel::Util::Degree;
namespace State = Qel::Property;

TEST(ArtStyles, CreateForStyleSetsTheStylesOwnParameters)
{
    std::unique_ptr<Art> art = Art::CreateForStyle(Art::kMotionalMoment);
    ASSERT_TRUE(art);
    EXPECT_EQ(art->GetStyle(), Art::kMotionalMoment);
    EXPECT_EQ(art->GetTransparency(), 0.0f);
    EXPECT_EQ(art->GetParameter(959), 10u);
    EXPECT_EQ(art->GetAngle(960), Degree(45.0f));
    const auto& bag = art->GetBag();
    for (LONG key : {946, 947, 959, 960})
        EXPECT_EQ(bag->GetState(key), State::PropertyStateExplicit) << key;
    // A default can be read like any other value, so only the state shows that the style did not
    // set it.
    EXPECT_EQ(art->GetParameter(948), 3u);
    EXPECT_EQ(bag->GetState(948), State::PropertyStateDefault);

    // Blur takes no transparency; other values give the default Art.
    std::unique_ptr<Art> blur = Art::CreateForStyle(Art::kBlur);
    EXPECT_EQ(blur->GetBag()->GetState(947), State::PropertyStateDefault);
    EXPECT_EQ(blur->GetParameter(952), 10u);
    // An unknown style gives a usable Art and not null, but that Art has no render effect.
    std::unique_ptr<Art> none = Art::CreateForStyle(20);
    EXPECT_EQ(none->GetStyle(), Art::kNone);
    EXPECT_TRUE(none->Equals(Art()));
    EXPECT_EQ(none->CreateRenderEffect(nullptr, kColorOutputAsIs), nullptr);
}

TEST(ArtStyles, FactoriesPassTheirParametersToTheRenderEffect)
{
    auto blur = Art::CreateBlur(7)->CreateRenderEffect(nullptr, kColorOutputAsIs);
    ASSERT_NE(dynamic_cast<const Render::Blur*>(blur.get()), nullptr);
    EXPECT_EQ(dynamic_cast<const Render::Blur*>(blur.get())->GetParams().first, 7u);

    auto motion =
        Art::CreateMotionalMoment(20, Degree(359.9f), 0.25f)->CreateRenderEffect(nullptr, kColorOutputAsIs);
    const auto* m = dynamic_cast<const Render::MotionalMoment*>(motion.get());
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->GetParams().first, 20u);
    EXPECT_EQ(m->GetParams().second, 359u); // whole degrees, cut toward zero
    EXPECT_EQ(m->GetParams().transparency, 0.25f);

    auto portrait = Art::CreateSoftPortrait(4, 9, 0.5f)->CreateRenderEffect(nullptr, kColorOutputAsIs);
    EXPECT_NE(dynamic_cast<const Render::SoftPortrait*>(portrait.get()), nullptr);
}

TEST(ArtStyles, TexturizerWithoutItsTextureStillRenders)
{
    ShapeEngine* engine = ShapeEngine::Instance();
    // This has to be a copy, as the engine's own string is overwritten on the next line.
    const CQelStringW saved = engine->resourceFolder;
    engine->resourceFolder = CQelStringW(u"/nonexistent-resource-folder");
    auto missing = Art::CreateTexturizer(34, 0.0f)->CreateRenderEffect(nullptr, kColorOutputAsIs);
    // The folder goes back before the first assertion, because a failing ASSERT leaves the test at
    // once and later tests would run with the wrong folder.
    engine->resourceFolder = saved;
    const auto* texturizer = dynamic_cast<const Render::Texturizer*>(missing.get());
    ASSERT_NE(texturizer, nullptr);
    EXPECT_TRUE(texturizer->GetTexture().IsEmpty());

    // With the program's data folder the canvas picture is found.
    auto found = Art::CreateTexturizer(34, 0.0f)->CreateRenderEffect(nullptr, kColorOutputAsIs);
    ASSERT_NE(dynamic_cast<const Render::Texturizer*>(found.get()), nullptr);
    EXPECT_FALSE(dynamic_cast<const Render::Texturizer*>(found.get())->GetTexture().IsEmpty());
}
