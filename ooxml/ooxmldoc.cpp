/*
 * Ties a package to one kind of main part and passes loading, saving and part storage on to
 * COOXMLPackage. The main part is not remembered: GetMainPart searches the root part's
 * relationships on each call, so Open, CreateMainPart and GetMainClass agree without shared state.
 * The derived constructors differ in the content type, root element and part name that
 * CreateMainPart uses. Open and Save leave their result in m_error.
 */
#include "ooxml/ooxmldoc.h"

#include "ooxml/ooxmlcreate.h"
#include "ooxml/ooxmlerror.h"
#include "ooxml/ooxmlutil.h"
#include "ooxml/sdobject.h"

namespace OOXML {

CRURIRUvizeviv::CRURIRUvizeviv(int contentType, DWORD rootElement, const char* partName)
    : m_contentType(contentType), m_rootElement(rootElement), m_partName(partName)
{}

CRURIRUvizeviv::~CRURIRUvizeviv() = default;

BOOL CRURIRUvizeviv::Open(const WCHAR* path, const WCHAR*)
{
    m_error = m_package.Open(path);
    if (FAILED(m_error)) return FALSE;
    // A readable package without a main part of this kind counts as a failed open, but its parts
    // stay loaded in m_package.
    if (!GetMainPart()) {
        m_error = OOXML_E_NOTFOUND;
        return FALSE;
    }
    return TRUE;
}

BOOL CRURIRUvizeviv::Open(CZorFileSource& source)
{
    m_error = m_package.Open(source);
    if (FAILED(m_error)) return FALSE;
    if (!GetMainPart()) {
        m_error = OOXML_E_NOTFOUND;
        return FALSE;
    }
    return TRUE;
}

BOOL CRURIRUvizeviv::Save(const WCHAR* path)
{
    m_error = m_package.Save(path);
    return SUCCEEDED(m_error) ? TRUE : FALSE;
}

COOXMLPart* CRURIRUvizeviv::GetMainPart()
{
    std::vector<COOXMLPart*> parts;
    GetRootPart()->GetPartsByRelationType(OOXMLUtil::GetRelationshipType(OOX_RELATIONSHIP_OFFICEDOCUMENT),
                                          parts);
    // The first relationship whose target passes Accepts wins, so a main part of another kind is
    // stepped over.
    for (COOXMLPart* part : parts)
        if (Accepts(part->GetContentTypeId())) return part;
    return nullptr;
}

CSDObject* CRURIRUvizeviv::GetMainClass()
{
    COOXMLPart* main = GetMainPart();
    return main ? main->GetRootElement() : nullptr;
}

COOXMLPart* CRURIRUvizeviv::CreateMainPart()
{
    if (COOXMLPart* main = GetMainPart()) return main;
    COOXMLPart* part = m_package.CreatePartUtf8(m_partName, OOXMLUtil::GetContentTypeUtf8(m_contentType));
    if (!part || !part->CreateRootElement(m_rootElement)) return nullptr;
    // Without the relationship GetMainPart could not find the part, so it is deleted again. That
    // also frees its name, which a later call needs to create it.
    if (AddPart(GetRootPart(), OOX_RELATIONSHIP_OFFICEDOCUMENT, part).IsEmpty()) {
        m_package.DeletePart(part);
        return nullptr;
    }
    return part;
}

CSDObject* CRURIRUvizeviv::DocPropRoot(int relationship, bool create)
{
    COOXMLPart* part = GetRootPart()->GetPartByRelationType(OOXMLUtil::GetRelationshipType(relationship));
    if (!create) return part ? part->GetRootElement() : nullptr;
    bool app = relationship == OOX_RELATIONSHIP_EXTENDEDPROPERTIES;
    DWORD root = app ? El::ep_Properties : El::cp_coreProperties;
    // An existing part keeps its name and relationship, but its old content is replaced by an
    // empty root.
    if (part) return part->CreateRootElement(root);
    part = CreateRelatedPart(GetRootPart(), relationship,
                             app ? OOX_CONTENTTYPE_EXTENDEDPROPERTIES : OOX_CONTENTTYPE_COREPROPERTIES);
    return part ? part->GetRootElement() : nullptr;
}

CSDObject* CRURIRUvizeviv::GetDocPropAppPartRootClass()
{
    return DocPropRoot(OOX_RELATIONSHIP_EXTENDEDPROPERTIES, false);
}

CSDObject* CRURIRUvizeviv::GetDocPropCorePartRootClass()
{
    return DocPropRoot(OOX_RELATIONSHIP_COREPROPERTIES, false);
}

CSDObject* CRURIRUvizeviv::SetDocPropAppPartRootClass()
{
    return DocPropRoot(OOX_RELATIONSHIP_EXTENDEDPROPERTIES, true);
}

CSDObject* CRURIRUvizeviv::SetDocPropCorePartRootClass()
{
    return DocPropRoot(OOX_RELATIONSHIP_COREPROPERTIES, true);
}

CPresentationDoc::CPresentationDoc() : CPresentationDoc(OOX_CONTENTTYPE_PRESENTATION) {}

CPresentationDoc::CPresentationDoc(int contentType)
    : CRURIRUvizeviv(contentType, El::p_presentation, "/ppt/presentation.xml")
{}

// Reading takes six kinds whatever type this document creates. A COfficePresentationDoc therefore
// opens an ordinary presentation too, and since CreateMainPart returns an existing main part
// untouched, saving keeps that part's original content type.
bool CPresentationDoc::Accepts(int contentType) const
{
    switch (contentType) {
    case OOX_CONTENTTYPE_PRESENTATION:
    case OOX_CONTENTTYPE_TEMPLATE:
    case OOX_CONTENTTYPE_SLIDESHOW:
    case OOX_CONTENTTYPE_PRESENTATION_MACRO:
    case OOX_CONTENTTYPE_TEMPLATE_MACRO:
    case OOX_CONTENTTYPE_SLIDESHOW_MACRO:
        return true;
    default:
        return false;
    }
}

COfficePresentationDoc::COfficePresentationDoc() : CPresentationDoc(OOX_CONTENTTYPE_TEMPLATE) {}

CPresentationRuzuDoc::CPresentationRuzuDoc() : CPresentationDoc(OOX_CONTENTTYPE_SLIDESHOW) {}

CThemeDoc::CThemeDoc()
    : CRURIRUvizeviv(OOX_CONTENTTYPE_THEMEMANAGER, El::a_themeManager, "/theme/theme/themeManager.xml")
{}

CClipBoardGVMLDoc::CClipBoardGVMLDoc()
    : CRURIRUvizeviv(OOX_CONTENTTYPE_DRAWING, El::a_graphic, "/clipboard/drawings/drawing1.xml")
{}

} // namespace OOXML
