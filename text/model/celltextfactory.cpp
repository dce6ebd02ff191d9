/*
 * Turns a request for cell contents into a new text object tied to the requesting site; the
 * factory holds no state, so one instance can serve many cells.
 */
#include "text/model/celltextfactory.h"

#include "shape/form/contents.h"
#include "text/fonts/fontmanager.h"
#include "text/model/textobject.h"

#include <memory>

namespace {

class CellTextFactory final : public Qel::Shape::ContentsFactory
{
public:
    std::unique_ptr<Qel::Shape::Contents> Create(Qel::Shape::ContentsSite& host) override
    {
        // Looked up on each call, not kept; without a font manager, a null name table is passed
        // on.
        CZorTextFontManager* fonts = TextFontManagerObject();
        return CZorTextObject::Create(fonts ? &fonts->GetFaceNameTable() : nullptr, &host, nullptr, 0,
                                      FaceTableKey());
    }
};

} // namespace

Qel::Memory::SharePtr<Qel::Shape::ContentsFactory> CreateCellTextFactory()
{
    return Qel::Memory::SharePtr<Qel::Shape::ContentsFactory>::Adopt(std::make_unique<CellTextFactory>());
}
