/*
 * Builds the catalogue of design templates from UTF-16 text lists. A constructor hands the
 * category file and a language to Build, which finds that language's section and turns its "name =
 * folder" lines into categories. DesignList::Read then fills each category from the design.ini of
 * its folder. The user's category, the extra category and the default design are set up
 * afterwards, whether or not the category file could be read. Both levels get their lines from
 * ReadDesignCatalogueLines, which sets the error state on failure while the build goes on with
 * empty lists.
 */
#include "formats/catalog/designcatalog.h"

#include "foundation/file/filenames.h"
#include "foundation/file/imagenames.h"
#include "platform/base/convert.h"
#include "platform/base/error.h"
#include "platform/base/paths.h"
#include "platform/base/readfile.h"
#include "platform/win/resource.h"

namespace {

// Catalogue files are short lists; a larger file is not one.
constexpr size_t kDesignCatalogueMaxFile = 4u << 20;
// Counted in UTF-16 units without byte order marks: a line of 2500 units comes out as pieces of
// 1000, 1000 and 500.
constexpr size_t kDesignCatalogueMaxLine = 1000;

// Strips spaces and tabs only. Blank text needs the early return, because substr throws for a
// start of npos.
std::u16string DesignCatalogueTrim(const std::u16string& text)
{
    const size_t first = text.find_first_not_of(u" \t");
    if (first == std::u16string::npos) return {};
    const size_t last = text.find_last_not_of(u" \t");
    return text.substr(first, last - first + 1);
}

// Folds ASCII letters only; other letters in a section header must match exactly.
std::u16string DesignCatalogueLower(std::u16string text)
{
    for (char16_t& c : text)
        if (c >= u'A' && c <= u'Z') c = char16_t(c - u'A' + u'a');
    return text;
}

CQelStringW DesignCatalogueString(const std::u16string& text)
{
    return CQelStringW(text.c_str(), int(text.size()));
}

// A result longer than 260 units becomes empty instead of being cut.
std::u16string DesignCatalogueAbsolute(const std::u16string& folder)
{
    const std::u16string absolute = QelPathToAbsolute(folder);
    return absolute.size() > 260 ? std::u16string() : absolute;
}

// An empty folder gives the bare name, without a leading slash.
std::u16string DesignCatalogueJoin(const CQelStringW& folder, const std::u16string& name)
{
    std::u16string path(folder.GetString(), size_t(folder.GetLength()));
    if (!path.empty() && path.back() != u'/') path += u'/';
    return path + name;
}

} // namespace

bool ReadDesignCatalogueLines(const CQelStringW& path, std::vector<std::u16string>& lines)
{
    std::vector<BYTE> bytes;
    const HRESULT hr = QelReadRegularFile(QelUtf16ToUtf8(path.GetString()), kDesignCatalogueMaxFile, bytes);
    if (FAILED(hr)) {
        QelSetError(DWORD(hr));
        return false;
    }
    std::u16string line;
    bool pending = false;
    // Two bytes form one little-endian unit; testing i + 1 leaves out an odd last byte.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const char16_t c = char16_t(bytes[i] | bytes[i + 1] << 8);
        if (c == 0xFEFF) continue;
        if (c == u'\n' || c == u'\r') {
            lines.push_back(line);
            line.clear();
            pending = false;
            // A CR LF ends one line; a CR alone ends its line and keeps the
            // character after it.
            if (c == u'\r' && i + 3 < bytes.size() && bytes[i + 2] == u'\n' && bytes[i + 3] == 0) i += 2;
            continue;
        }
        line += c;
        pending = true;
        // The line end after exactly 1000 units still pushes an empty line; the callers pass over
        // it because it has no "=".
        if (line.size() == kDesignCatalogueMaxLine) {
            lines.push_back(line);
            line.clear();
            pending = false;
        }
    }
    // Keeps a last line without a line end, yet adds no empty line after a final line end.
    if (pending) lines.push_back(line);
    return true;
}

void DesignList::Read(const CQelStringW& folder, bool asWritten)
{
    pathsAsWritten = asWritten;
    iniPath = DesignCatalogueString(DesignCatalogueJoin(folder, u"design.ini"));
    std::vector<std::u16string> lines;
    if (!ReadDesignCatalogueLines(iniPath, lines)) return;
    for (const std::u16string& line : lines) {
        const size_t equals = line.find(u'=');
        if (equals == std::u16string::npos || equals == 0) continue;
        DesignEntry entry;
        // Names: split at commas, each trimmed; the first is the display name.
        std::u16string names = line.substr(0, equals);
        size_t comma;
        // "Blue, Sky" gives "Blue" here and "Sky" after the loop. A comma at the start of the
        // remaining text ends the splitting.
        while ((comma = names.find(u',')) != std::u16string::npos && comma != 0) {
            const CQelStringW piece = DesignCatalogueString(DesignCatalogueTrim(names.substr(0, comma)));
            if (entry.names.empty()) entry.name = piece;
            entry.names.push_back(piece);
            names = names.substr(comma + 1);
        }
        const CQelStringW last = DesignCatalogueString(DesignCatalogueTrim(names));
        if (entry.names.empty()) entry.name = last;
        entry.names.push_back(last);
        // The design file and the picture.
        const std::u16string rest = line.substr(equals + 1);
        const size_t second = rest.find(u'=');
        // Without this second "=" the entry is still added, with names but empty paths. A further
        // "=" stays part of the picture text.
        if (second != std::u16string::npos && second != 0) {
            const std::u16string file = DesignCatalogueTrim(rest.substr(0, second));
            const std::u16string picture = DesignCatalogueTrim(rest.substr(second + 1));
            entry.designFile = DesignCatalogueString(asWritten ? file : DesignCatalogueJoin(folder, file));
            entry.picture = DesignCatalogueString(asWritten ? picture : DesignCatalogueJoin(folder, picture));
        }
        entries.push_back(std::move(entry));
    }
}

DesignCatalogue::DesignCatalogue(const CQelStringW& categoryFilePath)
{
    CQelStringW language;
    GetLanguageSuffix(language);
    Build(categoryFilePath, language);
}

DesignCatalogue::DesignCatalogue(const CQelStringW& categoryFilePath, const CQelStringW& language)
{
    Build(categoryFilePath, language);
}

void DesignCatalogue::Build(const CQelStringW& categoryFilePath, const CQelStringW& language)
{
    std::vector<std::u16string> lines;
    if (ReadDesignCatalogueLines(categoryFilePath, lines)) {
        const std::u16string header = DesignCatalogueLower(
            u"[" + std::u16string(language.GetString(), size_t(language.GetLength())) + u"]");
        size_t at = 0;
        // The whole line must equal the header apart from case, so "[ENU]" matches "[Enu]" but a
        // trailing blank prevents it.
        while (at < lines.size() && DesignCatalogueLower(lines[at]) != header)
            ++at;
        // Steps past the header. If none was found, the index is already at the end and the loop
        // does not run.
        for (++at; at < lines.size(); ++at) {
            const std::u16string& line = lines[at];
            // The next section's header ends this one.
            if (line.size() > 4 && line[0] == u'[' && line[4] == u']') break;
            const size_t equals = line.find(u'=');
            if (equals == std::u16string::npos || equals == 0) continue;
            DesignCategory category;
            category.name = DesignCatalogueString(DesignCatalogueTrim(line.substr(0, equals)));
            const std::u16string folder =
                DesignCatalogueAbsolute(DesignCatalogueTrim(line.substr(equals + 1)));
            category.list.Read(DesignCatalogueString(folder), false);
            categories.push_back(std::move(category));
        }
    }
    userCategory.name.LoadShortString(QelProgramStringModule(), 215);
    WCHAR shared[MAX_PATH] = {};
    GetUserSharedFolder(shared);
    const std::u16string userFolder =
        DesignCatalogueAbsolute(DesignCatalogueJoin(CQelStringW(shared), u"RuzuTemplate/Design/"));
    userCategory.list.Read(DesignCatalogueString(userFolder), true);
    extraCategory.name.LoadShortString(QelProgramStringModule(), 216);
    defaultDesign.name.LoadShortString(QelProgramStringModule(), 324);
    GetLocalizedIconPath(GetPaneImageName(PaneImage::NoneDesign, language), defaultDesign.picture);
}
