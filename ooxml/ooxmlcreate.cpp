/*
 * Adds parts and relationships to a package, starting from the part that will refer to them.
 * CreateRelatedPart makes parts by content type from a table and gives them their root element;
 * AddFilePart fills a part from a file, and AddMediaPart goes before it to share parts of equal
 * bytes; AddExternal only records a target. The public functions mostly choose the relationship,
 * folder and base name for one of these. A new part that cannot be filled or related is deleted
 * again, and failure is answered with null or an empty id.
 */
#include "ooxml/ooxmlcreate.h"
#include "ooxml/utf.h"

#include "ooxml/ooxmlpackage.h"
#include "ooxml/ooxmlutil.h"
#include "ooxml/partname.h"
#include "ooxml/sdobject.h"
#include "platform/base/convert.h"

#include <fstream>
#include <functional>
#include <sstream>
#include <string>

namespace OOXML {
namespace {

// How CreateRelatedPart names and starts a part of one content type. A type without a row still
// gets a part, named from "part" and ".xml" in the content folder and without a root element.
struct PartKind
{
    int contentType;
    const char* folder; // below the package's content folder
    const char* base;
    const char* extension;
    // Given to CreateRootElement once the part exists.
    DWORD root;  // 0: no XML root element
    bool single; // one part of the kind, not numbered
};

const PartKind kKinds[] = {
    {OOX_CONTENTTYPE_SLIDE, "slides/", "slide", ".xml", El::p_sld, false},
    {OOX_CONTENTTYPE_SLIDELAYOUT, "slideLayouts/", "slideLayout", ".xml", El::p_sldLayout, false},
    {OOX_CONTENTTYPE_SLIDEMASTER, "slideMasters/", "slideMaster", ".xml", El::p_sldMaster, false},
    {OOX_CONTENTTYPE_NOTESSLIDE, "notesSlides/", "notesSlide", ".xml", El::p_notes, false},
    {OOX_CONTENTTYPE_NOTESMASTER, "notesMasters/", "notesMaster", ".xml", El::p_notesMaster, false},
    {OOX_CONTENTTYPE_HANDOUTMASTER, "handoutMasters/", "handoutMaster", ".xml", El::p_handoutMaster, false},
    {OOX_CONTENTTYPE_THEME, "theme/", "theme", ".xml", El::a_theme, false},
    {OOX_CONTENTTYPE_THEMEOVERRIDE, "theme/", "themeOverride", ".xml", El::a_themeOverride, false},
    {OOX_CONTENTTYPE_COMMENTS, "comments/", "comment", ".xml", El::p_cmLst, false},
    {OOX_CONTENTTYPE_COMMENTAUTHORS, "", "commentAuthors", ".xml", El::p_cmAuthorLst, true},
    {OOX_CONTENTTYPE_PRESPROPS, "", "presProps", ".xml", El::p_presentationPr, true},
    {OOX_CONTENTTYPE_VIEWPROPS, "", "viewProps", ".xml", El::p_viewPr, true},
    {OOX_CONTENTTYPE_TABLESTYLES, "", "tableStyles", ".xml", El::a_tblStyleLst, true},
    {OOX_CONTENTTYPE_PRESENTATION, "", "presentation", ".xml", El::p_presentation, true},
    {OOX_CONTENTTYPE_TAGS, "tags/", "tag", ".xml", El::p_tagLst, false},
    {OOX_CONTENTTYPE_CHART, "charts/", "chart", ".xml", 0, false},
    {OOX_CONTENTTYPE_VMLDRAWING, "drawings/", "vmlDrawing", ".vml", El::xml, false},
    {OOX_CONTENTTYPE_OLEOBJECT, "embeddings/", "oleObject", ".bin", 0, false},
    {OOX_CONTENTTYPE_BINARYCHART, "embeddings/", "chart", ".bin", 0, false},
    {OOX_CONTENTTYPE_DRAWING, "drawings/", "drawing", ".xml", El::a_graphic, false},
};

const WCHAR* RelType(int id)
{
    return OOXMLUtil::GetRelationshipType(id);
}

// The folder new parts go below: the first folder of the main part ("/ppt/").
std::string ContentFolder(COOXMLPackage* pkg)
{
    // Found by relationship rather than by name, so a package whose main part lies in another
    // folder gets its new parts there too.
    COOXMLPart* main = pkg->GetRootPart()->GetPartByRelationType(RelType(OOX_RELATIONSHIP_OFFICEDOCUMENT));
    if (main) {
        const std::string& name = main->GetNameUtf8();
        // Starting at 1 skips the leading slash: "/ppt/presentation.xml" has its next slash at 4
        // and gives "/ppt/". A main part directly below the root has none and takes the default.
        size_t slash = name.find('/', 1);
        if (slash != std::string::npos) return name.substr(0, slash + 1);
    }
    return "/ppt/";
}

// Makes an extension fit for a part name: lower case, ASCII letters and digits only, at most eight
// characters. ".JPEG" becomes "jpeg"; an extension with no such characters becomes empty, which
// callers replace by "bin".
std::string LowerExtension(const std::string& ext)
{
    std::string out;
    for (char c : ext) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) out += c;
        if (out.size() >= 8) break;
    }
    return out;
}

// A part holding a file, related from a part; answers the relationship id.
CQelStringW AddFilePart(COOXMLPart* from, int relationship, const std::string& folder,
                        const std::string& base, const WCHAR* filePath, const WCHAR* extension,
                        int fallbackType = OOX_CONTENTTYPE_BINARY, bool numbered = true)
{
    if (!from || !filePath) return CQelStringW();
    COOXMLPackage* pkg = from->GetPackage();
    std::string path = ToUtf8(filePath);
    // An extension given by the caller wins over the one in the path, which helps when the file's
    // own name says nothing of its content.
    std::string ext =
        extension ? LowerExtension(ToUtf8(extension)) : LowerExtension(PartName::Extension(path));
    if (ext.empty()) ext = "bin";
    // The extension decides the content type; fallbackType serves only for extensions that have
    // none.
    int type = OOXMLUtil::ContentTypeOfExtension(ext);
    if (type < 0) type = fallbackType;
    std::string name = folder + base + "." + ext;
    // An unnumbered part keeps its plain name only while that name is free.
    if (numbered || pkg->GetPartUtf8(name)) name = pkg->MakeUniquePartName(folder, base, "." + ext);
    COOXMLPart* part = pkg->CreatePartUtf8(name, OOXMLUtil::GetContentTypeUtf8(type));
    if (!part) return CQelStringW();
    // The part is already in the package here, so a failed read must take it out again. The same
    // holds below when no relationship can be made.
    if (FAILED(part->SetDataFromFile(filePath))) {
        pkg->DeletePart(part);
        return CQelStringW();
    }
    CQelStringW id = from->AddRelationship(RelType(relationship), part);
    if (id.IsEmpty()) pkg->DeletePart(part);
    return id;
}

// The file's bytes (false when it cannot be read whole).
bool ReadWholeFile(const std::string& path, std::string& bytes)
{
    // An empty file counts as read and leaves bytes empty; AddMediaPart tests for that separately.
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) return false;
    bytes = text.str();
    return true;
}

// Adds a media file, or relates the part that already holds the same bytes. The whole file is read
// into memory for the comparison.
CQelStringW AddMediaPart(COOXMLPart* from, int relationship, const std::string& base, const WCHAR* filePath,
                         const WCHAR* extension)
{
    if (!from || !filePath) return CQelStringW();
    const std::string folder = ContentFolder(from->GetPackage()) + "media/";
    const std::string path = ToUtf8(filePath);
    std::string ext =
        extension ? LowerExtension(ToUtf8(extension)) : LowerExtension(PartName::Extension(path));
    if (ext.empty()) ext = "bin";
    // Media of the same bytes are one part, whatever pages show them (a
    // picture a master and its layouts share is written once).
    std::string bytes;
    // With nothing to compare, the file goes the ordinary way, and AddFilePart decides whether it
    // can be stored.
    if (!ReadWholeFile(path, bytes) || bytes.empty())
        return AddFilePart(from, relationship, folder, base, filePath, extension);
    COOXMLPackage* pkg = from->GetPackage();
    // A 1200-byte png has ".png.1200." between its relationship number and hash. The same bytes
    // under another relationship or extension get another key. Equal hashes do not prove equal
    // bytes, so the bytes are passed to FindPartHolding as well.
    const std::string key = std::to_string(relationship) + "." + ext + "." + std::to_string(bytes.size()) +
                            "." + std::to_string(std::hash<std::string>()(bytes));
    if (COOXMLPart* same = pkg->FindPartHolding(key, bytes)) {
        const WCHAR* type = RelType(relationship);
        // A page that already refers to the part gets its existing id back, so showing one picture
        // twice adds no second relationship. The type must match too, and external targets are
        // skipped because they name no part.
        for (int i = 0; i < from->GetRelationshipCount(); ++i) {
            COOXMLRelationship rel;
            if (from->GetRelationshipAt(i, &rel) && rel.targetMode == OOXML_TARGETMODE_INTERNAL &&
                rel.type.Compare(type) == 0 && from->GetPartByID(rel.id.GetString()) == same)
                return rel.id;
        }
        return from->AddRelationship(type, same);
    }
    const CQelStringW id = AddFilePart(from, relationship, folder, base, filePath, extension);
    // Noted only after the part is stored and related, so a failed attempt leaves no entry behind.
    // The part is found again through its new id, as AddFilePart answers nothing else.
    if (!id.IsEmpty()) pkg->NotePartHolding(key, from->GetPartByID(id.GetString()));
    return id;
}

CQelStringW AddExternal(COOXMLPart* from, int relationship, const WCHAR* target)
{
    if (!from || !target) return CQelStringW();
    return from->AddExternalRelationship(RelType(relationship), target);
}

} // namespace

COOXMLPart* CreateRelatedPart(COOXMLPart* from, int relationshipType, int contentType,
                              CQelStringW* relationshipId)
{
    // Both numbers must have a known string before anything is created, so a bad argument leaves
    // the package untouched.
    if (!from || !RelType(relationshipType) || !OOXMLUtil::GetContentTypeUtf8(contentType)) return nullptr;
    COOXMLPackage* pkg = from->GetPackage();
    const PartKind* kind = nullptr;
    for (const PartKind& k : kKinds)
        if (k.contentType == contentType) kind = &k;
    std::string name;
    // The document properties live in "/docProps/", outside the content folder, and have no row in
    // the table; their root elements are set further down.
    if (contentType == OOX_CONTENTTYPE_COREPROPERTIES || contentType == OOX_CONTENTTYPE_EXTENDEDPROPERTIES) {
        name = contentType == OOX_CONTENTTYPE_COREPROPERTIES ? "/docProps/core.xml" : "/docProps/app.xml";
        if (pkg->GetPartUtf8(name)) name = pkg->MakeUniquePartName("/docProps/", "props", ".xml");
    } else {
        std::string folder = ContentFolder(pkg) + (kind ? kind->folder : "");
        std::string base = kind ? kind->base : "part";
        std::string ext = kind ? kind->extension : ".xml";
        name = folder + base + ext;
        // A single kind takes its plain name, such as "/ppt/presProps.xml", unless that is taken.
        // The others, and kinds without a row, get a unique name made from the same folder, base
        // and extension.
        if (!kind || !kind->single || pkg->GetPartUtf8(name))
            name = pkg->MakeUniquePartName(folder, base, ext);
    }
    COOXMLPart* part = pkg->CreatePartUtf8(name, OOXMLUtil::GetContentTypeUtf8(contentType));
    if (!part) return nullptr;
    DWORD root = kind ? kind->root : 0;
    if (contentType == OOX_CONTENTTYPE_COREPROPERTIES) root = El::cp_coreProperties;
    if (contentType == OOX_CONTENTTYPE_EXTENDEDPROPERTIES) root = El::ep_Properties;
    // With root 0 the part stays without a root element and the caller supplies the content. A
    // root that cannot be made undoes the part.
    if (root && !part->CreateRootElement(root)) {
        pkg->DeletePart(part);
        return nullptr;
    }
    // The relationship comes last, so the source part never refers to a part whose root failed.
    // The caller's id is written only on success.
    CQelStringW id = from->AddRelationship(RelType(relationshipType), part);
    if (id.IsEmpty()) {
        pkg->DeletePart(part);
        return nullptr;
    }
    if (relationshipId) *relationshipId = id;
    return part;
}

// Relates a part that already exists, for instance one shared by several sources; nothing is
// created here.
CQelStringW AddPart(COOXMLPart* from, int relationshipType, COOXMLPart* target)
{
    if (!from || !RelType(relationshipType)) return CQelStringW();
    return from->AddRelationship(RelType(relationshipType), target);
}

CQelStringW CreateImagePart(COOXMLPart* from, const WCHAR* filePath, int)
{
    return AddMediaPart(from, OOX_RELATIONSHIP_IMAGE, "image", filePath, nullptr);
}

CQelStringW CreateExternalLinkImagePart(COOXMLPart* from, const WCHAR* target)
{
    return AddExternal(from, OOX_RELATIONSHIP_IMAGE, target);
}

CQelStringW CreateHyperlinkPart(COOXMLPart* from, const WCHAR* target)
{
    return AddExternal(from, OOX_RELATIONSHIP_HYPERLINK, target);
}

// Relates the target as audio, just as CreateExternalAudioPart does.
CQelStringW CreateExternalLinkPart(COOXMLPart* from, const WCHAR* target)
{
    return AddExternal(from, OOX_RELATIONSHIP_AUDIO, target);
}

// When embedded is 0 the text is a link target and no file is read; otherwise it is the path of a
// file to copy in. The part is named with "bin" whatever the file's own extension.
CQelStringW CreateOLEBinaryPart(COOXMLPart* from, const WCHAR* pathOrTarget, int, int embedded)
{
    if (!embedded) return AddExternal(from, OOX_RELATIONSHIP_OLEOBJECT, pathOrTarget);
    // Checked here because the folder is worked out from the package before AddFilePart can test
    // for null.
    if (!from) return CQelStringW();
    return AddFilePart(from, OOX_RELATIONSHIP_OLEOBJECT, ContentFolder(from->GetPackage()) + "embeddings/",
                       "oleObject", pathOrTarget, u"bin", OOX_CONTENTTYPE_OLEOBJECT);
}

// Uses the same relationship and base name as CreateAudioBinaryPart, so equal bytes with the same
// extension end up in one part whichever of the two adds them.
CQelStringW CreateWAVBinaryPart(COOXMLPart* from, const WCHAR* filePath, const WCHAR* extension, int)
{
    return AddMediaPart(from, OOX_RELATIONSHIP_AUDIO, "media", filePath, extension);
}

CQelStringW CreateAudioBinaryPart(COOXMLPart* from, const WCHAR* filePath, const WCHAR* extension, int, int)
{
    return AddMediaPart(from, OOX_RELATIONSHIP_AUDIO, "media", filePath, extension);
}

CQelStringW CreateVideoBinaryPart(COOXMLPart* from, const WCHAR* filePath, const WCHAR* extension, int, int)
{
    return AddMediaPart(from, OOX_RELATIONSHIP_VIDEO, "media", filePath, extension);
}

CQelStringW CreateExternalAudioPart(COOXMLPart* from, const WCHAR* target)
{
    return AddExternal(from, OOX_RELATIONSHIP_AUDIO, target);
}

CQelStringW CreateExternalVideoPart(COOXMLPart* from, const WCHAR* target)
{
    return AddExternal(from, OOX_RELATIONSHIP_VIDEO, target);
}

// The table gives charts no root element, so the caller receives an empty part to fill.
COOXMLPart* CreateChartPart(COOXMLPart* from, CQelStringW* relationshipId)
{
    return CreateRelatedPart(from, OOX_RELATIONSHIP_CHART, OOX_CONTENTTYPE_CHART, relationshipId);
}

// Like an embedded object, the file is copied in under "embeddings/"; it does not pass through the
// sharing of AddMediaPart.
CQelStringW CreateBinChartPart(COOXMLPart* from, const WCHAR* filePath)
{
    if (!from) return CQelStringW();
    return AddFilePart(from, OOX_RELATIONSHIP_BINARYCHART, ContentFolder(from->GetPackage()) + "embeddings/",
                       "chart", filePath, u"bin", OOX_CONTENTTYPE_BINARYCHART);
}

COOXMLPart* CreateOLEDrawingPart(COOXMLPart* from, CQelStringW* relationshipId)
{
    return CreateRelatedPart(from, OOX_RELATIONSHIP_VMLDRAWING, OOX_CONTENTTYPE_VMLDRAWING, relationshipId);
}

namespace {

// Splits a part name without extension at its last slash: "/docProps/thumbnail" gives the folder
// "/docProps/" and the base "thumbnail". The file's extension is added, so a png becomes
// "/docProps/thumbnail.png", and a number comes in only if that name is taken.
CQelStringW AddThumbnail(COOXMLPart* from, const std::string& name, const WCHAR* filePath)
{
    if (!from || !filePath) return CQelStringW();
    size_t slash = name.rfind('/');
    return AddFilePart(from, OOX_RELATIONSHIP_THUMBNAIL, name.substr(0, slash + 1), name.substr(slash + 1),
                       filePath, nullptr, OOX_CONTENTTYPE_JPEG, false);
}

} // namespace

CQelStringW CreateThumbnailPart(COOXMLPart* root, const WCHAR* filePath, int)
{
    return AddThumbnail(root, "/docProps/thumbnail", filePath);
}

// The thumbnail goes into the main part's own folder, so main is tested before its name is read.
CQelStringW CreateAuxThumbnailPart(COOXMLPart* main, const WCHAR* filePath, int)
{
    return main ? AddThumbnail(main, PartName::Folder(main->GetNameUtf8()) + "auxiliaryThemeThumbnail",
                               filePath)
                : CQelStringW();
}

CQelStringW CreateThemeThumbnailPart(COOXMLPart* main, const WCHAR* filePath, int)
{
    return main ? AddThumbnail(main, PartName::Folder(main->GetNameUtf8()) + "themeThumbnail", filePath)
                : CQelStringW();
}

} // namespace OOXML
