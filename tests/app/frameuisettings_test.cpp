// The frame's pickers remember their last values in the global settings.
#include "apptestsupport.h"

#include "app/settings/frameuisettings.h"
#include "app/settings/global.h"
#include "commands/frameuimanager.h"
#include "formats/engine/optionkeys.h"

namespace FrameUISettingsTest {

// Stands in for the frame between the picker manager and its memory. Each command is answered as
// done without running anything, so what the test sees comes through Memory alone.
class Road final : public IZorFrameUIRoad
{
public:
    explicit Road(IZorFrameUIMemory& memory) : m_memory(memory) {}
    IZorMarker* CurrentMarker() override
    {
        // Only the address counts: it gives a non-null marker with no marker object behind it, so
        // nothing may be called through it.
        static int cell;
        return reinterpret_cast<IZorMarker*>(&cell);
    }
    bool RunCommandWithSet(IZorMarker*, UINT, IQelParameterSet*) override { return true; }
    int ExecuteCommand(IZorMarker*, UINT) override { return 1; }
    IZorFrameUIMemory* Memory() override { return &m_memory; }

private:
    IZorFrameUIMemory& m_memory;
};

class FrameUISettings : public SettingsFiles
{};

TEST_F(FrameUISettings, PicksLandInTheGlobalSettings)
{
    // Each object holds on to the one before it, so this order of declaration also makes them go
    // in the right order.
    CZorGlobal global;
    CZorFrameUISettings settings(&global);
    Road road(settings);
    CZorFrameUIManager manager(road);

    const CQelColor red(Qel::Shape::Color::FromRgb(255, 0, 0));
    manager.OnColorPicked(33125, &red);
    ASSERT_NE(global.GetFillColor()->GetColor(), nullptr);
    EXPECT_EQ(global.GetFillColor()->GetColor()->GetRgb().red, 255);
    // A colour that was never set is a pick too: the line colour must end in the none state.
    const CQelColor none;
    manager.OnColorPicked(45612, &none);
    EXPECT_EQ(global.GetLineColor()->GetState(), CQelColor::kStateNone);
    manager.OnColorPicked(34334, &red);
    // COLORREF keeps red in its low byte, so red 255 reads 0x0000FF.
    EXPECT_EQ(global.GetRuzuColor(), COLORREF(0x0000FF));

    // A stamp keeps the path of its own picture.
    ZorStampSetting own;
    own.path = u"/pictures/stamp.png";
    global.SetStampSetting(1, own);
    // The pick replaces kind and size only.
    manager.OnItemPicked(53449, 0, 7);
    EXPECT_EQ(global.GetStampSetting(1).kind, 5);
    EXPECT_EQ(global.GetStampSetting(1).width, 46);
    EXPECT_EQ(global.GetStampSetting(1).height, 46);
    EXPECT_EQ(global.GetStampSetting(1).path, u"/pictures/stamp.png");

    EXPECT_EQ(manager.OnTextPicked(33150, u"\u00A9"), 1);
    EXPECT_EQ(*global.GetLastSymbol(), u"\u00A9");

    // The draw-resize switch is the edit option.
    EXPECT_FALSE(settings.GetDrawResize());
    ASSERT_EQ(global.SetOptionNumber(kOptionGroupEdit, ZorEditOption::DrawResize, 1), 1);
    EXPECT_TRUE(settings.GetDrawResize());
}

} // namespace FrameUISettingsTest
