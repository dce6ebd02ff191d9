// Documents: a package with a main part of one kind. Each opens a package
// file, answers its path, its root part (the package relationships), its main
// part and element and the two document-property roots, creates the main part
// of a new package, and saves itself.
#pragma once

#include "foundation/string/qelstring.h"
#include "ooxml/ooxmlpackage.h"
#include "platform/base/wintypes.h"

namespace OOXML {

class CSDObject;

class CRURIRUvizeviv
{
public:
    virtual ~CRURIRUvizeviv();
    CRURIRUvizeviv(const CRURIRUvizeviv&) = delete;
    CRURIRUvizeviv& operator=(const CRURIRUvizeviv&) = delete;

    // Opens a package file whose main part is of this document's kind. Parts
    // are read from the package file itself; a working folder given by the
    // caller is not used (nothing is extracted).
    [[nodiscard]] BOOL Open(const WCHAR* path, const WCHAR* workFolder = nullptr);
    // The same from a file already opened on the open road (not opened again).
    [[nodiscard]] BOOL Open(CZorFileSource& source);
    // Writes the package (see COOXMLPackage::Save).
    [[nodiscard]] BOOL Save(const WCHAR* path);
    [[nodiscard]] HRESULT GetLastError() const { return m_error; }
    CQelStringW GetFilePath() const { return m_package.GetFilePath(); }

    COOXMLPackage* GetPackage() { return &m_package; }
    COOXMLPart* GetRootPart() { return m_package.GetRootPart(); }
    COOXMLPart* GetMainPart();
    // The root element of the main part.
    CSDObject* GetMainClass();
    // A new package's main part (with its empty root element); the existing
    // main part when there is one.
    COOXMLPart* CreateMainPart();

    // The roots of docProps/app.xml and docProps/core.xml, or null.
    CSDObject* GetDocPropAppPartRootClass();
    CSDObject* GetDocPropCorePartRootClass();
    // New empty roots for those parts (the parts are created when missing).
    CSDObject* SetDocPropAppPartRootClass();
    CSDObject* SetDocPropCorePartRootClass();

protected:
    CRURIRUvizeviv(int contentType, DWORD rootElement, const char* partName);
    // Whether a main part of a content type is of this document's kind.
    virtual bool Accepts(int contentType) const { return contentType == m_contentType; }

private:
    CSDObject* DocPropRoot(int relationship, bool create);

    COOXMLPackage m_package;
    int m_contentType;
    DWORD m_rootElement;
    const char* m_partName;
    HRESULT m_error = S_OK;
};

// Presentation packages (presentations, templates and shows are all read).
class CPresentationDoc : public CRURIRUvizeviv
{
public:
    CPresentationDoc();

protected:
    CPresentationDoc(int contentType);
    bool Accepts(int contentType) const override;
};

// Written as a template (design templates, POTX).
class COfficePresentationDoc : public CPresentationDoc
{
public:
    COfficePresentationDoc();
};

// Written as a show (PPSX).
class CPresentationRuzuDoc : public CPresentationDoc
{
public:
    CPresentationRuzuDoc();
};

// Theme packages: a theme manager main part.
class CThemeDoc : public CRURIRUvizeviv
{
public:
    CThemeDoc();
};

// Clipboard drawing packages: a DrawingML graphic as the main part.
class CClipBoardGVMLDoc : public CRURIRUvizeviv
{
public:
    CClipBoardGVMLDoc();
    // The graphic element of the drawing.
    CSDObject* GetDrawingRoot() { return GetMainClass(); }
};

} // namespace OOXML
