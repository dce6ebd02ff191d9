/*
 * Lets the VML reader and writer work on a slide's OLE object through the VmlOleObject interface.
 * Import finds the part's legacy drawing root, wraps the object in a short-lived adapter, has the
 * matching shape applied to it and then keeps the picture's form with the page. Export wraps the
 * object the same way and hands it to the writer.
 */
#include "formats/ooxml/vml/vmloleobject.h"

#include "document/shapes/oleobject.h"
#include "formats/ooxml/base/partbase.h"
#include "formats/ooxml/vml/vmlexport.h"
#include "formats/ooxml/vml/vmlimport.h"
#include "shape/form/picture.h"
#include "shape/style/color.h"

using Qel::Memory::SharePtr;
using namespace Qel::Shape;

namespace {

class OleObjectTwin final : public VmlOleObject
{
public:
    explicit OleObjectTwin(CZorOleObject& ole) : m_ole(ole) {}

    bool IsShownAsIcon() const override
    {
        const OleObjectData& data = m_ole.GetData();
        return data.ruzuAsIcon != 0 || data.drawAspect == 4;
    }
    void SetIconImage(const Render::ImageSourcePtr& image) override { m_ole.GetData().iconImage = image; }
    void SetPreviewPicture(const SharePtr<Picture>& picture) override { m_ole.SetPreviewPicture(picture); }
    void SetChromaKey(const Color& color) override
    {
        m_ole.SetTransparentColor(SharePtr<Color>::Adopt(std::make_unique<Color>(color)));
    }
    SharePtr<Picture> GetPreviewPicture() const override { return m_ole.GetPreviewPicture(); }
    const Color* GetChromaKey() const override { return m_ole.GetTransparentColor().Get(); }
    OptRectF GetFrame() const override { return m_ole.GetTransform().frame; }
    void SetSpid(const CQelStringW& spid) override
    {
        OleObjectData& data = m_ole.GetData();
        // The first change to a different spid saves the old one in readSpid, and later changes
        // leave that alone: with s1 read, then s5 and s9 set, spid is s9 and readSpid s1, so
        // GetSpid still answers s1.
        if (data.readSpid.IsEmpty() && spid.Compare(data.spid.GetString()) != 0) data.readSpid = data.spid;
        data.spid = spid;
    }
    CQelStringW GetSpid() const override
    {
        const OleObjectData& data = m_ole.GetData();
        return data.readSpid.IsEmpty() ? data.spid : data.readSpid;
    }

private:
    CZorOleObject& m_ole;
};

} // namespace

int ImportOleObjectLegacyPicture(const OOXML::CSDObject* oleObj, CPartBase& part, CZorOleObject& ole)
{
    const OOXML::CSDObject* root = FindLegacyDrawingRoot(part.GetPackagePart());
    if (!root) return 1;
    OleObjectTwin twin(ole);
    VmlPictureForm form;
    const int result = ImportOleLegacyShape(root, oleObj, twin, &form);
    auto* slidePart = dynamic_cast<CCommonSlidePartBase*>(&part);
    // The form is kept whatever the result was, under the spid GetSpid gives; a part that is no
    // slide part, or has no page, keeps none.
    if (CZorBaseSlide* page = slidePart ? slidePart->GetPage() : nullptr)
        KeepVmlPictureForm(*page, twin.GetSpid(), form);
    return result;
}

int ExportOleObjectLegacyDrawing(CPartBase& part, CZorBaseSlide& page, CZorOleObject& ole)
{
    OleObjectTwin twin(ole);
    return ExportOleLegacyDrawing(part, page, twin);
}
