#include "formats/ooxml/drawingml/shape/schemeloaders.h"

#include "formats/ooxml/drawingml/shape/themeloader.h"
#include "ooxml/ooxmldoc.h"
#include "ooxml/ooxmlids.h"
#include "ooxml/ooxmlpackage.h"
#include "ooxml/ooxmlutil.h"
#include "ooxml/saxreader.h"
#include "ooxml/sdobject.h"
#include "shape/form/fileutil.h"
#include "shape/style/colorscheme.h"
#include "shape/style/fontscheme.h"
#include "shape/style/formatscheme.h"

#include <set>
#include <string>

namespace Qel::Shape::OOXml {

namespace El = ::OOXML::El;

namespace {

struct ElementDeleter
{
    void operator()(::OOXML::CSDObject* e) const
    {
        if (e) e->Destroy();
    }
};
using ElementPtr = std::unique_ptr<::OOXML::CSDObject, ElementDeleter>;

template <class Scheme>
struct SchemeKind;

template <>
struct SchemeKind<FontScheme>
{
    static constexpr DWORD element = El::a_fontScheme;
    static constexpr const WCHAR* numberSeparator = u"";
    static std::unique_ptr<FontScheme> Read(const ::OOXML::CSDObject* e)
    {
        return DrawingFontSchemeImport(e);
    }
    static void Write(const FontScheme& s, ::OOXML::CSDObject* e) { DrawingFontSchemeExport(s, e); }
};

template <>
struct SchemeKind<ColorScheme>
{
    static constexpr DWORD element = El::a_clrScheme;
    static constexpr const WCHAR* numberSeparator = u" ";
    static std::unique_ptr<ColorScheme> Read(const ::OOXML::CSDObject* e)
    {
        return DrawingColorSchemeImport(e);
    }
    static void Write(const ColorScheme& s, ::OOXML::CSDObject* e) { DrawingColorSchemeExport(s, e); }
};

bool IsBuiltInName(const CQelStringW& name)
{
    return name.Compare(kBuiltInSchemeName) == 0 || name.Compare(kBuiltInSchemeNameKorean) == 0;
}

// The titles of the folder's "*.xml" files.
std::set<std::u16string> FileTitles(const CQelStringW& folder)
{
    std::set<std::u16string> titles;
    const auto files = Util::ListFolder(folder, u"*.xml");
    if (!files) return titles;
    for (const CQelStringW& file : *files) {
        const CQelStringW title = Util::GetFileTitle(file);
        titles.emplace(title.GetString(), static_cast<size_t>(title.GetLength()));
    }
    return titles;
}

std::u16string Text(const CQelStringW& s)
{
    return std::u16string(s.GetString(), static_cast<size_t>(s.GetLength()));
}

} // namespace

CQelStringW SchemeFileTitle(const CQelStringW& name)
{
    constexpr size_t kMaxTitle = 120;
    std::u16string title;
    for (const char16_t c : Text(name)) {
        if (title.size() >= kMaxTitle) break;
        const bool unsafe = c < 0x20 || c == 0x7F || c == u'/' || c == u'\\' || c == u':' || c == u'*' ||
                            c == u'?' || c == u'"' || c == u'<' || c == u'>' || c == u'|';
        title += unsafe ? u'_' : c;
    }
    // A lone high surrogate left by the cut goes too.
    if (!title.empty() && title.back() >= 0xD800 && title.back() <= 0xDBFF) title.pop_back();
    if (title.find_first_not_of(u". ") == std::u16string::npos) title = u"Scheme";
    return CQelStringW(title.c_str());
}

CQelStringW UnusedFileTitle(const CQelStringW& folder, const CQelStringW& name, bool numberAlways,
                            const WCHAR* separator)
{
    const std::set<std::u16string> titles = FileTitles(folder);
    const std::u16string base = Text(name);
    const std::u16string join = separator ? separator : u"";
    std::u16string candidate = numberAlways ? base + join + u"1" : base;
    for (int n = numberAlways ? 1 : 0; titles.count(candidate);) {
        ++n;
        const std::string number = std::to_string(n);
        candidate = base + join + std::u16string(number.begin(), number.end());
    }
    return CQelStringW(candidate.c_str());
}

template <class Scheme>
void OOXmlSchemesLoader<Scheme>::Load(const CQelStringW& folder)
{
    m_entries.clear();
    std::vector<UI::SchemeEntry<Scheme>> entries;
    const auto files = Util::ListFolder(folder, u"*.xml");
    if (files) {
        ::OOXML::COOXMLSaxReader* reader = ::OOXML::OOXMLCreateSaxReader();
        for (const CQelStringW& file : *files) {
            ElementPtr element(::OOXML::CSDObject::Create(SchemeKind<Scheme>::element));
            if (!reader || !element || !reader->ParseFile(file.GetString(), element.get())) continue;
            std::unique_ptr<Scheme> scheme = SchemeKind<Scheme>::Read(element.get());
            if (!scheme) continue;
            const bool builtIn = IsBuiltInName(scheme->GetName());
            UI::SchemeEntry<Scheme> entry{file, Memory::SharePtr<Scheme>::Adopt(std::move(scheme))};
            if (builtIn)
                entries.insert(entries.begin(), std::move(entry));
            else
                entries.push_back(std::move(entry));
        }
        ::OOXML::OOXMLReleaseSaxReader(reader);
    }
    m_entries = std::move(entries);
}

template <class Scheme>
bool OOXmlSchemesLoader<Scheme>::Save(const Scheme& scheme, const CQelStringW& folder)
{
    ElementPtr element(::OOXML::CSDObject::Create(SchemeKind<Scheme>::element));
    if (!element) return false;
    SchemeKind<Scheme>::Write(scheme, element.get());
    const CQelStringW title = UnusedFileTitle(folder, SchemeFileTitle(scheme.GetName()), false, u"");
    CQelStringW name = title;
    name += u".xml";
    const CQelStringW path = Util::CombinePath(folder, name);
    ::OOXML::COOXMLSerialize* serialize = ::OOXML::OOXMLCreateSerialize();
    const bool written = serialize && serialize->WriteFile(element.get(), path.GetString());
    ::OOXML::OOXMLReleaseSerialize(serialize);
    return written;
}

template <class Scheme>
UI::SchemeEntry<Scheme> OOXmlSchemesLoader<Scheme>::GetAt(int index) const
{
    if (index < 0 || index >= GetCount()) return {};
    return m_entries[static_cast<size_t>(index)];
}

template <class Scheme>
CQelStringW OOXmlSchemesLoader<Scheme>::NewName(const CQelStringW& folder, const CQelStringW& baseName) const
{
    return UnusedFileTitle(folder, baseName, true, SchemeKind<Scheme>::numberSeparator);
}

template class OOXmlSchemesLoader<FontScheme>;
template class OOXmlSchemesLoader<ColorScheme>;

std::unique_ptr<FormatScheme> OOXmlFormatSchemeLoader::Load(const CQelStringW& path)
{
    ::OOXML::CThemeDoc package;
    if (path.IsEmpty() || !package.Open(path.GetString())) return nullptr;
    ::OOXML::COOXMLPart* main = package.GetMainPart();
    ::OOXML::COOXMLPart* theme =
        main ? main->GetPartByRelationType(::OOXMLUtil::GetRelationshipType(::OOXML::OOX_RELATIONSHIP_THEME))
             : nullptr;
    const ::OOXML::CSDObject* root = theme ? theme->GetRootElement() : nullptr;
    const ::OOXML::CSDObject* elements = root ? root->GetFirstChild(El::a_themeElements) : nullptr;
    const ::OOXML::CSDObject* scheme = elements ? elements->GetFirstChild(El::a_fmtScheme) : nullptr;
    return scheme ? DrawingFormatSchemeImport(scheme) : nullptr;
}

} // namespace Qel::Shape::OOXml
