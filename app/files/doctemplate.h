// Document templates: a template binds one document to the marker that
// works on it (and the marker's site), and opens and saves files into its
// document. The engine keeps its templates in a list together with the
// document container, which owns the documents.
#pragma once

#include "commands/viewerhost.h"
#include "formats/marker/markersite.h"
#include "platform/win/refcounted.h"

#include <atomic>
#include <memory>
#include <vector>

class CZorDocTemplateList;
class CZorMarker;

// The site of a marker that has no window: every question about a view gets
// a neutral answer, but for the text edited in place in a window of the
// program. It has no tools either: it answers no editor holder, and its
// tool switches and its crop-state restore do nothing.
class CZorMarkerSite final : public IZorMarkerSite
{
public:
    void* GetSiteObjectA() override { return nullptr; }
    void* GetSiteObjectB() override { return nullptr; }
    void* GetSiteObjectC() override { return nullptr; }
    IZorShapeScan* GetSelection() override { return nullptr; }
    void GetSiteOrigin(ZorSiteOrigin& out) override;
    void GetSiteProperties(Qel::Memory::SharePtr<Qel::Property::PropertyBag>& out) override;
    void NotifySite() override {}
    void GetSelectionBounds(Qel::Shape::OptRectF& out) override;
    IZorView* GetFirstView() override { return nullptr; }
    IZorView* GetNextView(IZorView*) override { return nullptr; }
    int GetViewMode() override { return 0; }
    void SiteRequest(int, int, void*) override {}
    void SiteCommand(int, int) override {}
    void StepForward() override {}
    void StepBackward() override {}
    IZorShapeEditorInterface* GetEditorInterface() override { return nullptr; }
    // The text edited in place in a window of the program (a comment of the
    // show), when one is.
    IZorTextEditController* GetTextEditController() override { return GetZorOpenTextEditController(); }
    IZorSiteTextEditor* GetTextEditor() override { return GetZorOpenSiteTextEditor(); }
};

// The engine's documents, each held by the reference it was made with.
class CZorDocumentContainer
{
public:
    CZorDocumentContainer() = default;
    ~CZorDocumentContainer();
    CZorDocumentContainer(const CZorDocumentContainer&) = delete;
    CZorDocumentContainer& operator=(const CZorDocumentContainer&) = delete;

    int GetCount() const { return int(m_documents.size()); }
    int HasDocuments() const { return m_documents.empty() ? 0 : 1; }
    // Positions run from 1; the position becomes the next one, or 0 after the
    // last. An out-of-range position yields null and 0.
    IZorDocument* GetNextDocument(int* position);
    // The first document whose number is the given one.
    IZorDocument* FindDocument(int number);
    // A new document with the next document number; with noDefaults 0 it
    // gets the default content. Null when it cannot be made.
    IZorDocument* CreateDocument(int noDefaults);
    // Holds a document made elsewhere (which has its number already) with
    // the caller's reference.
    void Adopt(IZorDocument* document);
    bool Holds(IZorDocument* document) const;
    // Releases and removes the document (nothing when it is not held).
    void RemoveDocument(IZorDocument* document);
    // The number a held document was made with; 0 for others.
    int GetDocumentNumber(IZorDocument* document) const;
    // Releases every document.
    void Clear();

private:
    struct Entry
    {
        IZorDocument* document;
        int number;
    };
    std::vector<Entry> m_documents;
};

class CZorDocTemplate final : public IZorDocTemplate
{
public:
    // Binds the document (held by the container) to a new marker and site.
    explicit CZorDocTemplate(IZorDocument* document);
    ~CZorDocTemplate();
    CZorDocTemplate(const CZorDocTemplate&) = delete;
    CZorDocTemplate& operator=(const CZorDocTemplate&) = delete;

    IZorDocument* GetDocument() override { return m_document; }
    void SetDocument(IZorDocument* document) override;
    void NewDocument() override;
    IZorMarker* GetMarker() override;
    int Open(const WCHAR* path) override;
    [[nodiscard]] int Save(const WCHAR* path, int keepPath, int rememberPath) override;
    [[nodiscard]] int SaveCopy(const WCHAR* path) override;

    CZorDocumentContainer* GetDocumentContainer();
    void SetList(CZorDocTemplateList* list) { m_list = list; }
    int GetId() const { return m_id; }
    void SetId(int id) { m_id = id; }
    CZorMarker* GetZorMarker() const { return m_marker.get(); }
    // The marker's own document: a document held elsewhere (the frame shows
    // one it did not open) is added to the container with its own reference.
    void ReplaceDocument(IZorDocument* document);

private:
    void AttachDocument(IZorDocument* document);

    CZorDocTemplateList* m_list = nullptr;
    IZorDocument* m_document = nullptr; // the container holds it
    QelRefHolder<CZorMarker> m_marker;
    std::unique_ptr<CZorMarkerSite> m_site;
    int m_id = 1;
};

// The engine's templates and document container.
class CZorDocTemplateList
{
public:
    CZorDocTemplateList() = default;
    ~CZorDocTemplateList();
    CZorDocTemplateList(const CZorDocTemplateList&) = delete;
    CZorDocTemplateList& operator=(const CZorDocTemplateList&) = delete;

    // A template over a new document of the container (noDefaults passed
    // on); null when either cannot be made.
    CZorDocTemplate* CreateDocTemplate(int noDefaults);
    // Deletes the template and releases its document; nothing for a template
    // not in the list.
    void CloseDocTemplate(IZorDocTemplate* docTemplate);
    // The first template whose marker is the given one.
    CZorDocTemplate* FindDocTemplate(IZorMarker* marker);
    CZorDocumentContainer& GetContainer() { return m_container; }
    size_t GetCount() const { return m_templates.size(); }
    // Deletes every template, then releases every document.
    void Clear();

private:
    std::vector<std::unique_ptr<CZorDocTemplate>> m_templates;
    CZorDocumentContainer m_container;
};

// The number the next new document takes (1 at first use), whichever road
// makes it; the counter goes up by one.
int TakeDocumentNumber();
// The counter behind it, for the roads that make their documents through
// the filters' new-document function.
std::atomic<int>& DocumentNumberCounter();
// Default content of a new document: the user's default theme file when
// there is one. Non-zero when a file was read.
int LoadDefaultContent(CZorDocument* document);
