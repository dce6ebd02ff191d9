/*
 * Carries the p:ext entries of a shape's p:extLst into a list of uri and content pairs and writes
 * such a list back.
 */
#include "formats/ooxml/base/extensionlist.h"

#include "document/shapes/userextension.h"
#include "ooxml/ooxmlids.h"
#include "ooxml/sdobject.h"

namespace El = OOXML::El;
namespace At = OOXML::At;

std::unique_ptr<CZOR_UserExtensionLst> ImportUserExtensions(OOXMLElement* shape)
{
    OOXMLElement* list = shape ? shape->GetFirstChild(El::p_extLst) : nullptr;
    // No list or a childless one gives null, but a list whose entries all lack a uri gives an
    // empty object.
    if (!list || list->GetChildCount() == 0) return nullptr;
    auto extensions = std::make_unique<CZOR_UserExtensionLst>();
    OOXML::CSDObjectList entries;
    list->GetChildren(El::p_ext, entries);
    for (OOXMLElement* entry : entries) {
        const CQelStringW content = entry->DetachMaintainElementList();
        CQelStringW uri;
        // An entry without a uri is left out, along with its content.
        if (entry->GetString(At::uri, &uri)) extensions->Add(uri, content);
    }
    return extensions;
}

void ExportUserExtensions(const CZOR_UserExtensionLst* list, OOXMLElement* shape)
{
    if (!list || !shape) return;
    OOXMLElement* element = shape->SetChild(El::p_extLst);
    if (!element) return;
    for (const auto& [uri, content] : list->GetEntries()) {
        OOXMLElement* entry = element->AddChild(El::p_ext);
        // Entries written before a failure stay in the element.
        if (!entry) return;
        entry->SetString(At::uri, uri.GetString());
        if (!content.IsEmpty()) (void)entry->AttachMaintainData(content.GetString());
    }
}
