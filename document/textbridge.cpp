// The text services of the text model's own text object: what the pages and
// slide shapes drive on a CZorTextObject. Operations whose text-side pieces
// the text model does not have yet (list styles, formatting resets, the
// text changers that write prompts, the theme-font cache) change nothing.
#include "document/presentation.h"
#include "document/textservices.h"
#include "shape/style/color.h"
#include "text/edit/textchanger.h"
#include "text/edit/texteditor.h"
#include "text/fonts/fontmanager.h"
#include "text/model/textobject.h"
#include "text/model/textstring.h"

#include <cstring>

// The id is copied byte for byte, so equal ids give equal keys. SetStyleContext and the face entry
// methods build their keys here, which lets a text find the entry added for its master.
FaceTableKey MasterFaceKey(const GUID& masterId)
{
    // Should the two sizes ever differ, the copy below would run past one of them; this stops the
    // build instead.
    static_assert(sizeof(FaceTableKey::values) == sizeof(GUID));
    FaceTableKey key;
    std::memcpy(key.values, &masterId, sizeof(GUID));
    return key;
}

namespace {

// The prompt replaces the whole text in the format of its first character;
// the text then counts as showing its prompt.
void ShowPromptText(CZorTextObject& text, const WCHAR* prompt)
{
    CZorTextString* string = text.GetString();
    // A text without a string or without characters is left alone, and its prompt flag is not set
    // either.
    if (!string || string->Length() < 1) return;
    // The first character and its format are taken as local copies before the erase, because the
    // insert below still needs them afterwards.
    const CZorTextChar first = string->At(0);
    const CZorTextFormatRef format = first.GetRunFormat();
    // With a length of 6 the range runs from position 0 to 5. With a length of 1 both ends would
    // be 0, so there is nothing to erase.
    if (string->Length() > 1) {
        CZorTextDeleteChanger erase;
        erase.ApplyToRange(&text,
                           TextRange{TextPosition(0, 0), TextPosition(0, WORD(string->Length() - 1)), 0});
    }
    // A null or empty prompt inserts nothing, but the text is still emptied and flagged as showing
    // its prompt.
    if (prompt && *prompt) {
        CZorTextInsertChanger insert{CQelStringW(prompt)};
        insert.SetFont(&format.GetFont());
        if (format.GetBrush().IsSet()) insert.SetBrush(&format.GetBrush());
        insert.SetDefaultMask(first.GetMask());
        insert.ApplyToRange(&text, TextRange{TextPosition(0, 0), TextPosition(0, 0), 0});
    }
    text.SetPlaceholderTextShown(1);
}

class TextObjectServices final : public ZorTextServices
{
public:
    // Gives null for contents that are no CZorTextObject. IsText tests for that; the other methods
    // use the result directly, so they may be called only on contents IsText accepts.
    static CZorTextObject* Of(Qel::Shape::Contents& c) { return dynamic_cast<CZorTextObject*>(&c); }

    bool IsText(Qel::Shape::Contents& c) override { return Of(c) != nullptr; }
    void AttachStyles(Qel::Shape::Contents&, IZorTextStyles*, IZorTextStyles*) override {}
    // The line breaker reads the presentation's rule record as the owner.
    void SetOwnerObject(Qel::Shape::Contents& c, const Qel::Memory::SharePtr<KinsokuHolder>& owner) override
    {
        // The address points into the shared holder and does not itself keep the holder alive.
        Of(c)->SetOwnerObject(owner.Get() ? &owner->settings : nullptr);
    }
    void SetStyleContext(Qel::Shape::Contents& c, const GUID& masterId, int pageType) override
    {
        CZorTextObject::SetFontReferenceValues(*Of(c), MasterFaceKey(masterId));
        Of(c)->SetKind(pageType);
    }
    void SetBackgroundColor(Qel::Shape::Contents& c, const Qel::Shape::Color& color) override
    {
        // The text gets its own copy of the colour, so the caller's may go away.
        Of(c)->GetDrawAttribute()->SetColor(std::make_unique<Qel::Shape::Color>(color));
    }
    void ResetFormatting(Qel::Shape::Contents&, int) override {}
    bool HasSlideNumberField(Qel::Shape::Contents& c) override { return Of(c)->HasSlideNumberField(); }
    void SetNumberText(Qel::Shape::Contents& c, int number) override { Of(c)->SetSlideNumber(number); }
    void ResetFontScale(Qel::Shape::Contents&) override {}
    void RekeyMasterFormats(Qel::Shape::Contents&, const GUID&, const GUID&) override {}
    bool IsEmpty(Qel::Shape::Contents& c) override { return Of(c)->IsEmpty(); }
    bool IsShowingPrompt(Qel::Shape::Contents& c) override { return Of(c)->IsPlaceholderTextShown(); }
    void SetPromptFlag(Qel::Shape::Contents& c, bool on) override
    {
        Of(c)->SetPlaceholderTextShown(on ? 1 : 0);
    }
    void ShowPrompt(Qel::Shape::Contents& c, const WCHAR* prompt) override { ShowPromptText(*Of(c), prompt); }
    void RegisterThemeFonts(const Qel::Shape::Theme*, const GUID&) override {}
    void UnregisterThemeFonts(const GUID&) override {}
    bool AddFaceEntry(const GUID& masterId) override
    {
        FaceNameTable& table = TextFontManagerObject()->GetFaceNameTable();
        const FaceTableKey key = MasterFaceKey(masterId);
        // True means that this very call made the entry: a key already present answers false, and
        // so does a failed EnsureKey.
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
    // Made on the first call and shared from then on; callers must not delete it.
    static TextObjectServices services;
    return &services;
}
