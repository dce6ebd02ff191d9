// CZorDocument: the object that stands for one open presentation file. It
// counts references and answers interface queries: its IZorDocument face (a
// tear-off that hands back the document), its base-document face, and, when
// it is contained in a host, whatever the host answers. It owns the shared
// presentation, its presentation and view properties, the document summary
// and sound list, the part loader the package import leaves behind, the file
// name and path, the passwords and the licence marking, and a few settings
// kept for other layers. It does no loading or drawing.
#pragma once

#include "foundation/memory/shareptr.h"
#include "foundation/string/qelstring.h"
#include "platform/win/refcounted.h"
#include "platform/win/unknown.h"
#include "shape/table/style/tablestylelist.h"

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CZorSerializeHandler;
class CZorDocument;
class DocumentSoundList;
class DocumentSummary;
class ViewProperties;
class CZorHandoutMaster;
class CZorNotesMaster;
class CZorSlideLayout;
class CZorSlideMaster;
class CZorSlidePage;
class PresentationModel;
class PresentationProperties;
struct KinsokuHolder;
struct PresentationStatistics;

// {F81781F3-4288-4360-B512-8D60F1D22F07}
constexpr IID IID_IZorDocument = {
    0xF81781F3, 0x4288, 0x4360, {0xB5, 0x12, 0x8D, 0x60, 0xF1, 0xD2, 0x2F, 0x07}};
// {24FA2DF9-9DFC-4094-8DB5-6AAD58A1CA52}
constexpr IID IID_IQelBaseDocument = {
    0x24FA2DF9, 0x9DFC, 0x4094, {0x8D, 0xB5, 0x6A, 0xAD, 0x58, 0xA1, 0xCA, 0x52}};
// The container site a document asks its host for.
// {9F18DC9D-1A8D-4143-8F85-6646157F3F39}
constexpr IID IID_IZorContainerSite = {
    0x9F18DC9D, 0x1A8D, 0x4143, {0x8F, 0x85, 0x66, 0x46, 0x15, 0x7F, 0x3F, 0x39}};
// The host interface the document caches.
// {96371931-9B92-4A0B-B171-D5E0B731C311}
constexpr IID IID_IZorContainerCached = {
    0x96371931, 0x9B92, 0x4A0B, {0xB1, 0x71, 0xD5, 0xE0, 0xB7, 0x31, 0xC3, 0x11}};

// The face through which commands, filters and views reach a document.
struct IZorDocument : IUnknown
{
    virtual CZorDocument* GetDocument() = 0;

protected:
    ~IZorDocument() = default;
};

// The content-licence marking the presentation carries in its extension list.
struct LicenceMarking
{
    int32_t cclDoc = 0;
    int32_t com = 0;
    int32_t mod = 0;
    int32_t nationalCode = 0;
    int32_t markType = 0;
    int32_t markSize = 0;
};

// The write-protection verifier a file carried: its attributes by name, as
// read (salt, hash, algorithm and spin count of the modify password).
struct ModifyVerifierRecord
{
    std::vector<std::pair<std::string, std::string>> attributes;
};

// A password kept in memory of its own (never shared with copies handed
// out) and wiped when it is replaced or the holder goes.
class SecretText
{
public:
    SecretText() = default;
    SecretText(const SecretText&) = delete;
    SecretText& operator=(const SecretText&) = delete;
    ~SecretText() { Wipe(); }

    void Set(const WCHAR* text);
    // A new copy for the caller.
    CQelStringW Get() const;
    bool IsEmpty() const { return m_text.empty(); }
    // Overwrites the characters, then forgets them.
    void Wipe();

private:
    std::u16string m_text;
};

class CZorDocument : public CQelRefCounted<IUnknown>
{
public:
    static std::unique_ptr<CZorDocument, void (*)(CZorDocument*)> Create();

    // IUnknown: the IZorDocument tear-off, the base document, the host's
    // answer when a container is set, IUnknown itself.
    [[nodiscard]] HRESULT QueryInterface(REFIID iid, void** out) override;

    // The host that contains the document (not counted here).
    void SetContainer(IUnknown* container);
    // The host's container site; null without a host.
    IUnknown* GetContainerSite();
    // The host interface asked for once and kept (a null answer is asked again).
    IUnknown* GetCachedContainerInterface();

    bool IsModified() const { return m_modified; }
    // A change also ends the document's being print-only.
    int SetModified(int modified);

    // The document was opened only to be printed and closed: it is not
    // shown, changed or saved. Set before the import, so that the loaders of
    // its slides and notes slides stay after the first read: a printed slide
    // can then be let go and read again (ReleasePrintedSlide). Cleared for
    // good by a change.
    void SetPrintOnly(bool on) { m_printOnly = on && !m_modified; }
    bool IsPrintOnly() const { return m_printOnly; }
    // The number the program gave the document when it made it, which
    // names it among the open documents; -1 for none.
    void SetSequenceNumber(int number) { m_sequenceNumber = number; }
    int GetSequenceNumber() const { return m_sequenceNumber; }
    // Lets the slide at the index and its notes slide go back to their
    // unread state once the print no longer needs them (ReleaseToPending);
    // nothing unless the document is print-only and unchanged. True when
    // either page was let go.
    bool ReleasePrintedSlide(UINT index);
    // Whether the slide at the index, or its notes slide, was let go and
    // could not be read again.
    bool HasSlideReloadFailed(UINT index) const;

    // Opened read-only: its file is not held open against writers, and the
    // frame's caption says so.
    bool IsReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool on) { m_readOnly = on; }
    // What the frame that saves the document leaves on it while the save
    // runs (0: nothing).
    int GetSaveContext() const { return m_saveContext; }
    void SetSaveContext(int context) { m_saveContext = context; }
    // A state word the document keeps for its callers; a save under its
    // own native name clears it.
    int GetStoredState() const { return m_storedState; }
    void SetStoredState(int state) { m_storedState = state; }

    const CQelStringW& GetName() const { return m_name; }
    void SetName(const WCHAR* name) { m_name = name; }
    const CQelStringW& GetPath() const { return m_path; }
    void SetPath(const WCHAR* path) { m_path = path; }

    CQelStringW GetOpenPassword() const { return m_openPassword.Get(); }
    void SetOpenPassword(const WCHAR* password) { m_openPassword.Set(password); }
    int HasOpenPassword() const { return m_openPassword.IsEmpty() ? 0 : 1; }
    CQelStringW GetModifyPassword() const { return m_modifyPassword.Get(); }
    void SetModifyPassword(const WCHAR* password) { m_modifyPassword.Set(password); }
    int HasModifyPassword() const { return m_modifyPassword.IsEmpty() ? 0 : 1; }
    // The verifier read with the document (null when none): written back
    // while no modify password is set.
    const ModifyVerifierRecord* GetModifyVerifier() const { return m_modifyVerifier.get(); }
    void SetModifyVerifier(std::unique_ptr<ModifyVerifierRecord> record)
    {
        m_modifyVerifier = std::move(record);
    }
    // Forgets both passwords (after the package was written or closed).
    void WipePasswords();
    // Non-zero: charts are written as pictures of themselves (for readers
    // that cannot show them); 0 in a new document.
    int32_t GetPictureCharts() const { return m_pictureCharts; }
    void SetPictureCharts(int32_t value) { m_pictureCharts = value; }

    CQelStringW GetText1() const { return m_text1; }
    void SetText1(const WCHAR* text) { m_text1 = text; }
    CQelStringW GetText2() const { return m_text2; }
    void SetText2(const WCHAR* text) { m_text2 = text; }
    int HasText2() const { return m_text2.IsEmpty() ? 0 : 1; }

    const LicenceMarking* GetLicenceMarking() const { return m_licence.get(); }
    void SetLicenceMarking(const LicenceMarking* marking);

    // Whether files that links name are copied into the document's folder
    // when it is saved (the links then name the copies).
    bool copyLinkedFiles = false;

    // Settings other layers keep here and give their meaning.
    int32_t baseWord = 0;
    int32_t setting1 = 0;
    int32_t setting2 = 0;
    int32_t setting3 = 0;
    int32_t setting4 = 0;
    int32_t setting5 = 0;
    int32_t setting6 = 15;
    int32_t setting7 = 0;
    int32_t autosavePending = 0;
    std::map<int32_t, int32_t> keyedValues;

    // The presentation; each setter keeps the object unless it is the held one.
    PresentationModel* GetPresentation() const { return m_presentation.Get(); }
    const Qel::Memory::SharePtr<PresentationModel>& GetPresentationRef() const { return m_presentation; }
    void SetPresentation(std::unique_ptr<PresentationModel> presentation);
    PresentationProperties* GetPresentationProperties() const { return m_properties.Get(); }
    void SetPresentationProperties(std::unique_ptr<PresentationProperties> properties);
    ViewProperties* GetViewProperties() const { return m_viewProperties.Get(); }
    const Qel::Memory::SharePtr<ViewProperties>& GetViewPropertiesRef() const { return m_viewProperties; }
    void SetViewProperties(std::unique_ptr<ViewProperties> properties);
    // The summary (null until the import or a new-document command gives one).
    DocumentSummary* GetSummary() const { return m_summary.get(); }
    // The statistics of the presentation (hidden slides, paragraphs and
    // words, comments, media shapes, notes pages, the masters' theme names),
    // counted now (document/operations/presentationstats.h).
    void GetStatistics(PresentationStatistics& out);
    void SetSummary(std::unique_ptr<DocumentSummary> summary);
    // Stamps the summary for a save (nothing without one); the user's name is
    // left out when the presentation asks to remove personal information.
    void StampSummaryForSave();
    // The sound list, made empty on the first call.
    DocumentSoundList* GetSoundList();
    // Every slide whose part is still pending is read and its loader dropped
    // (notes slides are left as they are).
    void LoadAllSlides();
    // The application version the document properties record; empty without them.
    CQelStringW GetAppVersion() const;
    // The table styles of the document's own (its table styles part): the
    // styles its tables use, looked up before the table engine's list. Made
    // empty on first request.
    const Qel::Memory::SharePtr<Qel::Shape::Table::TableStyleList>& GetTableStyles();
    // The loader the package import leaves for parts read later.
    void SetPartLoader(std::unique_ptr<CZorSerializeHandler> loader);
    CZorSerializeHandler* GetPartLoader() const { return m_partLoader.get(); }

    // The presentation's kinsoku holder (the document must have a
    // presentation); setting it does nothing without one.
    const Qel::Memory::SharePtr<KinsokuHolder>* GetKinsokuSettings() const;
    void SetKinsokuSettings(const Qel::Memory::SharePtr<KinsokuHolder>& holder);

    // The presentation's lists; the slide, notes-master and handout-master
    // accessors answer an empty handle on an empty list; past the end of a
    // list they throw std::out_of_range "GetAt".
    UINT GetSlideCount() const;
    Qel::Memory::SharePtr<CZorSlidePage> GetSlideAt(UINT index) const;
    Qel::Memory::SharePtr<CZorSlideMaster> GetMasterAt(UINT index) const;
    static Qel::Memory::SharePtr<CZorSlideLayout>
    GetLayoutOf(const Qel::Memory::SharePtr<CZorSlideMaster>& master, UINT index);
    Qel::Memory::SharePtr<CZorNotesMaster> GetNotesMasterAt(UINT index) const;
    Qel::Memory::SharePtr<CZorHandoutMaster> GetHandoutMasterAt(UINT index) const;
    // The slide and notes sizes in EMU as floats; {0, 0} without a presentation.
    void GetSlideSizeF(float& cx, float& cy) const;
    void GetNotesSizeF(float& cx, float& cy) const;

private:
    // The IZorDocument face; it shares the document's count.
    class XZorDocument final : public CQelTearOff<IZorDocument, CZorDocument>
    {
    public:
        using CQelTearOff::CQelTearOff;
        CZorDocument* GetDocument() override { return m_outer; }
    };

    // The base document's face.
    class XBaseDocument final : public CQelTearOff<IUnknown, CZorDocument>
    {
    public:
        using CQelTearOff::CQelTearOff;
    };

    CZorDocument();
    virtual ~CZorDocument();
    static void Destroy(CZorDocument* document);

    XZorDocument m_zorFace{this};
    XBaseDocument m_baseFace{this};
    IUnknown* m_container = nullptr;
    IUnknown* m_cached = nullptr;
    std::unique_ptr<CZorSerializeHandler> m_partLoader;
    Qel::Memory::SharePtr<PresentationModel> m_presentation;
    Qel::Memory::SharePtr<ViewProperties> m_viewProperties;
    Qel::Memory::SharePtr<PresentationProperties> m_properties;
    std::unique_ptr<DocumentSummary> m_summary;
    std::unique_ptr<DocumentSoundList> m_soundList;
    bool m_modified = false;
    bool m_printOnly = false;
    int m_sequenceNumber = -1;
    bool m_readOnly = false;
    int m_saveContext = 0;
    int m_storedState = 0;
    CQelStringW m_name;
    CQelStringW m_path;
    CQelStringW m_text1;
    SecretText m_openPassword;
    CQelStringW m_text2;
    SecretText m_modifyPassword;
    std::unique_ptr<LicenceMarking> m_licence;
    std::unique_ptr<ModifyVerifierRecord> m_modifyVerifier;
    int32_t m_pictureCharts = 0;
    Qel::Memory::SharePtr<Qel::Shape::Table::TableStyleList> m_tableStyles;
};

// A new document with one reference held by the handle.
using CZorDocumentPtr = std::unique_ptr<CZorDocument, void (*)(CZorDocument*)>;
[[nodiscard]] CZorDocumentPtr CreateDocument();
