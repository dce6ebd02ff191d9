#include "formats/ooxml/drawingml/shape/presetcatalogsetup.h"
#include "document/docengine.h"

#include "formats/ooxml/drawingml/shape/ooxmlformsloader.h"
#include "formats/ooxml/drawingml/shape/schemeloaders.h"
#include "formats/ooxml/drawingml/table/tablestylexml.h"
#include "formats/ooxml/drawingml/table/zortablexml.h"
#include "platform/base/convert.h"
#include "platform/base/paths.h"
#include "platform/win/module.h"
#include "platform/win/resource.h"
#include "shape/editor/editorengine.h"
#include "shape/form/contents.h"
#include "shape/form/shapeengine.h"
#include "shape/style/colorscheme.h"
#include "shape/style/fontscheme.h"
#include "shape/style/formatscheme.h"
#include "shape/table/tableengine.h"
#include "text/edit/textengineservices.h"
#include "text/model/celltextfactory.h"
#include "text/model/doctextconvert.h"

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
    // Text bodies read from files become text objects through these, and
    // lay out and draw through the text engine's services.
    RegisterDocTextConversions();
    RegisterTextEngineServices();
    auto loader = Memory::SharePtr<FormsLoader>::Adopt(std::make_unique<OOXmlFormsLoader>());
    const int result =
        ShapeEngine::Instance()->Initialize(loader, unitsPerInch, CQelStringW(), QelGetProgramInstance());
    InitializeTableEngine();
    // The document engine: its binary cache keeps the bytes of the objects
    // embedded in the files read (without it every embedded object is left
    // out as unreadable).
    DocEngine::Initialize(*DocEngineObject());
    return result;
}

void ShutDownShapeEngine()
{
    DocEngine::Shutdown(*DocEngineObject());
    ShutDownTableEngine();
    ShapeEngine::Instance()->Uninitialize();
    UnregisterTextEngineServices();
    UnregisterDocTextConversions();
}

void InitializeTableEngine()
{
    // Cell texts are read and written through the document-side text records.
    RegisterDocTextConversions();
    // The editor's resources (handle pictures, pointers) come from the
    // program's data folder; the shape engine is already started by then.
    EditorEngine::Instance()->Initialize(
        ShapeEngine::Instance()->unitsPerInch, CQelStringW(u"${Common}"),
        Memory::SharePtr<FormsLoader>::Adopt(std::make_unique<OOXmlFormsLoader>()));
    EditorEngine::Instance()->SetGalleryLoaders(
        {Memory::SharePtr<UI::FormatSchemeLoader>::Adopt(std::make_unique<OOXmlFormatSchemeLoader>()),
         Memory::SharePtr<UI::FontSchemesLoader>::Adopt(std::make_unique<OOXmlFontSchemesLoader>()),
         Memory::SharePtr<UI::ColorSchemesLoader>::Adopt(std::make_unique<OOXmlColorSchemesLoader>()),
         Memory::SharePtr<FormsLoader>::Adopt(std::make_unique<OOXmlFormsLoader>())});
    const std::u16string folder = QelUtf8ToUtf16(QelProgramDataFolder());
    auto styles =
        Memory::SharePtr<Table::TableStylesLoader>::Adopt(std::make_unique<OOXmlTableStylesLoader>());
    Table::TableEngine::Instance()->Init(styles, CQelStringW(folder.c_str()), QelGetProgramInstance(),
                                         CreateCellTextFactory());
    RegisterTableGraphicLoader();
}

void ShutDownTableEngine()
{
    Table::TableEngine::Instance()->Term();
    EditorEngine::Instance()->SetGalleryLoaders({});
    EditorEngine::Instance()->Terminate();
}

} // namespace Qel::Shape::OOXml
