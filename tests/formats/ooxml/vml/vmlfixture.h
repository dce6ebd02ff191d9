// Legacy drawings for the VML tests: a drawing part related from the first
// slide of the fixture presentation, and an OLE object that records what the
// drawing gives it.
#pragma once

#include "formats/ooxml/base/elementreaders.h"
#include "formats/ooxml/vml/vmldrawing.h"
#include "shape/form/picture.h"
#include "shape/render/imagesource.h"
#include "shape/style/color.h"
#include "tests/formats/packagefixtures.h"
#include "tests/formats/testelements.h"

#include <optional>
#include <string>
#include <vector>

namespace FormatsTest {

// A drawing part's text: the root with the VML namespaces around the body.
std::string Drawing(const std::string& body);

// The three-slide fixture presentation whose first slide relates the drawing
// ("/ppt/drawings/vmlDrawing1.vml") as its legacy drawing; with a picture,
// the drawing relates rId1 to a 4 x 4 green PNG.
std::vector<Entry> WithLegacyDrawing(const std::string& drawing, bool picture = false);

// Registers the legacy drawing readers and writers (ink, the twins of OLE
// objects) for one test and puts both registries back as they were when it
// dies (other tests own the rest of them).
class VmlRegistration
{
public:
    VmlRegistration();
    ~VmlRegistration();
    VmlRegistration(const VmlRegistration&) = delete;
    VmlRegistration& operator=(const VmlRegistration&) = delete;

private:
    PartElementReaders m_readers;
    PartElementWriters m_writers;
};

class FakeOle final : public VmlOleObject
{
public:
    bool IsShownAsIcon() const override { return icon; }
    void SetIconImage(const Qel::Shape::Render::ImageSourcePtr& image) override { iconImage = image; }
    void SetPreviewPicture(const Qel::Memory::SharePtr<Qel::Shape::Picture>& picture) override
    {
        preview = picture;
    }
    void SetChromaKey(const Qel::Shape::Color& color) override { chromaKey = color; }
    Qel::Memory::SharePtr<Qel::Shape::Picture> GetPreviewPicture() const override { return preview; }
    const Qel::Shape::Color* GetChromaKey() const override { return chromaKey ? &*chromaKey : nullptr; }
    Qel::Shape::OptRectF GetFrame() const override { return frame; }
    void SetSpid(const CQelStringW& value) override { spid = value; }
    CQelStringW GetSpid() const override { return spid; }

    bool icon = false;
    Qel::Shape::Render::ImageSourcePtr iconImage;
    Qel::Memory::SharePtr<Qel::Shape::Picture> preview;
    std::optional<Qel::Shape::Color> chromaKey;
    Qel::Shape::OptRectF frame;
    CQelStringW spid;
};

} // namespace FormatsTest
