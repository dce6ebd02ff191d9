#include "formats/ooxml/drawingml/shape/presetcatalogsetup.h"

#include "formats/ooxml/drawingml/shape/ooxmlformsloader.h"
#include "platform/base/convert.h"
#include "platform/base/paths.h"
#include "platform/win/module.h"
#include "platform/win/resource.h"
#include "shape/form/shapeengine.h"
#include "text/edit/textengineservices.h"

namespace Qel::Shape::OOXml {

namespace {

constexpr UINT kCatalogResourceId = 101;

} // namespace

HMODULE RegisterPresetCatalogLibrary()
{
    QelLoadProgramStringTable();
    HMODULE module = QelRegisterModule(u"catalog.dll");
    const std::string folder = QelProgramDataFolder();
    if (module && !folder.empty()) {
        const std::u16string path = QelUtf8ToUtf16(folder + "/catalog/presets.xml");
        QelRegisterResourceFile(module, u"XML_BINARY", MAKEINTRESOURCEW(kCatalogResourceId), path.c_str());
    }
    return module;
}

int InitializeShapeEngine(float unitsPerInch)
{
    RegisterPresetCatalogLibrary();
    // Text bodies lay out and draw through the text engine's services.
    RegisterTextEngineServices();
    auto loader = Memory::SharePtr<FormsLoader>::Adopt(std::make_unique<OOXmlFormsLoader>());
    return ShapeEngine::Instance()->Initialize(loader, unitsPerInch, CQelStringW(), QelGetProgramInstance());
}

} // namespace Qel::Shape::OOXml
