// The text services of the text model's own text object: what the pages and
// slide shapes drive on a CZorTextObject.
#include "document/model/textservices.h"
#include "document/pages/presentation.h"
#include "shape/style/color.h"
#include "text/edit/textprompt.h"
#include "text/fonts/fontmanager.h"
#include "text/model/textgeometry.h"
#include "text/model/textobject.h"
#include "text/model/textstyleapply.h"

#include <cstring>

FaceTableKey MasterFaceKey(const GUID& masterId)
{
    static_assert(sizeof(FaceTableKey::values) == sizeof(GUID));
    FaceTableKey key;
    std::memcpy(key.values, &masterId, sizeof(GUID));
    return key;
}

namespace {

class TextObjectServices final : public ZorTextServices
{
public:
    static CZorTextObject* Of(Qel::Shape::Contents& c) { return dynamic_cast<CZorTextObject*>(&c); }

    bool IsText(Qel::Shape::Contents& c) override { return Of(c) != nullptr; }
    // The text inherits its level styles from the default style.
    void AttachStyles(Qel::Shape::Contents& c, IZorTextStyles* defaultStyle, IZorTextStyles*) override
    {
        CZorTextObject::AttachSiteObject(*Of(c), defaultStyle);
    }
    // The line breaker reads the presentation's rule record as the owner.
    void SetOwnerObject(Qel::Shape::Contents& c, const Qel::Memory::SharePtr<KinsokuHolder>& owner) override
    {
        Of(c)->SetOwnerObject(owner.Get() ? &owner->settings : nullptr);
    }
    void SetStyleContext(Qel::Shape::Contents& c, const GUID& masterId, int pageType) override
    {
        MoveTextFacesToKey(*Of(c), MasterFaceKey(masterId));
        Of(c)->SetKind(pageType);
    }
    void SetBackgroundColor(Qel::Shape::Contents& c, const Qel::Shape::Color& color) override
    {
        Of(c)->GetDrawAttribute()->SetColor(std::make_unique<Qel::Shape::Color>(color));
    }
    // Marked for a new layout, the layout dropped, then the cached
    // formatting of the kind forgotten (made anew from the host on use).
    void ResetFormatting(Qel::Shape::Contents& c, int kind) override
    {
        CZorTextObject* text = Of(c);
        text->SetLayoutDirty(1);
        text->ClearParagraphSites();
        text->ClearCaches(kind);
    }
    bool HasSlideNumberField(Qel::Shape::Contents& c) override { return Of(c)->HasSlideNumberField(); }
    void SetNumberText(Qel::Shape::Contents& c, int number) override { Of(c)->SetSlideNumber(number); }
    void ResetFontScale(Qel::Shape::Contents& c) override { ::ResetFontScale(&c); }
    // The faces the text names move to the new master's face sets, from the
    // key the text is bound to (the old master's once it was attached).
    void RekeyMasterFormats(Qel::Shape::Contents& c, const GUID&, const GUID& to) override
    {
        MoveTextFacesToKey(*Of(c), MasterFaceKey(to));
    }
    bool IsEmpty(Qel::Shape::Contents& c) override { return Of(c)->IsEmpty(); }
    bool IsShowingPrompt(Qel::Shape::Contents& c) override { return Of(c)->IsPlaceholderTextShown(); }
    void SetPromptFlag(Qel::Shape::Contents& c, bool on) override
    {
        Of(c)->SetPlaceholderTextShown(on ? 1 : 0);
    }
    // The prompt replaces the text, in the format of its first character.
    // The file export writes such a text as one empty run, and the print
    // and the show leave it undrawn.
    void ShowPrompt(Qel::Shape::Contents& c, const WCHAR* prompt) override
    {
        WritePromptText(*Of(c), CQelStringW(prompt ? prompt : u""));
    }
    // The theme's font scheme is filed under the master's face-table key:
    // theme font references ("+mj-lt", "+mn-lt" ...) of the master's texts
    // resolve to its faces when they are drawn.
    void RegisterThemeFonts(const Qel::Shape::Theme* theme, const GUID& masterId) override
    {
        ThemeFontSchemeCache& schemes = TextFontManagerObject()->GetFaceNameTable().ThemeSchemes();
        const FaceTableKey key = MasterFaceKey(masterId);
        if (!schemes.SetScheme(theme, key)) schemes.Remove(key);
    }
    void UnregisterThemeFonts(const GUID& masterId) override
    {
        TextFontManagerObject()->GetFaceNameTable().ThemeSchemes().Remove(MasterFaceKey(masterId));
    }
    bool AddFaceEntry(const GUID& masterId) override
    {
        FaceNameTable& table = TextFontManagerObject()->GetFaceNameTable();
        const FaceTableKey key = MasterFaceKey(masterId);
        if (table.HasKey(key)) return false;
        return table.EnsureKey(key) != 0;
    }
    void CopyFaceEntry(const GUID& masterId, const GUID& sourceId) override
    {
        TextFontManagerObject()->GetFaceNameTable().CopyKey(MasterFaceKey(masterId), MasterFaceKey(sourceId));
    }
    void RemoveFaceEntry(const GUID& masterId) override
    {
        TextFontManagerObject()->GetFaceNameTable().RemoveKey(MasterFaceKey(masterId));
    }
};

} // namespace

ZorTextServices* TextObjectTextServices()
{
    static TextObjectServices services;
    return &services;
}
