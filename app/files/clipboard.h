// The program's clipboard: a copy of a marker's selection is put on the
// clipboard as a data object that renders its formats only when they are
// asked for (delayed rendering), and paste code of the program reads the
// copied content itself back through the clipboard marker.
//
// Formats: "Trelk 2010 Native" marks the content as the program's own (an
// empty stream), "Tolvira 2010 Native" is the presentation format, and the
// picture, HTML and text formats are rendered by the filter items of those
// names through the filter manager. The formats are chosen when the copy is
// made, from what was copied, and the data object answers exactly for them.
#pragma once

#include "editing/clipboard/clipboarddata.h"
#include "formats/filter/clipboardcontent.h"
#include "platform/win/oleclipboard.h"
#include "platform/win/refcounted.h"

#include <memory>
#include <string>
#include <vector>

class CZorClipboardData;
class CZorFilterManager;
class IZorMarker;

// The registered clipboard formats the program uses.
struct ZorClipboardFormats
{
    UINT privateFormat; // "Trelk 2010 Native"
    UINT nativeFormat;  // "Tolvira 2010 Native"
    UINT html;          // "HTML Format"
    UINT png;           // "PNG"
    UINT gif;           // "GIF"
    UINT jfif;          // "JFIF"
    UINT drawingShape;  // "Office Drawing Shape Format"
};
const ZorClipboardFormats& GetZorClipboardFormats();

// The medium in which a format is handed over.
DWORD ZorClipboardMedium(UINT format);
// The filter that renders a format ("" for a format no filter renders).
const WCHAR* ZorClipboardFilterName(UINT format);
// The formats offered for content of a clipboard kind, "Tolvira 2010 Native"
// last.
std::vector<UINT> ZorClipboardFormatsForKind(int kind);

// Enumerates the private format first, then the listed formats.
class CZorEnumFormatEtc final : public CQelRefCounted<IEnumFORMATETC>
{
public:
    explicit CZorEnumFormatEtc(std::vector<UINT> formats);
    virtual ~CZorEnumFormatEtc();

    [[nodiscard]] HRESULT QueryInterface(REFIID riid, void** out) override;
    [[nodiscard]] HRESULT Next(ULONG count, FORMATETC* out, ULONG* fetched) override;
    [[nodiscard]] HRESULT Skip(ULONG count) override;
    [[nodiscard]] HRESULT Reset() override;
    [[nodiscard]] HRESULT Clone(IEnumFORMATETC** out) override;

private:
    DWORD m_flags = 1; // bit 0: the private format is still to come
    std::vector<UINT> m_formats;
    size_t m_position = 0;
};

// The data object on the clipboard: the copied content and the filter
// manager that renders it. The formats offered are those of the content's
// kind that the filter manager can render (the text only when the content
// has text), so that every format offered can be given.
class CZorClipboardDataSource final : public CQelRefCounted<IDataObject>,
                                      public IZorClipboardContent,
                                      public IQelClipboardOwner
{
public:
    CZorClipboardDataSource();
    virtual ~CZorClipboardDataSource();

    [[nodiscard]] HRESULT QueryInterface(REFIID riid, void** out) override;
    [[nodiscard]] HRESULT GetData(FORMATETC* format, STGMEDIUM* medium) override;
    [[nodiscard]] HRESULT GetDataHere(FORMATETC* format, STGMEDIUM* medium) override;
    // S_OK for the private format as a stream and for every offered format
    // in its medium; DV_E_FORMATETC for anything else.
    [[nodiscard]] HRESULT QueryGetData(FORMATETC* format) override;
    [[nodiscard]] HRESULT GetCanonicalFormatEtc(FORMATETC* in, FORMATETC* out) override;
    [[nodiscard]] HRESULT SetData(FORMATETC* format, STGMEDIUM* medium, BOOL release) override;
    [[nodiscard]] HRESULT EnumFormatEtc(DWORD direction, IEnumFORMATETC** out) override;
    [[nodiscard]] HRESULT DAdvise(FORMATETC* format, DWORD flags, IAdviseSink* sink,
                                  DWORD* connection) override;
    [[nodiscard]] HRESULT DUnadvise(DWORD connection) override;
    [[nodiscard]] HRESULT EnumDAdvise(IEnumSTATDATA** out) override;

    // Captures the marker's selection (the previous content goes) and
    // chooses the formats; non-zero when content was made.
    int SetSource(IZorMarker* marker, CZorFilterManager* renderer);
    // The held content's kind; 0 without content.
    int GetDataKind() const;
    void DropData();
    // The private format's medium: an empty stream.
    [[nodiscard]] HRESULT RenderPrivateFormat(STGMEDIUM* medium);
    // 1 for slides, masters and layouts, and for an outline that holds text.
    int HasPlainContent() const;
    CZorClipboardData* GetData() const { return m_data.get(); }
    const std::vector<UINT>& GetFormats() const { return m_formats; }

    // What the picture and text items render.
    Qel::Memory::SharePtr<Qel::Shape::Render::Image>
    RenderPicture(const Qel::Shape::Render::ResolvedColor* background) override;
    bool GetPlainText(std::u16string& out) override;
    bool GetPayload(CZorDocument*& document, int& kind) override;
    CZorBaseSlide* GetContentPage() override;
    void KeepRenderFolder(const std::string& folder) override;
    // The folders of renderings go with the clipboard ownership.
    void ClipboardOwnershipEnded() override { RemoveRenderFolders(); }
    const std::vector<std::string>& GetRenderFolders() const { return m_renderFolders; }

private:
    void RemoveRenderFolders();

    std::unique_ptr<CZorClipboardData> m_data;
    CZorFilterManager* m_renderer = nullptr; // not owned
    std::vector<UINT> m_formats;
    std::vector<std::string> m_renderFolders;
};

class CZorClipboard
{
public:
    // While it lives, pastes of pages tell the marker's views
    // (SetZorPasteViews).
    CZorClipboard();
    ~CZorClipboard();
    CZorClipboard(const CZorClipboard&) = delete;
    CZorClipboard& operator=(const CZorClipboard&) = delete;

    // Puts a copy of the marker's selection on the clipboard; non-zero on
    // success (0 when nothing could be copied or the clipboard refused).
    int Copy(IZorMarker* marker, CZorFilterManager* renderer);
    // 1 while the clipboard holds the program's own content.
    int IsOwnDataOnClipboard() const;
    CZorClipboardDataSource* GetDataSource() const { return m_source.get(); }
    // Leaves the rendered content on the clipboard (when it is still ours)
    // and lets go of the data.
    void ReleaseData();
    void Flush();
    // Pastes the held content into the marker with the paste mode; non-zero
    // on success.
    int Paste(IZorMarker* marker, int pasteMode);
    // Pastes what the clipboard holds: the program's own content with the
    // paste mode, else the first format another program offers that a
    // clipboard import item reads from a file (text and pictures, in the
    // manager's clipboard order), written to a temporary file for it. 1
    // pasted; 0 nothing pastable; -1 the offered content could not be read
    // (a message was shown and the document is unchanged).
    int PasteClipboard(IZorMarker* marker, CZorFilterManager* manager, int pasteMode);

private:
    QelRefHolder<CZorClipboardDataSource> m_source;
};

// What paste code reads of the program's own copied content.
class CZorClipboardMarker
{
public:
    explicit CZorClipboardMarker(CZorClipboard* clipboard) : m_clipboard(clipboard) {}

    int HasData() const;
    // The content's kind; with resolveOutline, the kind of the text or
    // shapes an outline copy holds.
    int GetDataKind(int resolveOutline) const;
    // The document the content was copied from (null for another program's
    // content); it stays valid while the copy is held.
    IZorDocument* GetSourceDocument() const;
    // The copied forms, their slide shapes and their texts, by index.
    Qel::Memory::SharePtr<Qel::Shape::Form> GetItem(int index) const;
    IZorShape* GetItemShape(int index) const;
    DocTextBody* GetItemContents(int index) const;
    // A value of the copied content by key (ZorClipboardValueKey); without
    // content the record's set word is 0.
    bool GetValue(ZorClipboardValue& out, int key) const;

private:
    CZorClipboardData* Data() const;
    CZorClipboard* m_clipboard; // not owned
};
