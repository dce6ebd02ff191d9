/*
 * Translates between the numbers used for OOXML relationship types and content types and the
 * strings that packages carry. Two constant tables hold each number with its text in UTF-8 and
 * UTF-16, both made from one literal so that they cannot drift apart. Number to string goes
 * through Find; string to number scans the same tables, and the wide lookups narrow their argument
 * and call the UTF-8 ones. File extensions have their own table, which answers content type
 * numbers. There is no changing state: a failed lookup answers null or -1.
 */
#include "ooxml/ooxmlutil.h"

#include <cstring>
#include <string>

namespace OOXMLUtil {
namespace {

// One row of a table. The pointers refer to string literals, so what the getters hand out stays
// valid for the whole run and is not to be freed.
struct Entry
{
    int id;
    const char* utf8;
    const WCHAR* wide;
};

// Builds a row from a text that follows the common schema root. Adjacent literals are joined by
// the compiler, so text must itself be a string literal, and the u prefix on the first one makes
// the whole joined literal UTF-16. With QEL_OD, "slide" becomes the root followed by
// officeDocument/2006/relationships/slide in both encodings.
#define QEL_RT(id, text)                                                                                     \
    {                                                                                                        \
        OOXML::id, "http://schemas.openxmlformats.org/" text, u"http://schemas.openxmlformats.org/" text     \
    }
#define QEL_OD(id, name) QEL_RT(id, "officeDocument/2006/relationships/" name)
// For a text that does not start with the schema root. The u prefix on the neighbouring literal
// carries over to text, which gives the UTF-16 spelling without writing it twice.
#define QEL_TEXT(id, text)                                                                                   \
    {                                                                                                        \
        OOXML::id, text, u"" text                                                                            \
    }

// Rows may stand in any order, since the id is searched for and is not an index. If an id or a
// text were given twice, only its first row would be found. Types outside the shared schema root,
// such as media and diagramDrawing, are spelled in full.
const Entry kRelationships[] = {
    QEL_OD(OOX_RELATIONSHIP_SLIDE, "slide"),
    QEL_OD(OOX_RELATIONSHIP_SLIDELAYOUT, "slideLayout"),
    QEL_OD(OOX_RELATIONSHIP_SLIDEMASTER, "slideMaster"),
    QEL_OD(OOX_RELATIONSHIP_COMMENTAUTHORS, "commentAuthors"),
    QEL_OD(OOX_RELATIONSHIP_COMMENTS, "comments"),
    QEL_OD(OOX_RELATIONSHIP_HANDOUTMASTER, "handoutMaster"),
    QEL_OD(OOX_RELATIONSHIP_NOTESMASTER, "notesMaster"),
    QEL_OD(OOX_RELATIONSHIP_NOTESSLIDE, "notesSlide"),
    QEL_OD(OOX_RELATIONSHIP_OFFICEDOCUMENT, "officeDocument"),
    QEL_OD(OOX_RELATIONSHIP_PRESPROPS, "presProps"),
    QEL_OD(OOX_RELATIONSHIP_TAGS, "tags"),
    QEL_OD(OOX_RELATIONSHIP_VIEWPROPS, "viewProps"),
    QEL_OD(OOX_RELATIONSHIP_IMAGE, "image"),
    QEL_OD(OOX_RELATIONSHIP_HYPERLINK, "hyperlink"),
    QEL_OD(OOX_RELATIONSHIP_OLEOBJECT, "oleObject"),
    QEL_OD(OOX_RELATIONSHIP_PACKAGE, "package"),
    QEL_OD(OOX_RELATIONSHIP_CHART, "chart"),
    QEL_OD(OOX_RELATIONSHIP_AUDIO, "audio"),
    QEL_OD(OOX_RELATIONSHIP_VIDEO, "video"),
    QEL_TEXT(OOX_RELATIONSHIP_MEDIA, "http://schemas.microsoft.com/office/2007/relationships/media"),
    QEL_OD(OOX_RELATIONSHIP_THEME, "theme"),
    QEL_OD(OOX_RELATIONSHIP_THEMEOVERRIDE, "themeOverride"),
    QEL_OD(OOX_RELATIONSHIP_TABLESTYLES, "tableStyles"),
    QEL_OD(OOX_RELATIONSHIP_EXTENDEDPROPERTIES, "extended-properties"),
    QEL_RT(OOX_RELATIONSHIP_COREPROPERTIES, "package/2006/relationships/metadata/core-properties"),
    QEL_RT(OOX_RELATIONSHIP_THUMBNAIL, "package/2006/relationships/metadata/thumbnail"),
    QEL_OD(OOX_RELATIONSHIP_CUSTOMPROPERTIES, "custom-properties"),
    QEL_OD(OOX_RELATIONSHIP_CUSTOMXML, "customXml"),
    QEL_OD(OOX_RELATIONSHIP_CUSTOMXMLPROPS, "customXmlProps"),
    QEL_OD(OOX_RELATIONSHIP_FONT, "font"),
    QEL_OD(OOX_RELATIONSHIP_DIAGRAMDATA, "diagramData"),
    QEL_OD(OOX_RELATIONSHIP_DIAGRAMLAYOUT, "diagramLayout"),
    QEL_OD(OOX_RELATIONSHIP_DIAGRAMQUICKSTYLE, "diagramQuickStyle"),
    QEL_OD(OOX_RELATIONSHIP_DIAGRAMCOLORS, "diagramColors"),
    QEL_TEXT(OOX_RELATIONSHIP_DIAGRAMDRAWING,
             "http://schemas.microsoft.com/office/2007/relationships/diagramDrawing"),
    QEL_OD(OOX_RELATIONSHIP_SLIDEUPDATEINFO, "slideUpdateInfo"),
    QEL_OD(OOX_RELATIONSHIP_CONTROL, "control"),
    QEL_OD(OOX_RELATIONSHIP_PRINTERSETTINGS, "printerSettings"),
    QEL_RT(OOX_RELATIONSHIP_DIGITALSIGNATUREORIGIN, "package/2006/relationships/digital-signature/origin"),
    QEL_TEXT(OOX_RELATIONSHIP_BINARYCHART, "urn:pellimore-viewer:ooxml:2010:relationships:binaryChart"),
    QEL_OD(OOX_RELATIONSHIP_VMLDRAWING, "vmlDrawing"),
};

#define QEL_PML(id, name) QEL_TEXT(id, "application/vnd.openxmlformats-officedocument.presentationml." name)
#define QEL_DML(id, name) QEL_TEXT(id, "application/vnd.openxmlformats-officedocument.drawingml." name)

// Each id that ContentTypeOfExtension answers must have a row here, or turning that number into a
// string would give null. Texts must differ by more than ASCII case, because the search by text
// ignores case and stops at the first match.
const Entry kContentTypes[] = {
    QEL_PML(OOX_CONTENTTYPE_SLIDE, "slide+xml"),
    QEL_PML(OOX_CONTENTTYPE_SLIDELAYOUT, "slideLayout+xml"),
    QEL_PML(OOX_CONTENTTYPE_SLIDEMASTER, "slideMaster+xml"),
    QEL_PML(OOX_CONTENTTYPE_PRESENTATION, "presentation.main+xml"),
    QEL_PML(OOX_CONTENTTYPE_TEMPLATE, "template.main+xml"),
    QEL_PML(OOX_CONTENTTYPE_SLIDESHOW, "slideshow.main+xml"),
    QEL_PML(OOX_CONTENTTYPE_COMMENTAUTHORS, "commentAuthors+xml"),
    QEL_PML(OOX_CONTENTTYPE_COMMENTS, "comments+xml"),
    QEL_PML(OOX_CONTENTTYPE_HANDOUTMASTER, "handoutMaster+xml"),
    QEL_PML(OOX_CONTENTTYPE_NOTESSLIDE, "notesSlide+xml"),
    QEL_PML(OOX_CONTENTTYPE_NOTESMASTER, "notesMaster+xml"),
    QEL_PML(OOX_CONTENTTYPE_PRESPROPS, "presProps+xml"),
    QEL_PML(OOX_CONTENTTYPE_VIEWPROPS, "viewProps+xml"),
    QEL_PML(OOX_CONTENTTYPE_TABLESTYLES, "tableStyles+xml"),
    QEL_PML(OOX_CONTENTTYPE_TAGS, "tags+xml"),
    QEL_TEXT(OOX_CONTENTTYPE_THEME, "application/vnd.openxmlformats-officedocument.theme+xml"),
    QEL_TEXT(OOX_CONTENTTYPE_THEMEOVERRIDE,
             "application/vnd.openxmlformats-officedocument.themeOverride+xml"),
    QEL_TEXT(OOX_CONTENTTYPE_THEMEMANAGER, "application/vnd.openxmlformats-officedocument.themeManager+xml"),
    QEL_TEXT(OOX_CONTENTTYPE_COREPROPERTIES, "application/vnd.openxmlformats-package.core-properties+xml"),
    QEL_TEXT(OOX_CONTENTTYPE_EXTENDEDPROPERTIES,
             "application/vnd.openxmlformats-officedocument.extended-properties+xml"),
    QEL_TEXT(OOX_CONTENTTYPE_CUSTOMPROPERTIES,
             "application/vnd.openxmlformats-officedocument.custom-properties+xml"),
    QEL_TEXT(OOX_CONTENTTYPE_RELATIONSHIPS, "application/vnd.openxmlformats-package.relationships+xml"),
    QEL_TEXT(OOX_CONTENTTYPE_XML, "application/xml"),
    QEL_TEXT(OOX_CONTENTTYPE_VMLDRAWING, "application/vnd.openxmlformats-officedocument.vmlDrawing"),
    QEL_DML(OOX_CONTENTTYPE_CHART, "chart+xml"),
    QEL_TEXT(OOX_CONTENTTYPE_OLEOBJECT, "application/vnd.openxmlformats-officedocument.oleObject"),
    QEL_TEXT(OOX_CONTENTTYPE_DRAWING, "application/vnd.openxmlformats-officedocument.drawing+xml"),
    QEL_DML(OOX_CONTENTTYPE_DIAGRAMDATA, "diagramData+xml"),
    QEL_DML(OOX_CONTENTTYPE_DIAGRAMLAYOUT, "diagramLayout+xml"),
    QEL_DML(OOX_CONTENTTYPE_DIAGRAMSTYLE, "diagramStyle+xml"),
    QEL_DML(OOX_CONTENTTYPE_DIAGRAMCOLORS, "diagramColors+xml"),
    QEL_TEXT(OOX_CONTENTTYPE_DIAGRAMDRAWING, "application/vnd.ms-office.drawingml.diagramDrawing+xml"),
    QEL_TEXT(OOX_CONTENTTYPE_PNG, "image/png"),
    QEL_TEXT(OOX_CONTENTTYPE_JPEG, "image/jpeg"),
    QEL_TEXT(OOX_CONTENTTYPE_GIF, "image/gif"),
    QEL_TEXT(OOX_CONTENTTYPE_BMP, "image/bmp"),
    QEL_TEXT(OOX_CONTENTTYPE_TIFF, "image/tiff"),
    QEL_TEXT(OOX_CONTENTTYPE_EMF, "image/x-emf"),
    QEL_TEXT(OOX_CONTENTTYPE_WMF, "image/x-wmf"),
    QEL_TEXT(OOX_CONTENTTYPE_SVG, "image/svg+xml"),
    QEL_TEXT(OOX_CONTENTTYPE_WAV, "audio/wav"),
    QEL_TEXT(OOX_CONTENTTYPE_MP3, "audio/mpeg"),
    QEL_TEXT(OOX_CONTENTTYPE_WMA, "audio/x-ms-wma"),
    QEL_TEXT(OOX_CONTENTTYPE_MIDI, "audio/midi"),
    QEL_TEXT(OOX_CONTENTTYPE_WMV, "video/x-ms-wmv"),
    QEL_TEXT(OOX_CONTENTTYPE_AVI, "video/avi"),
    QEL_TEXT(OOX_CONTENTTYPE_MP4, "video/mp4"),
    QEL_TEXT(OOX_CONTENTTYPE_MPEG, "video/mpeg"),
    QEL_TEXT(OOX_CONTENTTYPE_BINARY, "application/octet-stream"),
    QEL_TEXT(OOX_CONTENTTYPE_PRESENTATION_MACRO,
             "application/vnd.ms-powerpoint.presentation.macroEnabled.main+xml"),
    QEL_TEXT(OOX_CONTENTTYPE_TEMPLATE_MACRO, "application/vnd.ms-powerpoint.template.macroEnabled.main+xml"),
    QEL_TEXT(OOX_CONTENTTYPE_SLIDESHOW_MACRO,
             "application/vnd.ms-powerpoint.slideshow.macroEnabled.main+xml"),
    QEL_TEXT(OOX_CONTENTTYPE_PACKAGE, "application/vnd.openxmlformats-officedocument.package"),
    QEL_TEXT(OOX_CONTENTTYPE_BINARYCHART, "application/vnd.pellimore-viewer.chart"),
};

#undef QEL_RT
#undef QEL_OD
#undef QEL_TEXT
#undef QEL_PML
#undef QEL_DML

// Taking the table by reference lets the compiler deduce its length N, so one function serves both
// tables and no row count has to be kept in step when rows are added. The result points into the
// static table.
template <size_t N>
const Entry* Find(const Entry (&table)[N], int id)
{
    for (const Entry& e : table)
        if (e.id == id) return &e;
    return nullptr;
}

// Folds only A to Z, by hand, so the result does not depend on the locale. Bytes of multibyte
// UTF-8 characters must match exactly.
bool UtilEqualNoCase(std::string_view a, std::string_view b)
{
    // Besides being quick, this keeps b[i] in range in the loop, which is bounded by the length of
    // a alone.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// Reduces a wide string to ASCII for the lookups; a null pointer gives an empty string.
std::string Narrow(const WCHAR* text)
{
    std::string out;
    // A unit outside ASCII becomes '?', which occurs in no table text, so such a string cannot
    // match. Plain truncation could match wrongly: U+0173 cut to eight bits is 0x73, the letter s,
    // and would turn a foreign word into "slide".
    for (; text && *text; ++text)
        out += *text < 0x80 ? static_cast<char>(*text) : '?';
    return out;
}

} // namespace

// Answers the UTF-16 spelling, or null for an id without a row, so callers must check before using
// the result as a string.
const WCHAR* GetRelationshipType(int id)
{
    const Entry* e = Find(kRelationships, id);
    return e ? e->wide : nullptr;
}

const WCHAR* GetContentType(int id)
{
    const Entry* e = Find(kContentTypes, id);
    return e ? e->wide : nullptr;
}

// The UTF-8 twin of GetRelationshipType; it reads the same row, so both name the same type.
const char* GetRelationshipTypeUtf8(int id)
{
    const Entry* e = Find(kRelationships, id);
    return e ? e->utf8 : nullptr;
}

const char* GetContentTypeUtf8(int id)
{
    const Entry* e = Find(kContentTypes, id);
    return e ? e->utf8 : nullptr;
}

// Compares exactly, case included, unlike the content type search below: relationship types are
// URIs, and one that differs only in case is a different type. The whole text must match, so a
// trailing slash or space also gives -1.
int FindRelationshipTypeUtf8(std::string_view type)
{
    for (const Entry& e : kRelationships)
        if (type == e.utf8) return e.id;
    return -1;
}

// Ignores ASCII case, as media type names do: "Image/PNG" finds the row of "image/png". The whole
// string is compared, so a type followed by parameters, as in "application/xml; charset=utf-8",
// gives -1.
int FindContentTypeUtf8(std::string_view type)
{
    for (const Entry& e : kContentTypes)
        if (UtilEqualNoCase(type, e.utf8)) return e.id;
    return -1;
}

// A null type narrows to an empty string, which equals no row, and so gives -1.
int FindRelationshipType(const WCHAR* type)
{
    return FindRelationshipTypeUtf8(Narrow(type));
}

// Null gives -1 here too, and case is ignored as in the UTF-8 search.
int FindContentType(const WCHAR* type)
{
    return FindContentTypeUtf8(Narrow(type));
}

// Expects the extension without its dot, in any ASCII case: "JPG" gives the JPEG number, while
// ".jpg" and an empty extension give -1. The answer is a number; GetContentTypeUtf8 turns it into
// "image/jpeg".
int ContentTypeOfExtension(std::string_view extension)
{
    // Several extensions may share a type, so the table cannot be read backwards to choose an
    // extension. Note that "bin" stands for an embedded OLE object here, not for the general
    // binary type. An extension added here needs an id that has a row in kContentTypes.
    static const struct
    {
        const char* ext;
        int id;
    } kExtensions[] = {
        {"png", OOXML::OOX_CONTENTTYPE_PNG},       {"jpg", OOXML::OOX_CONTENTTYPE_JPEG},
        {"jpeg", OOXML::OOX_CONTENTTYPE_JPEG},     {"jpe", OOXML::OOX_CONTENTTYPE_JPEG},
        {"jfif", OOXML::OOX_CONTENTTYPE_JPEG},     {"gif", OOXML::OOX_CONTENTTYPE_GIF},
        {"bmp", OOXML::OOX_CONTENTTYPE_BMP},       {"dib", OOXML::OOX_CONTENTTYPE_BMP},
        {"tif", OOXML::OOX_CONTENTTYPE_TIFF},      {"tiff", OOXML::OOX_CONTENTTYPE_TIFF},
        {"emf", OOXML::OOX_CONTENTTYPE_EMF},       {"wmf", OOXML::OOX_CONTENTTYPE_WMF},
        {"svg", OOXML::OOX_CONTENTTYPE_SVG},       {"wav", OOXML::OOX_CONTENTTYPE_WAV},
        {"mp3", OOXML::OOX_CONTENTTYPE_MP3},       {"wma", OOXML::OOX_CONTENTTYPE_WMA},
        {"mid", OOXML::OOX_CONTENTTYPE_MIDI},      {"midi", OOXML::OOX_CONTENTTYPE_MIDI},
        {"wmv", OOXML::OOX_CONTENTTYPE_WMV},       {"avi", OOXML::OOX_CONTENTTYPE_AVI},
        {"mp4", OOXML::OOX_CONTENTTYPE_MP4},       {"m4v", OOXML::OOX_CONTENTTYPE_MP4},
        {"mpg", OOXML::OOX_CONTENTTYPE_MPEG},      {"mpeg", OOXML::OOX_CONTENTTYPE_MPEG},
        {"bin", OOXML::OOX_CONTENTTYPE_OLEOBJECT}, {"xml", OOXML::OOX_CONTENTTYPE_XML},
    };
    for (const auto& e : kExtensions)
        if (UtilEqualNoCase(extension, e.ext)) return e.id;
    return -1;
}

} // namespace OOXMLUtil
