/*
 * Connects the text object's service interface to the engine's painters, formatter and drawer. One
 * object without state of its own answers the calls, passing them to process-wide instances and
 * filling in a shared face-name table where the caller has none. Registering installs that object
 * together with the format services and the source of bullet pictures. Unregistering takes these
 * away again, leaving a different service object or picture source in place.
 */
#include "text/edit/textengineservices.h"

#include "platform/base/missingservice.h"
#include "shape/style/shapesurface.h"
#include "text/edit/textdrawer.h"
#include "text/edit/textformatcommands.h"
#include "text/fonts/fontmanager.h"
#include "text/layout/textformater.h"
#include "text/model/textbulletpicture.h"
#include "text/model/textobject.h"
#include "text/model/textservices.h"
#include "text/paint/textgdipluspainter.h"

namespace {

// A text object made without a face-name table of its own names its faces in
// the font manager's table (where the faces are interned).
FaceNameTable* TableOrShared(FaceNameTable* table)
{
    // A caller's own table wins; the shared one belongs to the font manager and is lent, so
    // painters must not outlive that manager.
    return table ? table : &TextFontManagerObject()->GetFaceNameTable();
}

class TextEngineServices final : public IZorTextEngineServices
{
public:
    std::unique_ptr<IZorTextPainter> CreateScreenPainter(FaceNameTable* table) override
    {
        // No window is passed, as the painter is wanted for measuring on the screen.
        return CreateWindowTextPainter(nullptr, TableOrShared(table));
    }
    std::unique_ptr<IZorTextPainter> CreateSurfacePainter(Qel::Shape::Surface& surface, FaceNameTable* table,
                                                          const Qel::Type::Flag& flags) override
    {
        return CreateSurfaceTextPainter(surface, TableOrShared(table), flags.Word(0), flags.Word(1));
    }
    std::unique_ptr<IZorTextPainter> CreateAnimationContainerPainter(Qel::Shape::Surface& surface,
                                                                     FaceNameTable* table,
                                                                     void* container) override
    {
        // The painter that records text for animations comes with the
        // animation engine.
        const TextAnimationPainterFactory make = GetTextAnimationPainterFactory();
        // A missing factory is reported even if container is null. In either case the caller gets
        // a null painter and has to cope with it.
        if (!make) QelReportMissingService("text animation painter");
        return make && container ? make(surface, TableOrShared(table), container) : nullptr;
    }
    int Format(CZorTextObject& text, IZorTextPainter& painter, int fit, int autofit, int overflowOff,
               int) override
    {
        return CZorTextFormater::Instance()->Format(&text, &painter, fit, autofit, overflowOff);
    }
    bool IsFormatterBusy() override { return CZorTextFormater::Instance()->IsBusy(); }
    void DrawLaidOutText(CZorTextObject& text, IZorTextPainter& painter, const Qel::Shape::Theme* theme,
                         const Qel::Shape::ColorMap* colorMap, const Qel::Type::Flag& flags,
                         POINT deviceOffset, int mode, int first, int count,
                         const TextHighlight* highlight) override
    {
        CZorTextSelection selection;
        // Characters are selected just for mode 1 with a real range: first 3 and count 4 select
        // from offset 3 up to 7.
        if (mode == 1 && first >= 0 && count > 0) {
            selection.SetStart(ZorSelectionKind::Text, TextPosition(0, WORD(first)));
            selection.SetEnd(ZorSelectionKind::Text, TextPosition(0, WORD(first + count)));
        }
        TextDrawColours colours;
        colours.map = colorMap;
        colours.theme = theme;
        TextSingleColour single;
        if (highlight) single = TextSingleColour{1, highlight->paragraph, highlight->argb, true};
        // An empty selection is passed as null, so the drawer sees no selection rather than one of
        // zero length.
        DrawTextObject(text, *CZorTextDrawer::Instance(), painter, selection.IsEmpty() ? nullptr : &selection,
                       colours, 0, flags.Word(0), &deviceOffset, single);
    }
};

// The registry is given a plain pointer to this static object, so nobody has to free it.
TextEngineServices g_services;

// GetBulletPicture with the bullet manager's list, as a painter asks.
bool ReadBulletPicture(const CZorTextBulletRecord& bullet, const SIZE& drawn,
                       std::shared_ptr<Qel::Gdiplus::Image>& out)
{
    // The two functions take the same values in a different order, which is why the manager's
    // function cannot be registered directly.
    return GetBulletPicture(bullet, out, drawn);
}

} // namespace

void RegisterTextEngineServices()
{
    SetTextEngineServices(&g_services);
    RegisterTextFormatServices();
    // Painters draw picture bullets from the bullet manager's pictures.
    SetTextBulletPictureSource(&ReadBulletPicture);
}

void UnregisterTextEngineServices()
{
    // The pointer is compared first so that services installed later by someone else stay
    // registered.
    if (GetTextEngineServices() == &g_services) SetTextEngineServices(nullptr);
    UnregisterTextFormatServices();
    if (GetTextBulletPictureSource() == &ReadBulletPicture) SetTextBulletPictureSource(nullptr);
}
