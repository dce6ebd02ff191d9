#include "formats/filter/xhtmlfilteritem.h"

#include "formats/filter/msdofilter.h"
#include "formats/html/cfhtml.h"
#include "formats/xhtml/htmlformatwalk.h"
#include "formats/xhtml/xhtmlimport.h"
#include "formats/xhtml/xhtmlplacement.h"
#include "ooxml/filesource.h"
#include "platform/base/convert.h"
#include "text/fonts/fontmanager.h"
#include "text/model/textobject.h"

#include <cstdint>
#include <memory>
#include <string>

namespace {

// Office HTML larger than this is not read.
constexpr uint64_t kMaxHtmlBytes = 64 << 20;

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

int XhtmlDetectSource(std::string_view text)
{
    const size_t nul = text.find('\0');
    if (nul != std::string_view::npos) text = text.substr(0, nul);
    const size_t open = text.find('<'), close = text.find('>');
    if (open == std::string_view::npos || close == std::string_view::npos || open > close) return -1;
    const std::string_view tag = text.substr(open, close - open);
    static constexpr struct
    {
        const char* declaration;
        int source;
    } kSources[] = {
        {"xmlns:kb=\"urn:schemas-trelk-com:office:words\"", 0},
        {"xmlns:kd=\"urn:schemas-trelk-com:office:sheets\"", 1},
        {"xmlns:w=\"urn:schemas-microsoft-com:office:word\"", 3},
        {"xmlns:x=\"urn:schemas-microsoft-com:office:excel\"", 4},
        {"xmlns:p=\"urn:schemas-microsoft-com:office:tolvira\"", 5},
    };
    for (const auto& known : kSources)
        if (tag.find(known.declaration) != std::string_view::npos) return known.source;
    return -1;
}

CZorFilterItemXHTML::CZorFilterItemXHTML() : CZorBuiltInFilterItem(kFilterXHTML) {}

void CZorFilterItemXHTML::Init()
{
    CZorBuiltInFilterItem::Init();
    m_source = -1;
}

int CZorFilterItemXHTML::Detect(CZorFileSource& source)
{
    std::string bytes;
    if (!ReadWholeFile(source, bytes)) return 0;
    const std::string_view text(bytes);
    const size_t open = text.find('<'), close = text.find('>');
    // Without a first tag the last detection stands.
    if (open == std::string_view::npos || close == std::string_view::npos || open > close) return 0;
    m_source = XhtmlDetectSource(text);
    return m_source != -1 ? 1 : 0;
}

int CZorFilterItemXHTML::ImportEx(IZorMarker* marker, CZorFileSource& source, WCHAR*, int)
{
    if (!marker) return 0;
    std::string bytes;
    if (!ReadWholeFile(source, bytes) || bytes.empty()) return 0;
    const WCHAR* path = source.GetPath();
    // The clipboard's header goes first; the document behind it decides.
    const std::string document = CfHtmlDocument(bytes);
    const size_t open = document.find('<'), close = document.find('>');
    if (open != std::string::npos && close != std::string::npos && open < close)
        m_source = XhtmlDetectSource(document);
    // HTML of other programs (a web page, say) goes to the HTML formatter:
    // text boxes down the slide, tables and pictures; pictures beside the
    // file are found from its folder.
    if (m_source == -1) {
        HtmlFormatPasteOptions options;
        const std::u16string file = path ? std::u16string(path) : std::u16string();
        const size_t slash = file.rfind(u'/');
        if (slash != std::u16string::npos) options.baseFolder = file.substr(0, slash);
        return PasteFormattedHtml(marker, document, options);
    }
    CXHTMLImport import(marker);
    if (!import.ReadBytes(document)) return 0;
    IZorHtmlPlacementSite* site = GetZorHtmlPlacementSite();
    if (site && site->IsEditingText(marker)) {
        // Into the edited text: the model's text with its formats.
        CZorTextFontManager* fonts = TextFontManagerObject();
        std::unique_ptr<CZorTextObject> text = CZorTextObject::Create(
            fonts ? &fonts->GetFaceNameTable() : nullptr, nullptr, nullptr, 0, FaceTableKey());
        uint16_t offset = 0;
        if (!text || !import.ImportIntoText(*text, offset) || offset == 0) return 0;
        return site->InsertText(marker, *text) ? 1 : 0;
    }
    return import.ImportIntoSlide();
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
