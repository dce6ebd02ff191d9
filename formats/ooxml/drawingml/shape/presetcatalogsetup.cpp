/*
 * Registers a module named catalog.dll and attaches the presets.xml file of the program's data
 * folder to it as a resource.
 */
#include "formats/ooxml/drawingml/shape/presetcatalogsetup.h"

#include "platform/base/convert.h"
#include "platform/base/paths.h"
#include "platform/win/module.h"
#include "platform/win/resource.h"

namespace Qel::Shape::OOXml {

namespace {

constexpr UINT kCatalogResourceId = 101;

} // namespace

HMODULE RegisterPresetCatalogLibrary()
{
    QelLoadProgramStringTable();
    HMODULE module = QelRegisterModule(u"catalog.dll");
    const std::string folder = QelProgramDataFolder();
    // Without a data folder the module is still returned, so a non-null handle does not show that
    // a catalog was attached.
    if (module && !folder.empty()) {
        const std::u16string path = QelUtf8ToUtf16(folder + "/catalog/presets.xml");
        QelRegisterResourceFile(module, u"XML_BINARY", MAKEINTRESOURCEW(kCatalogResourceId), path.c_str());
    }
    return module;
}

} // namespace Qel::Shape::OOXml
