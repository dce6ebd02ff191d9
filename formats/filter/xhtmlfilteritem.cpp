#include "formats/filter/xhtmlfilteritem.h"

#include "formats/filter/clipboardcontent.h"
#include "formats/filter/msdofilter.h"
#include "formats/html/html/cfhtml.h"
#include "formats/html/html/htmlreader.h"
#include "formats/html/html/htmlsourceloader.h"
#include "formats/marker/izormarker.h"
#include "formats/marker/markersite.h"
#include "formats/xhtml/htmlformatwalk.h"
#include "formats/xhtml/xhtmlimport.h"
#include "formats/xhtml/xhtmlplacement.h"
#include "foundation/string/qelstring.h"
#include "ooxml/filesource.h"
#include "platform/base/convert.h"
#include "platform/ui/progresspanel.h"
#include "platform/win/clipboard.h"
#include "platform/win/oleclipboard.h"
#include "platform/win/resource.h"
#include "text/edit/texteditcommands.h"
#include "text/edit/texteditor.h"
#include "text/model/textobject.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

namespace {

// HTML larger than this is not read: a paste keeps at most 65,535 units of
// text per text box and a table of kHtmlPasteMaxTableRows rows, which even
// the wordiest Office HTML writes in far less.
constexpr uint64_t kMaxHtmlBytes = kHtmlMaxSourceBytes;

// What the user is told about the last paste (why nothing was placed, what
// was left out); taken by the caller that shows it.
std::u16string g_notice;

void AddNotice(UINT stringId, int count = -1)
{
    CQelStringW text;
    text.LoadString(QelProgramStringModule(), stringId);
    std::u16string line(text.GetString() ? text.GetString() : u"");
    if (count >= 0)
        if (const size_t at = line.find(u"%d"); at != std::u16string::npos)
            line.replace(at, 2, QelUtf8ToUtf16(std::to_string(count)));
    if (!g_notice.empty()) g_notice += u"\n";
    g_notice += line;
}

bool ReadWholeFile(CZorFileSource& source, std::string& out)
{
    out.clear();
    if (!source.Open() || source.GetSize() > kMaxHtmlBytes) return false;
    out.resize(static_cast<size_t>(source.GetSize()));
    if (source.ReadAt(0, out.data(), out.size()) != out.size()) {
        out.clear();
        return false;
    }
    return true;
}

class CXhtmlParagraphImport final : public IZorHtmlParagraphImport
{
public:
    int ImportParagraph(IZorMarker* marker, HtmlContext& document, const CZorHtmlNode& paragraph) override
    {
        CZorHtmlPasteStep step(marker);
        CXHTMLImport import(marker, document);
        return import.ImportParagraphs(paragraph) > 0 ? 1 : 0;
    }
};

} // namespace

XhtmlSource XhtmlDetectSource(std::string_view text)
{
    const size_t nul = text.find('\0');
    if (nul != std::string_view::npos) text = text.substr(0, nul);
    const size_t open = text.find('<'), close = text.find('>');
    if (open == std::string_view::npos || close == std::string_view::npos || open > close)
        return XhtmlSource::Unknown;
    const std::string_view tag = text.substr(open, close - open);
    static constexpr struct
    {
        const char* declaration;
        XhtmlSource source;
    } kSources[] = {
        {"xmlns:kb=\"urn:schemas-trelk-com:office:words\"", XhtmlSource::MakerWordProcessor},
        {"xmlns:kd=\"urn:schemas-trelk-com:office:sheets\"", XhtmlSource::MakerSpreadsheet},
        {"xmlns:w=\"urn:schemas-microsoft-com:office:word\"", XhtmlSource::WordProcessor},
        {"xmlns:x=\"urn:schemas-microsoft-com:office:excel\"", XhtmlSource::Spreadsheet},
        {"xmlns:p=\"urn:schemas-microsoft-com:office:tolvira\"", XhtmlSource::Presentation},
    };
    for (const auto& known : kSources)
        if (tag.find(known.declaration) != std::string_view::npos) return known.source;
    return XhtmlSource::Unknown;
}

CZorFilterItemXHTML::CZorFilterItemXHTML() : CZorBuiltInFilterItem(kFilterXHTML) {}

void CZorFilterItemXHTML::Init()
{
    CZorBuiltInFilterItem::Init();
    m_source = XhtmlSource::Unknown;
}

int CZorFilterItemXHTML::Detect(CZorFileSource& source)
{
    // The first tag is all detection looks at: a large payload is read once,
    // by the import, not here as well.
    constexpr uint64_t kDetectBytes = 64 << 10;
    if (!source.Open()) return 0;
    std::string bytes(static_cast<size_t>(std::min<uint64_t>(source.GetSize(), kDetectBytes)), '\0');
    if (source.ReadAt(0, bytes.data(), bytes.size()) != bytes.size()) return 0;
    const std::string_view text(bytes);
    const size_t open = text.find('<'), close = text.find('>');
    // Without a first tag the last detection stands.
    if (open == std::string_view::npos || close == std::string_view::npos || open > close) return 0;
    m_source = XhtmlDetectSource(text);
    return m_source != XhtmlSource::Unknown ? 1 : 0;
}

int CZorFilterItemXHTML::ImportEx(IZorMarker* marker, CZorFileSource& source, WCHAR*, int)
{
    g_notice.clear();
    if (!marker) return 0;
    if (source.Open() && source.GetSize() > kMaxHtmlBytes) {
        AddNotice(kStringHtmlTooLarge);
        return 0;
    }
    std::string bytes;
    if (!ReadWholeFile(source, bytes) || bytes.empty()) {
        AddNotice(kStringHtmlUnreadable);
        return 0;
    }
    // The clipboard's header goes first; the document behind it decides.
    // UTF-16 (as some programs offer text/html) is read as UTF-8 text.
    std::string document = HtmlPayloadUtf8(std::move(bytes));
    if (const size_t header = document.size() - CfHtmlDocumentView(document).size(); header > 0)
        document.erase(0, header);
    const size_t open = document.find('<'), close = document.find('>');
    if (open != std::string::npos && close != std::string::npos && open < close)
        m_source = XhtmlDetectSource(document);
    // A fragment (as browsers on Linux offer it) is read as a document.
    document = HtmlWithBody(std::move(document));
    // Local pictures come only from the payload's own folder.
    HtmlPictureScope pictures(HtmlPayloadFolder(document));
    const int pasted = Paste(marker, std::move(document));
    // A paste the user cancelled is no fault: nothing is told.
    if (QelLongWorkCancelled()) return 0;
    if (pasted == 0 && g_notice.empty()) AddNotice(kStringHtmlNothingPlaced);
    if (pictures.Refused() > 0) AddNotice(kStringHtmlPicturesRefused, pictures.Refused());
    return pasted;
}

int CZorFilterItemXHTML::Paste(IZorMarker* marker, std::string document)
{
    // HTML of other programs (a web page, say) goes to the HTML formatter:
    // text boxes down the slide, tables and pictures; while a text is
    // edited, the clipboard's plain text goes in at the caret instead.
    if (m_source == XhtmlSource::Unknown) {
        IZorHtmlPlacementSite* placement = GetZorHtmlPlacementSite();
        if (placement && placement->IsEditingText(marker)) return PasteClipboardText(marker);
        return PasteOwnedFormattedHtml(marker, std::move(document));
    }
    CXHTMLImport import(marker);
    // Office HTML the model cannot take (its namespaces only in part, say)
    // is still HTML: the formatter places it.
    if (!import.ReadBytes(document))
        return QelLongWorkCancelled() ? 0 : PasteOwnedFormattedHtml(marker, std::move(document));
    IZorMarkerSite* markerSite = marker->GetSite();
    IZorTextEditController* editing = markerSite ? markerSite->GetTextEditController() : nullptr;
    if (editing && editing->IsEditing()) return PasteIntoEditedText(import, *editing);
    return import.ImportIntoSlide();
}

int CZorFilterItemXHTML::PasteIntoEditedText(CXHTMLImport& import, IZorTextEditController& editing)
{
    // The model's text with its formats goes into the edited text at the
    // caret (behind the caret's character when it trails it), over the
    // selection, as one step of the editing's history.
    CZorTextEditor* editor = editing.GetEditor();
    CZorTextObject* text = editor ? editor->GetTextObject() : nullptr;
    if (!text || !editor->CaretHolder()) return 0;
    editing.PrepareEdit(kTextInsertUndoCode, kTextInsertUndoText);
    if (editor->Selection().Has(ZorSelectionKind::Text) && !InsertTextAtCaret(*editor, CQelStringW())) {
        editing.EditDone();
        return 0;
    }
    const CZorTextCaret& caret = *editor->CaretHolder();
    TextPosition at = caret.position;
    if (caret.trailing) at.offset = WORD(at.offset + 1);
    uint16_t offset = at.offset;
    const int imported = import.ImportIntoText(*text, offset);
    if (!imported || QelLongWorkCancelled()) {
        editing.EditDone();
        return 0;
    }
    editor->ResetAfterImport(1, TextPosition(at.body, WORD(offset)), true);
    editing.EditDone();
    return 1;
}

int CZorFilterItemXHTML::PasteClipboardText(IZorMarker* marker)
{
    IZorClipboardPasteSite* site = GetZorClipboardPasteSite();
    if (!site || !OpenClipboard(nullptr)) return 0;
    std::u16string text;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        const auto* units = static_cast<const char16_t*>(GlobalLock(data));
        const size_t count = units ? GlobalSize(data) / sizeof(char16_t) : 0;
        for (size_t i = 0; i < count && units[i]; ++i)
            text += units[i];
        if (units) GlobalUnlock(data);
    }
    CloseClipboard();
    if (text.empty()) return 0;
    return site->PastePlainText(marker, CQelStringW(text.c_str(), int(text.size()))) ? 1 : 0;
}

std::u16string TakeXhtmlPasteNotice()
{
    return std::exchange(g_notice, {});
}

CZorFilterItem* CreateXhtmlFilterItem()
{
    // Static like the list that holds it.
    static CZorFilterItemXHTML item;
    return &item;
}

void InstallXhtmlParagraphImport()
{
    static CXhtmlParagraphImport import;
    SetZorHtmlParagraphImport(&import);
}
