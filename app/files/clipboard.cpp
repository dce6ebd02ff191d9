/*
 * Offers the program's copied content to the system clipboard and pastes from it. Copy wraps the
 * content in a CZorClipboardDataSource, whose list of formats is settled in SetSource and whose
 * bytes are rendered only when GetData asks for them. PasteClipboard pastes directly from the held
 * data while the private format is on the clipboard; otherwise it writes an offered format to a
 * temporary file and lets the filter manager import it. ReleaseData must flush before it drops the
 * data, since the flush still renders from it. CZorClipboardMarker gives read access to the same
 * held data.
 */
#include "app/files/clipboard.h"

#include "document/pages/baseslide.h"
#include "editing/clipboard/clipboarddata.h"
#include "editing/clipboard/pagedata.h"
#include "editing/clipboard/textdata.h"
#include "editing/services/pageviews.h"
#include "formats/filter/clipboardpackageitems.h"
#include "formats/filter/filtermanager.h"
#include "formats/filter/xhtmlfilteritem.h"
#include "formats/strings.h"
#include "foundation/file/filenames.h"
#include "foundation/process/qelprocessobjectgetter.h"
#include "foundation/ui/messagebox.h"
#include "platform/base/convert.h"
#include "platform/base/log.h"
#include "platform/ui/progresspanel.h"
#include "platform/win/stream.h"
#include "shape/form/contents.h"
#include "shape/form/forms.h"
#include "shape/render/surface.h"
#include "text/model/textobject.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>
#include <system_error>

namespace {

// RegisterClipboardFormatW returns 0 when it fails, so IsListed does not accept this value even if
// it got into a list.
constexpr UINT kNoFormat = 0;

bool IsListed(const std::vector<UINT>& formats, UINT format)
{
    return format != kNoFormat && std::find(formats.begin(), formats.end(), format) != formats.end();
}

FORMATETC ClipboardEntry(UINT format, DWORD medium)
{
    FORMATETC entry;
    entry.cfFormat = format;
    entry.ptd = nullptr;
    entry.dwAspect = DVASPECT_CONTENT;
    entry.lindex = -1;
    entry.tymed = medium;
    return entry;
}

// The format whose data the clipboard import item offered under the format
// reads from a file (0 for an item that reads none): most read their own,
// the package items that of their package.
UINT FileClipboardFormat(UINT format)
{
    const ZorClipboardFormats& f = GetZorClipboardFormats();
    if (format == CF_UNICODETEXT || format == CF_TEXT || format == CF_DIB || format == CF_TIFF ||
        format == f.png || format == f.gif || format == f.jfif || format == f.nativeFormat ||
        format == f.html)
        return format;
    return ZorClipboardPackageDataFormat(format);
}

// The clipboard's data of the format written to a new temporary file.
bool WriteClipboardFormatToFile(UINT format, CQelStringW& path)
{
    if (!OpenClipboard(nullptr)) return false;
    // The clipboard owns this handle, so the bytes are copied out before CloseClipboard and the
    // handle is not freed here.
    HANDLE data = GetClipboardData(format);
    std::vector<BYTE> bytes;
    if (data) {
        const auto* start = static_cast<const BYTE*>(GlobalLock(data));
        if (start) bytes.assign(start, start + GlobalSize(data));
    }
    CloseClipboard();
    if (!data || !MakeTempFilePath(CQelStringW(u"~X"), path)) return false;
    FILE* file = std::fopen(QelUtf16ToUtf8(path.GetString()).c_str(), "wb");
    if (!file) return false;
    const bool written = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose runs whatever fwrite gave, so that the file is closed, and its own result counts
    // because buffered bytes may fail to reach the disk only then.
    return std::fclose(file) == 0 && written;
}

// The clipboard utility token: an empty process-wide object that the data
// source makes sure of before it lists or renders its formats.
struct ClipboardUtilToken
{};

void EnsureClipboardUtilToken()
{
    static CQelProcessObjectGetter getter(u"Zor_ClipboardUtil", &QelNewProcessObject<ClipboardUtilToken>,
                                          &QelDeleteProcessObject<ClipboardUtilToken>);
    getter.Get();
}

} // namespace

const ZorClipboardFormats& GetZorClipboardFormats()
{
    // RegisterClipboardFormatW gives one number per name, so programs that use the same name meet
    // on the same format. The list fills the struct by position: its order must follow the order
    // of the fields.
    static const ZorClipboardFormats formats{
        RegisterClipboardFormatW(u"Trelk 2010 Native"),
        RegisterClipboardFormatW(u"Tolvira 2010 Native"),
        RegisterClipboardFormatW(u"HTML Format"),
        RegisterClipboardFormatW(u"PNG"),
        RegisterClipboardFormatW(u"GIF"),
        RegisterClipboardFormatW(u"JFIF"),
        RegisterClipboardFormatW(u"Office Drawing Shape Format"),
    };
    return formats;
}

// The result is a set of bits that GetData and QueryGetData test against the media the caller
// accepts. PNG gives TYMED_HGLOBAL | TYMED_FILE, so a request for either one passes, while the
// drawing shape format needs TYMED_ISTREAM in the request.
DWORD ZorClipboardMedium(UINT format)
{
    const ZorClipboardFormats& f = GetZorClipboardFormats();
    if (format == CF_BITMAP) return TYMED_GDI;
    if (format == CF_METAFILEPICT) return TYMED_MFPICT;
    // The compound file travels as its bytes.
    if (format == f.nativeFormat) return TYMED_HGLOBAL;
    if (format == f.drawingShape || format == f.privateFormat) return TYMED_ISTREAM;
    return TYMED_HGLOBAL | TYMED_FILE;
}

// The name is the key by which SetSource asks the renderer whether it can render a format and by
// which GetData has it rendered, so both must take it from here.
const WCHAR* ZorClipboardFilterName(UINT format)
{
    const ZorClipboardFormats& f = GetZorClipboardFormats();
    if (format == CF_DIB) return u"DIB";
    if (format == CF_TIFF) return u"TIFF";
    if (format == CF_UNICODETEXT) return u"UNICODETXT";
    if (format == f.png) return u"PNG";
    if (format == f.gif) return u"GIF";
    if (format == f.jfif) return u"JPEG";
    if (format == f.html) return u"XHTML";
    if (format == f.nativeFormat) return u"Tolvira 2010 Native";
    return u"";
}

// The order here is the order in which the enumerator lists the formats. The native format comes
// last, and is the sole entry for an unknown kind; SetSource then strikes out what cannot be
// rendered. Text, for instance, gives HTML, Unicode text, native.
std::vector<UINT> ZorClipboardFormatsForKind(int kind)
{
    const ZorClipboardFormats& f = GetZorClipboardFormats();
    const std::vector<UINT> pictures{CF_DIB, CF_TIFF, f.png, f.gif, f.jfif};
    std::vector<UINT> formats;
    switch (kind) {
    case kZorClipText:
    case kZorClipOutline:
        formats = {f.html, CF_UNICODETEXT};
        break;
    case kZorClipSlidePages:
        formats = pictures;
        break;
    case kZorClipSlideMasters:
    case kZorClipSlideLayouts:
        formats = {f.html};
        break;
    case kZorClipSlideShapes:
    case kZorClipSlideMasterShapes:
    case kZorClipSlideLayoutShapes:
    case kZorClipNoteMasterShapes:
    case kZorClipNoteSlideShapes:
    case kZorClipHandoutMasterShapes:
    case kZorClipTableShapes:
    case kZorClipSlideInks:
        formats = pictures;
        formats.push_back(f.html);
        break;
    default:
        break;
    }
    formats.push_back(f.nativeFormat);
    return formats;
}

// ---- CZorEnumFormatEtc ----

CZorEnumFormatEtc::CZorEnumFormatEtc(std::vector<UINT> formats) : m_formats(std::move(formats)) {}
CZorEnumFormatEtc::~CZorEnumFormatEtc() = default;

HRESULT CZorEnumFormatEtc::QueryInterface(REFIID riid, void** out)
{
    if (!out) return E_INVALIDARG;
    *out = nullptr;
    if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, IID_IEnumFORMATETC)) return E_NOINTERFACE;
    *out = static_cast<IEnumFORMATETC*>(this);
    AddRef();
    return S_OK;
}

// The private format is not in m_formats; bit 0 of m_flags says that it is still to be given,
// ahead of the list. With two listed formats after Reset, Next(2) gives the private and the first
// one with S_OK, and another Next(2) gives the second, sets fetched to 1 and returns S_FALSE.
HRESULT CZorEnumFormatEtc::Next(ULONG count, FORMATETC* out, ULONG* fetched)
{
    ULONG done = 0;
    if (out && count > 0 && (m_flags & 1)) {
        out[done++] = ClipboardEntry(GetZorClipboardFormats().privateFormat, TYMED_ISTREAM);
        m_flags &= ~DWORD(1);
    }
    while (out && done < count && m_position < m_formats.size()) {
        const UINT format = m_formats[m_position++];
        out[done++] = ClipboardEntry(format, ZorClipboardMedium(format));
    }
    if (fetched) *fetched = done;
    return done == count ? S_OK : S_FALSE;
}

// The pending private entry counts as one. After Reset with two listed formats, Skip(3) clears the
// flag, moves over both and returns S_OK; Skip(4) stops at the same end, since the step is capped
// by what is left, and returns S_FALSE.
HRESULT CZorEnumFormatEtc::Skip(ULONG count)
{
    if (count > 0 && (m_flags & 1)) {
        m_flags &= ~DWORD(1);
        --count;
    }
    const size_t left = m_formats.size() - m_position;
    m_position += std::min<size_t>(count, left);
    return count <= left ? S_OK : S_FALSE;
}

HRESULT CZorEnumFormatEtc::Reset()
{
    m_flags |= 1;
    m_position = 0;
    return S_OK;
}

HRESULT CZorEnumFormatEtc::Clone(IEnumFORMATETC** out)
{
    if (!out) return E_INVALIDARG;
    auto formats = QelMakeCountedNoThrow<CZorEnumFormatEtc>(m_formats);
    const bool made = formats != nullptr;
    *out = formats.release();
    return made ? S_OK : E_OUTOFMEMORY;
}

// ---- CZorClipboardDataSource ----

CZorClipboardDataSource::CZorClipboardDataSource() = default;
CZorClipboardDataSource::~CZorClipboardDataSource()
{
    RemoveRenderFolders();
}

// A kept folder is deleted with all it contains by DropData or the destructor, so hand over only a
// folder made for this source's rendering.
void CZorClipboardDataSource::KeepRenderFolder(const std::string& folder)
{
    if (!folder.empty()) m_renderFolders.push_back(folder);
}

void CZorClipboardDataSource::RemoveRenderFolders()
{
    for (const std::string& folder : m_renderFolders) {
        // The error_code form keeps remove_all from reporting a failed deletion by an exception,
        // which must not leave the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    m_renderFolders.clear();
}

// An outline copy holds text or slides, and the text is preferred when it is there. The result is
// null without data or a page; a page is loaded before it is handed out.
CZorBaseSlide* CZorClipboardDataSource::GetContentPage()
{
    CZorClipboardData* data = m_data.get();
    if (data && data->GetKind() == kZorClipOutline) {
        auto* outline = static_cast<CZorClipboardOutlineData*>(data);
        data = outline->GetText() ? static_cast<CZorClipboardData*>(outline->GetText())
                                  : static_cast<CZorClipboardData*>(outline->GetSlides());
    }
    CZorBaseSlide* page = data ? data->GetContentPage() : nullptr;
    if (page) page->EnsureLoaded();
    return page;
}

HRESULT CZorClipboardDataSource::QueryInterface(REFIID riid, void** out)
{
    if (!out) return E_INVALIDARG;
    *out = nullptr;
    if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, IID_IDataObject)) return E_NOINTERFACE;
    *out = static_cast<IDataObject*>(this);
    AddRef();
    return S_OK;
}

HRESULT CZorClipboardDataSource::GetData(FORMATETC* format, STGMEDIUM* medium)
{
    if (!format || !medium) return E_INVALIDARG;
    const ZorClipboardFormats& f = GetZorClipboardFormats();
    // The private format is answered ahead of the checks because it is in no list and needs
    // neither content nor renderer.
    if (format->cfFormat == f.privateFormat) return RenderPrivateFormat(medium);
    if (!IsListed(m_formats, format->cfFormat) || !(format->tymed & ZorClipboardMedium(format->cfFormat)) ||
        !m_renderer || !m_data)
        return DV_E_FORMATETC;
    if (format->cfFormat != f.nativeFormat) EnsureClipboardUtilToken();
    // The items render the content installed for the call.
    IZorClipboardContent* previous = GetZorClipboardContent();
    SetZorClipboardContent(this);
    const int rendered = m_renderer->RenderClipboard(ZorClipboardFilterName(format->cfFormat), medium);
    // The former content is put back, so that a render started within another one leaves the outer
    // content in place.
    SetZorClipboardContent(previous);
    return rendered ? S_OK : DV_E_FORMATETC;
}

HRESULT CZorClipboardDataSource::GetDataHere(FORMATETC* format, STGMEDIUM*)
{
    return format && format->cfFormat == GetZorClipboardFormats().privateFormat ? S_OK : DV_E_FORMATETC;
}

HRESULT CZorClipboardDataSource::QueryGetData(FORMATETC* format)
{
    if (!format) return E_INVALIDARG;
    const UINT wanted = format->cfFormat;
    if (wanted == GetZorClipboardFormats().privateFormat)
        return (format->tymed & TYMED_ISTREAM) ? S_OK : DV_E_FORMATETC;
    if (!IsListed(m_formats, wanted) || !(format->tymed & ZorClipboardMedium(wanted))) return DV_E_FORMATETC;
    return S_OK;
}

HRESULT CZorClipboardDataSource::GetCanonicalFormatEtc(FORMATETC* in, FORMATETC* out)
{
    if (!in || !out) return E_INVALIDARG;
    *out = *in;
    out->ptd = nullptr;
    out->dwAspect = DVASPECT_CONTENT;
    out->lindex = -1;
    return DATA_S_SAMEFORMATETC;
}

HRESULT CZorClipboardDataSource::SetData(FORMATETC*, STGMEDIUM*, BOOL)
{
    return E_UNEXPECTED;
}

HRESULT CZorClipboardDataSource::EnumFormatEtc(DWORD direction, IEnumFORMATETC** out)
{
    if (!out) return E_INVALIDARG;
    *out = nullptr;
    if (direction != DATADIR_GET) return E_NOTIMPL;
    // The enumerator gets its own copy of the list, so a later DropData does not change a listing
    // in progress.
    auto formats = QelMakeCountedNoThrow<CZorEnumFormatEtc>(m_formats);
    const bool made = formats != nullptr;
    *out = formats.release();
    return made ? S_OK : E_OUTOFMEMORY;
}

HRESULT CZorClipboardDataSource::DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD* connection)
{
    if (connection) *connection = 0;
    return OLE_E_ADVISENOTSUPPORTED;
}

HRESULT CZorClipboardDataSource::DUnadvise(DWORD)
{
    return OLE_E_ADVISENOTSUPPORTED;
}

HRESULT CZorClipboardDataSource::EnumDAdvise(IEnumSTATDATA** out)
{
    if (out) *out = nullptr;
    return OLE_E_ADVISENOTSUPPORTED;
}

// Takes the marker's content and settles which formats are offered. Without a renderer none is
// listed, yet 1 is returned: the private format still marks the content, and Paste can use it
// directly. Only missing content gives 0.
int CZorClipboardDataSource::SetSource(IZorMarker* marker, CZorFilterManager* renderer)
{
    m_data = MakeClipboardData(marker);
    m_formats.clear();
    if (!m_data) return 0;
    m_renderer = renderer;
    EnsureClipboardUtilToken();
    std::u16string text;
    for (UINT format : ZorClipboardFormatsForKind(m_data->GetKind())) {
        if (!renderer || !renderer->CanRenderClipboard(ZorClipboardFilterName(format))) continue;
        // GetPlainText can succeed on a text object that is empty, hence the second test: plain
        // text is offered only when there is some.
        if (format == CF_UNICODETEXT && (!GetPlainText(text) || text.empty())) continue;
        m_formats.push_back(format);
    }
    return 1;
}

Qel::Memory::SharePtr<Qel::Shape::Render::Image>
CZorClipboardDataSource::RenderPicture(const Qel::Shape::Render::ResolvedColor* background)
{
    return m_data ? m_data->RenderPicture(background) : Qel::Memory::SharePtr<Qel::Shape::Render::Image>();
}

// Joins the text of the page's text objects in form order, with a line break between two objects.
// True means that a text object was found, not that out has characters.
bool CZorClipboardDataSource::GetPlainText(std::u16string& out)
{
    out.clear();
    if (!m_data) return false;
    CZorBaseSlide* page = m_data->GetContentPage();
    if (!page) return false;
    page->EnsureLoaded();
    const Qel::Shape::Forms& forms = page->GetContent().GetForms();
    bool found = false;
    for (int i = 0; i < int(forms.GetCount()); ++i) {
        auto* site = dynamic_cast<Qel::Shape::ContentsSite*>(forms.GetAt(i).Get());
        if (!site) continue;
        Qel::Memory::SharePtr<Qel::Shape::Contents> contents;
        site->GetContents(contents);
        const auto* text = dynamic_cast<const CZorTextObject*>(contents.Get());
        // A placeholder's prompt is not copied as text.
        if (!text || text->IsPlaceholderTextShown()) continue;
        const CQelStringW plain = text->GetPlainText();
        if (found) out += u"\r\n";
        // Paragraph and line breaks become CR LF.
        for (int c = 0; c < plain.GetLength(); ++c) {
            const char16_t unit = plain.GetString()[c];
            // The CR before it has already produced the pair, so a CR LF stays one break, while
            // two bare LFs give two.
            if (unit == u'\n' && c > 0 && plain.GetString()[c - 1] == u'\r') continue;
            if (unit == u'\r' || unit == u'\n' || unit == 0x000B || unit == 0x2028 || unit == 0x2029)
                out += u"\r\n";
            else
                out += unit;
        }
        found = true;
    }
    return found;
}

// Both outputs are cleared first, so they hold null and 0 when false is returned. For an outline
// copy the kind is that of the text or slides within, unlike GetDataKind, which reports the
// outline.
bool CZorClipboardDataSource::GetPayload(CZorDocument*& document, int& kind)
{
    document = nullptr;
    kind = 0;
    CZorClipboardData* data = m_data.get();
    if (data && data->GetKind() == kZorClipOutline) {
        // An outline copy travels as the text or slides it holds.
        auto* outline = static_cast<CZorClipboardOutlineData*>(data);
        data = outline->GetText() ? static_cast<CZorClipboardData*>(outline->GetText())
                                  : static_cast<CZorClipboardData*>(outline->GetSlides());
    }
    if (!data || !data->GetDocument()) return false;
    document = data->GetDocument();
    kind = data->GetKind();
    return true;
}

int CZorClipboardDataSource::GetDataKind() const
{
    return m_data ? m_data->GetKind() : 0;
}

// Lets go of the content while the object itself may live on through references held elsewhere.
// With m_formats empty and m_data null, GetData then refuses each format but the private one.
void CZorClipboardDataSource::DropData()
{
    RemoveRenderFolders();
    m_data.reset();
    m_formats.clear();
}

// The stream carries no content: the private format serves as a mark to query for. TRUE makes the
// stream free its memory at its last release, and the null pUnkForRelease leaves that release to
// the receiver's ReleaseStgMedium.
HRESULT CZorClipboardDataSource::RenderPrivateFormat(STGMEDIUM* medium)
{
    if (!medium) return E_INVALIDARG;
    medium->tymed = TYMED_ISTREAM;
    medium->pstm = nullptr;
    medium->pUnkForRelease = nullptr;
    IStream* stream = nullptr;
    if (SUCCEEDED(CreateStreamOnHGlobal(nullptr, TRUE, &stream)) && stream) medium->pstm = stream;
    return S_OK;
}

int CZorClipboardDataSource::HasPlainContent() const
{
    const int kind = GetDataKind();
    // This is a range test on the numbers of the kinds, so a kind numbered between slide pages and
    // slide layouts counts too.
    if (kind >= kZorClipSlidePages && kind <= kZorClipSlideLayouts) return 1;
    if (kind == kZorClipOutline) {
        auto* outline = static_cast<CZorClipboardOutlineData*>(m_data.get());
        return outline->GetText() ? 1 : 0;
    }
    return 0;
}

// ---- CZorClipboard ----

namespace {

// The views of a marker after a paste of pages, through the editing layer's
// page views.
class CZorPasteViews final : public IZorPasteViews
{
public:
    // The leading :: reaches the free functions; the bare name would find the override itself.
    void RefreshSelectedPages(IZorMarker& marker) override { ::RefreshSelectedPages(marker); }
    void UpdateCurrentPageState(IZorMarker& marker) override { ::UpdateCurrentPageState(marker, false); }
    void UpdateAllViews(IZorMarker& marker, int code) override { ::UpdateAllViews(marker, code); }
};

CZorPasteViews g_pasteViews;

} // namespace

CZorClipboard::CZorClipboard()
{
    SetZorPasteViews(&g_pasteViews);
}

// OleSetClipboard(nullptr) empties the clipboard, so it is called only while m_source is what lies
// there, and other content is not wiped. Content meant to outlast the object has to go through
// Flush or ReleaseData first.
CZorClipboard::~CZorClipboard()
{
    if (GetZorPasteViews() == &g_pasteViews) SetZorPasteViews(nullptr);
    // Taking the content off the clipboard is best effort: another program
    // may hold it.
    if (m_source && OleIsCurrentClipboard(m_source.get()) == S_OK) (void)OleSetClipboard(nullptr);
}

int CZorClipboard::Copy(IZorMarker* marker, CZorFilterManager* renderer)
{
    auto source = QelMakeCountedNoThrow<CZorClipboardDataSource>();
    if (!source) return 0;
    // The clipboard keeps its own reference to the content it holds.
    m_source = std::move(source);
    // The formats must be settled before OleSetClipboard, as receivers may ask for them as soon as
    // the object is on the clipboard.
    if (!m_source->SetSource(marker, renderer)) return 0;
    return SUCCEEDED(OleSetClipboard(m_source.get())) ? 1 : 0;
}

// The test goes by format, not by object, so content from another process that offers the private
// format counts too. PasteClipboard therefore also asks for held data before it pastes directly.
int CZorClipboard::IsOwnDataOnClipboard() const
{
    IDataObject* current = nullptr;
    if (FAILED(OleGetClipboard(&current)) || !current) return 0;
    FORMATETC wanted = ClipboardEntry(GetZorClipboardFormats().privateFormat, TYMED_ISTREAM);
    const int own = current->QueryGetData(&wanted) == S_OK ? 1 : 0;
    current->Release();
    return own;
}

// The flush comes first because it renders the listed formats from m_source, which DropData
// empties. A flush that succeeds takes m_source off the clipboard, so the check after it matters
// when the flush did not work. DropData precedes the reset because other references may keep the
// object alive.
void CZorClipboard::ReleaseData()
{
    Flush();
    if (!m_source) return;
    // Best effort, as in the destructor.
    if (OleIsCurrentClipboard(m_source.get()) == S_OK) (void)OleSetClipboard(nullptr);
    m_source->DropData();
    m_source.reset();
}

void CZorClipboard::Flush()
{
    if (IsOwnDataOnClipboard() && FAILED(OleFlushClipboard()))
        QelLogWarning("the copied content could not be left on the clipboard");
}

int CZorClipboard::Paste(IZorMarker* marker, int pasteMode)
{
    CZorClipboardData* data = m_source ? m_source->GetData() : nullptr;
    if (!data || !marker) return 0;
    // The mode travels on the data object, not as an argument, so it is set afresh ahead of each
    // Paste.
    data->pasteMode = pasteMode;
    const int pasted = data->Paste(marker);
    if (IZorPasteOptions* options = GetZorPasteOptions(); pasted && options) options->OnPasted(marker);
    return pasted;
}

// Returns 1 when a paste worked, -1 when one was tried and failed, and 0 when nothing on offer was
// usable or the user cancelled. Suppose HTML and Unicode text are offered in that order: a failed
// HTML import sets refused and keeps its notice as the reason, picture formats after it are passed
// over, and text that imports gives 1 without a message.
int CZorClipboard::PasteClipboard(IZorMarker* marker, CZorFilterManager* manager, int pasteMode)
{
    if (!marker) return 0;
    if (IsOwnDataOnClipboard() && m_source && m_source->GetData()) return Paste(marker, pasteMode) ? 1 : -1;
    if (!manager) return 0;
    // The first format offered decides; when its content cannot be pasted,
    // only the plain text of the same offer stands in for it (a lesser
    // picture or drawing format would paste something else).
    bool refused = false;
    std::u16string reason;
    // A large payload takes a while: past a moment a panel shows how far the
    // paste is, and its Cancel leaves the slide as it was.
    CQelStringW title;
    title.LoadString(FormatsResourceModule(), kStringPastingClipboard);
    QelLongWork work(title.GetString());
    DWORD position = manager->GetFirst(FILTER_ENUM_CLIPBOARD | 1);
    while (position) {
        const FilterInfo* info = manager->GetNext(&position);
        const UINT dataFormat = info ? FileClipboardFormat(info->clipboardFormat) : kNoFormat;
        // A package item is offered under one format but reads another, so availability is checked
        // on the former and the bytes are fetched by the latter.
        if (!dataFormat || !IsClipboardFormatAvailable(info->clipboardFormat)) continue;
        const bool plainText = info->clipboardFormat == CF_UNICODETEXT || info->clipboardFormat == CF_TEXT;
        if (refused && !plainText) continue;
        CQelStringW path;
        const bool written = WriteClipboardFormatToFile(dataFormat, path);
        const int pasted = written ? manager->Import(marker, path.GetString(), info->name, u"clipboard") : 0;
        // Removed whether or not the import worked, and also after a failed write, which may leave
        // a partial file under the path.
        if (!path.IsEmpty()) std::remove(QelUtf16ToUtf8(path.GetString()).c_str());
        // What a paste left out (pictures it would not read) is told even
        // when it placed the rest.
        const std::u16string notice = TakeXhtmlPasteNotice();
        // Cancelled: nothing was placed, and nothing else is tried.
        if (work.Cancelled()) return 0;
        if (pasted) {
            if (!notice.empty() && !refused) RuzuMessageBox(MB_ICONINFORMATION, notice.c_str(), nullptr);
            return 1;
        }
        // Only the first refusal's notice is kept, as it concerns the format that decided the
        // paste.
        if (!refused) reason = notice;
        refused = true;
    }
    if (!refused) return 0;
    CQelStringW text;
    text.LoadString(FormatsResourceModule(), 13290);
    std::u16string message(text.GetString() ? text.GetString() : u"");
    if (!reason.empty()) message += u"\n" + reason;
    RuzuMessageBox(MB_ICONEXCLAMATION, message.c_str(), nullptr);
    return -1;
}

// ---- CZorClipboardMarker ----

CZorClipboardData* CZorClipboardMarker::Data() const
{
    // Looked up afresh on each call rather than kept, so a new copy or ReleaseData takes effect at
    // once; null when a link is missing.
    CZorClipboardDataSource* source = m_clipboard ? m_clipboard->GetDataSource() : nullptr;
    return source ? source->GetData() : nullptr;
}

int CZorClipboardMarker::HasData() const
{
    return Data() ? 1 : 0;
}

// With resolveOutline set, an outline answers with the kind of the text it holds, else of its
// slides. One that holds neither keeps the outline kind, and 0 stands for no data.
int CZorClipboardMarker::GetDataKind(int resolveOutline) const
{
    CZorClipboardData* data = Data();
    if (!data) return 0;
    const int kind = data->GetKind();
    if (!resolveOutline || kind != kZorClipOutline) return kind;
    auto* outline = static_cast<CZorClipboardOutlineData*>(data);
    if (outline->GetText()) return outline->GetText()->GetKind();
    if (outline->GetSlides()) return outline->GetSlides()->GetKind();
    return kind;
}

IZorDocument* CZorClipboardMarker::GetSourceDocument() const
{
    CZorClipboardData* data = Data();
    return data ? data->GetSourceDocument() : nullptr;
}

Qel::Memory::SharePtr<Qel::Shape::Form> CZorClipboardMarker::GetItem(int index) const
{
    CZorClipboardData* data = Data();
    return data ? data->GetItem(index) : Qel::Memory::SharePtr<Qel::Shape::Form>();
}

IZorShape* CZorClipboardMarker::GetItemShape(int index) const
{
    CZorClipboardData* data = Data();
    return data ? data->GetItemShape(index) : nullptr;
}

DocTextBody* CZorClipboardMarker::GetItemContents(int index) const
{
    CZorClipboardData* data = Data();
    return data ? data->GetItemContents(index) : nullptr;
}

bool CZorClipboardMarker::GetValue(ZorClipboardValue& out, int key) const
{
    CZorClipboardData* data = Data();
    if (!data) {
        // Out is reset to a default value so that the caller does not go on with an earlier one.
        out = ZorClipboardValue();
        return false;
    }
    return data->GetValue(out, key);
}
