/*
 * Reads theme parts into scheme objects: a format scheme from a whole theme document, and lists of
 * font or color schemes from the loose XML files of a folder. One folder loader template serves
 * both kinds, with SchemeKind supplying the root element, the import and export calls and the
 * separator for new names. Loading replaces the loader's entries, while saving and naming look at
 * the folder afresh and leave the entries alone, so a saved scheme appears in the list only after
 * another load.
 */
#include "formats/ooxml/drawingml/shape/schemeloaders.h"

#include "formats/ooxml/drawingml/shape/themeloader.h"
#include "ooxml/ooxmldoc.h"
#include "ooxml/ooxmlids.h"
#include "ooxml/ooxmlpackage.h"
#include "ooxml/ooxmlutil.h"
#include "ooxml/saxreader.h"
#include "ooxml/sdobject.h"
#include "platform/base/convert.h"
#include "shape/style/colorscheme.h"
#include "shape/style/fontscheme.h"
#include "shape/style/formatscheme.h"

#include <filesystem>
#include <string>
#include <system_error>

namespace Qel::Shape::OOXml {

const WCHAR* const kBuiltInSchemeName = u"Quilor Office";

namespace {

const WCHAR* const kBuiltInSchemeNameKorean = u"퀼로르오피스";

// The "*.xml" files of a folder, in the order the file system lists them.
std::vector<std::filesystem::path> XmlFiles(const CQelStringW& folder)
{
    std::vector<std::filesystem::path> files;
    std::error_code error;
    const std::filesystem::path dir(QelUtf16ToUtf8(folder.GetString()));
    // The error code overloads make a missing or unreadable folder give an empty list instead of
    // an exception. The extension test is case-sensitive, so "A.XML" is passed over.
    for (std::filesystem::directory_iterator it(dir, error), end; !error && it != end; it.increment(error))
        if (it->path().extension() == ".xml" && it->is_regular_file(error)) files.push_back(it->path());
    return files;
}

bool TitleTaken(const std::vector<std::filesystem::path>& files, const std::u16string& title)
{
    for (const std::filesystem::path& file : files)
        if (QelUtf8ToUtf16(file.stem().string()) == title) return true;
    return false;
}

// Left undefined on purpose of the template: a scheme type without a specialization fails to
// compile.
template <class Scheme>
struct SchemeKind;

template <>
struct SchemeKind<FontScheme>
{
    static constexpr DWORD kElement = OOXML::El::a_fontScheme;
    static constexpr const char16_t* kNewNameSeparator = u"";
    static std::unique_ptr<FontScheme> Import(const OOXML::CSDObject* e)
    {
        return DrawingFontSchemeImport(e);
    }
    static void Export(const FontScheme& s, OOXML::CSDObject* e) { DrawingFontSchemeExport(s, e); }
};

template <>
struct SchemeKind<ColorScheme>
{
    static constexpr DWORD kElement = OOXML::El::a_clrScheme;
    static constexpr const char16_t* kNewNameSeparator = u" ";
    static std::unique_ptr<ColorScheme> Import(const OOXML::CSDObject* e)
    {
        return DrawingColorSchemeImport(e);
    }
    static void Export(const ColorScheme& s, OOXML::CSDObject* e) { DrawingColorSchemeExport(s, e); }
};

} // namespace

CQelStringW SchemeFileName(const CQelStringW& name)
{
    std::u16string text = name.GetString();
    for (char16_t& c : text)
        if (c < 0x20 || c == u'/' || c == u'\\' || c == u':' || c == u'*' || c == u'?' || c == u'"' ||
            c == u'<' || c == u'>' || c == u'|' || c == 0x7F)
            c = u'_';
    size_t start = 0;
    while (start < text.size() && (text[start] == u'.' || text[start] == u' '))
        ++start;
    text.erase(0, start);
    while (!text.empty() && (text.back() == u'.' || text.back() == u' '))
        text.pop_back();
    if (text.empty()) text = u"Scheme";
    return CQelStringW(text.c_str());
}

CQelStringW UniqueSchemeTitle(const CQelStringW& folder, const CQelStringW& name)
{
    const std::vector<std::filesystem::path> files = XmlFiles(folder);
    const std::u16string base = SchemeFileName(name).GetString();
    // The plain name is tried first and numbers follow only on a clash: with Blue.xml and
    // Blue1.xml in the folder, "Blue" gives "Blue2".
    std::u16string candidate = base;
    for (int counter = 1; TitleTaken(files, candidate); ++counter)
        candidate = base + QelUtf8ToUtf16(std::to_string(counter));
    return CQelStringW(candidate.c_str());
}

std::unique_ptr<FormatScheme> OOXmlFormatSchemeLoader::Load(const CQelStringW& path)
{
    OOXML::CThemeDoc document;
    if (!document.Open(path.GetString())) return nullptr;
    OOXML::COOXMLPart* main = document.GetMainPart();
    // Each step down to the format scheme passes a null on, so a document lacking any of these
    // levels gives null.
    OOXML::CSDObject* theme =
        main ? main->GetObjClassByRelationType(OOXMLUtil::GetRelationshipType(OOXML::OOX_RELATIONSHIP_THEME))
             : nullptr;
    OOXML::CSDObject* elements = theme ? theme->GetFirstChild(OOXML::El::a_themeElements) : nullptr;
    OOXML::CSDObject* format = elements ? elements->GetFirstChild(OOXML::El::a_fmtScheme) : nullptr;
    return format ? DrawingFormatSchemeImport(format) : nullptr;
}

template <class Scheme>
void OOXmlSchemeFolderLoader<Scheme>::Load(const CQelStringW& folder)
{
    m_entries.clear();
    std::vector<UI::SchemeEntry<Scheme>> entries;
    const std::unique_ptr<OOXML::COOXMLSaxReader> reader = OOXML::OOXMLCreateSaxReader();
    for (const std::filesystem::path& file : XmlFiles(folder)) {
        const CQelStringW path(QelUtf8ToUtf16(file.string()).c_str());
        const OOXML::CSDObjectPtr element = OOXML::CSDObject::Create(SchemeKind<Scheme>::kElement);
        // A file that does not parse or import is skipped, and the rest of the folder still loads.
        if (!element || !reader->ParseFile(path.GetString(), element.get())) continue;
        std::unique_ptr<Scheme> scheme = SchemeKind<Scheme>::Import(element.get());
        if (!scheme) continue;
        const bool builtIn = scheme->GetName().Compare(kBuiltInSchemeName) == 0 ||
                             scheme->GetName().Compare(kBuiltInSchemeNameKorean) == 0;
        UI::SchemeEntry<Scheme> entry{path, Memory::SharePtr<Scheme>::Adopt(std::move(scheme))};
        // Built-in schemes go to the front, each before the earlier ones: files A, B, C, D with B
        // and D built in are listed as D, B, A, C.
        if (builtIn)
            entries.insert(entries.begin(), std::move(entry));
        else
            entries.push_back(std::move(entry));
    }
    m_entries = std::move(entries);
}

template <class Scheme>
bool OOXmlSchemeFolderLoader<Scheme>::Save(const Scheme& scheme, const CQelStringW& folder)
{
    const OOXML::CSDObjectPtr element = OOXML::CSDObject::Create(SchemeKind<Scheme>::kElement);
    if (!element) return false;
    SchemeKind<Scheme>::Export(scheme, element.get());
    std::u16string path = folder.GetString();
    if (!path.empty() && path.back() != u'/') path += u'/';
    // The title is chosen against the folder's current XML files, so a scheme whose name is
    // already used there gets a numbered file beside the old one.
    path += UniqueSchemeTitle(folder, scheme.GetName()).GetString();
    path += u".xml";
    return OOXML::OOXMLCreateSerialize()->WriteFile(element.get(), path.c_str()) != FALSE;
}

template <class Scheme>
UI::SchemeEntry<Scheme> OOXmlSchemeFolderLoader<Scheme>::GetAt(int index) const
{
    // An index out of range gives an empty entry, not an exception.
    if (index < 0 || index >= GetCount()) return {};
    return m_entries[static_cast<size_t>(index)];
}

template <class Scheme>
CQelStringW OOXmlSchemeFolderLoader<Scheme>::GetNewName(const CQelStringW& folder,
                                                        const CQelStringW& baseName) const
{
    const std::vector<std::filesystem::path> files = XmlFiles(folder);
    const std::u16string base = std::u16string(baseName.GetString()) + SchemeKind<Scheme>::kNewNameSeparator;
    std::u16string candidate;
    // Unlike UniqueSchemeTitle, the number is present from the start: in an empty folder "Custom"
    // gives "Custom1" for fonts and "Custom 1" for colors.
    for (int counter = 1;; ++counter) {
        candidate = base + QelUtf8ToUtf16(std::to_string(counter));
        if (!TitleTaken(files, candidate)) break;
    }
    return CQelStringW(candidate.c_str());
}

// The member templates are defined in this source file, so other units can link only to the kinds
// instantiated here; a further kind needs a SchemeKind specialization and a line here.
template class OOXmlSchemeFolderLoader<FontScheme>;
template class OOXmlSchemeFolderLoader<ColorScheme>;

} // namespace Qel::Shape::OOXml
