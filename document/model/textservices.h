// What pages and slide shapes ask of the text side: the list styles they hold
// (IZorTextStyles: ten level records, level 0 the default level, 1 to 9 the
// outline levels) and the operations they drive on a shape's hosted text.
//
// The services of the text model's text object answer by default; another
// set may be registered in their place (SetTextServices) and is then asked
// instead. Contents that the services do not know as text answer every text
// query with "none" (no slide-number field, nothing to reset, no prompt).
#pragma once

#include "foundation/memory/shareptr.h"
#include "foundation/params/qelparameterset.h"
#include "platform/base/wintypes.h"
#include "text/model/docbodyprops.h"
#include "text/model/doctextprops.h"
#include "text/model/doctextruns.h"
#include "text/model/texthost.h"

#include <memory>

namespace Qel::Shape {
class Color;
class Contents;
class Theme;
} // namespace Qel::Shape

struct FaceTableKey;
struct KinsokuHolder;

// A list style of the text model, held through SharePtr by the presentation
// (default text style), masters (title, body and other styles), notes masters
// (notes style) and text bodies; destroyed through its virtual destructor.
// Texts take it as their style source (IZorTextLevelSource).
class IZorTextStyles : public IZorTextLevelSource
{
public:
    virtual ~IZorTextStyles() = default;
    // A copy of all ten levels.
    [[nodiscard]] virtual std::unique_ptr<IZorTextStyles> Clone() const = 0;
    // Tells the style which master it belongs to.
    void BindToMaster(const GUID& masterId) override = 0;
    // The level's records as new parameter sets (one reference for the
    // caller); null when the level holds none. The paragraph query also
    // writes the level's integer value.
    IQelParameterSet* GetLevelParagraph(int level, int32_t& value) override = 0;
    IQelParameterSet* GetLevelFont(int level) override = 0;
    IQelParameterSet* GetLevelBrush(int level) override = 0;
    bool IsEmpty() const override = 0;
    // Drops what each level's record keeps converted for the text model, so
    // that the next query converts it again; the records themselves stay.
    virtual void ClearLevels() = 0;
    // The same ten level records by value.
    virtual bool Equals(const IZorTextStyles& other) const = 0;
};

// The body properties a new text body starts with: the registered maker's,
// else new document-side body properties of the text model.
[[nodiscard]] std::unique_ptr<IZorTextBodyProperties> NewTextBodyProperties();
using TextBodyPropertiesMaker = std::unique_ptr<IZorTextBodyProperties> (*)();
void SetTextBodyPropertiesMaker(TextBodyPropertiesMaker maker);

// The text model's side of the operations the pages and shapes drive on
// hosted text. Every operation receives the hosted contents.
class ZorTextServices
{
public:
    virtual ~ZorTextServices() = default;

    // Whether the contents are a text object of the model.
    virtual bool IsText(Qel::Shape::Contents& text) = 0;
    // Binds the text to the default and other list styles (either may be null).
    virtual void AttachStyles(Qel::Shape::Contents& text, IZorTextStyles* defaultStyle,
                              IZorTextStyles* otherStyle) = 0;
    // The presentation's line-breaking rules, which the text keeps as its
    // owner object.
    virtual void SetOwnerObject(Qel::Shape::Contents& text,
                                const Qel::Memory::SharePtr<KinsokuHolder>& owner) = 0;
    // The master the text's master-bound formats belong to and the kind of
    // page (1 to 6) it is on.
    virtual void SetStyleContext(Qel::Shape::Contents& text, const GUID& masterId, int pageType) = 0;
    // The colour that automatic text colours are chosen against.
    virtual void SetBackgroundColor(Qel::Shape::Contents& text, const Qel::Shape::Color& color) = 0;
    // Resets formatting of a kind; kind 0 also lays the whole text out again.
    virtual void ResetFormatting(Qel::Shape::Contents& text, int kind) = 0;
    virtual bool HasSlideNumberField(Qel::Shape::Contents& text) = 0;
    // The number that slide-number fields show.
    virtual void SetNumberText(Qel::Shape::Contents& text, int number) = 0;
    // The text body's font scale back to 100 % (runs with their own scaled
    // sizes rescaled).
    virtual void ResetFontScale(Qel::Shape::Contents& text) = 0;
    // Moves the text's master-bound formats from one master to another.
    virtual void RekeyMasterFormats(Qel::Shape::Contents& text, const GUID& from, const GUID& to) = 0;

    // Prompt texts of empty placeholders.
    virtual bool IsEmpty(Qel::Shape::Contents& text) = 0;
    virtual bool IsShowingPrompt(Qel::Shape::Contents& text) = 0;
    virtual void SetPromptFlag(Qel::Shape::Contents& text, bool on) = 0;
    // Sets the prompt flag and replaces the text by the prompt in the format
    // of its first character.
    virtual void ShowPrompt(Qel::Shape::Contents& text, const WCHAR* prompt) = 0;

    // The font manager's registrations of masters: the theme's fonts and the
    // face-name table entry, keyed by the master's GUID.
    virtual void RegisterThemeFonts(const Qel::Shape::Theme* theme, const GUID& masterId) = 0;
    virtual void UnregisterThemeFonts(const GUID& masterId) = 0;
    virtual bool AddFaceEntry(const GUID& masterId) = 0;
    virtual void CopyFaceEntry(const GUID& masterId, const GUID& sourceId) = 0;
    virtual void RemoveFaceEntry(const GUID& masterId) = 0;
};

// The text services in use: the registered ones, else those of the text
// object (never null). The registration is not owned; null drops it.
ZorTextServices* GetTextServices();
void SetTextServices(ZorTextServices* services);
// The services of the text model's text object.
ZorTextServices* TextObjectTextServices();
// The key under which the text model keeps a master's face sets.
FaceTableKey MasterFaceKey(const GUID& masterId);

// The hosted text of contents when the text model knows them as text.
inline ZorTextServices* TextServicesFor(Qel::Shape::Contents* contents)
{
    ZorTextServices* services = GetTextServices();
    return services && contents && services->IsText(*contents) ? services : nullptr;
}
