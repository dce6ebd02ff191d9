// roundtrip: opens a presentation the way the viewer does (the filter manager
// detects the format and its importer reads the file; every page is then
// read and every slide drawn, as when the user looks at each), saves it
// unchanged through the program's export, and tells what the saved package
// lost.
//
//   roundtrip FILE... [--keep DIR] [--added] [--allowed] [--unread]
//
// With --unread no page is read or drawn before the save (a deck opened and
// saved at once: the save itself reads what it writes and draws the first
// slide for the thumbnail; the other pages are copied as the file had them).
//
// Several files are checked one after the other in one run (the engines
// start once); the report tells each file's findings.
//
// Both packages are read with the element layer. Their parts are paired by
// following the relationships from the package root (references in the XML
// in document order first, then relationship ids, then the order of the
// relationships of each type), so that renamed and renumbered parts still
// meet. Each XML part is a collection of items: every element (by its path of
// names from the root), every attribute with its value, every text, every
// kept extension text and the alternate content block an element was read
// from (with its relationship ids by what they lead to). Relationship ids are
// compared by what they lead to.
// An item of the file read that the saved part does not hold is lost; when the
// saved part holds the same element and attribute with another value, the
// value changed. Parts of the file that the saved package does not hold are
// lost whole; other parts are compared byte for byte.
//
// The open document is then saved a second time, as a user saves it again:
// that package must hold the same parts as the first, with the same bytes
// (but for what a save writes afresh). The second package is then opened and
// saved once more: every XML part of that save must have the same bytes as
// the package it was opened from. The slides of that package, opened, must
// draw as the slides of the file did (the same pixels, at a quarter of the
// screen's size).
//
// Some changes are what a save is meant to do (statistics and dates of the
// document properties written afresh, a new thumbnail, refreshed field
// texts, a slide listed twice in the outline view listed once); they are
// listed in kAllowed below with the reason and are not faults. Some elements
// are written exactly as read (kWrittenAsRead: placeholders): there an
// attribute only the saved package holds counts as a change too. A date and
// time written with its zone, or without a fraction of zero, is the same
// value, and so is a colour in hexadecimal in upper case; an id of a master or layout that the file gives
// twice is made unique; pictures and other binary parts are compared by their bytes, so that a picture used
// twice may be written once or twice. --allowed lists them too; --added lists items only the saved package
// holds; --keep DIR leaves the three saved packages in DIR (saved.pptx, saved-twice.pptx and
// saved-again.pptx, with the file's own extension; with several files, in a folder per file named after it).
//
// Exit status (with several files, the first file's that is not 0): 0 nothing
// lost and the second save the same, 1 wrong usage,
// 2 the file cannot be read, 3 not a presentation this program reads, 5 the
// file could not be opened, 6 it could not be saved, 7 items or parts were
// lost or changed, 8 the document saved again or the package opened and
// saved again differs from the save before, 10 a slide of the saved package
// draws otherwise than the file's, 11 an XML part of a save (its parts,
// relationships and content types, but for those copied from the file as
// they were read) is not well-formed XML with its namespaces (a strict
// reader could not read it), 9 a service
// the engines need is not registered (named on standard error). Program data
// comes from $QEL_DATA_DIR, else the program's data folder.
#include "app/startup/engines.h"
#include "app/startup/headlessengine.h"
#include "document/pages/document.h"
#include "document/pages/notesmaster.h"
#include "document/pages/notesslide.h"
#include "document/pages/presentation.h"
#include "document/pages/slidelayout.h"
#include "document/pages/slidemaster.h"
#include "document/pages/slidepage.h"
#include "document/render/sliderender.h"
#include "editing/marker/marker.h"
#include "formats/engine/zorengine.h"
#include "formats/filter/builtinitems.h"
#include "formats/filter/filtermanager.h"
#include "foundation/string/qelstring.h"
#include "ooxml/filesource.h"
#include "ooxml/ooxmlpackage.h"
#include "ooxml/sdobject.h"
#include "ooxml/zipfile.h"
#include "platform/base/convert.h"
#include "platform/base/missingservice.h"
#include "platform/base/xmlcheck.h"
#include "platform/ui/ui.h"
#include "platform/win/resource.h"
#include "shape/render/surface.h"
#include "tools/toolsupport.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fnmatch.h>
#include <map>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

enum ExitStatus : int
{
    kDone = 0,
    kUsage = 1,
    kUnreadable = 2,
    kUnsupported = 3,
    kOpenFailed = 5,
    kSaveFailed = 6,
    kLost = 7,
    kUnstable = 8,
    kNoEngines = 9,
    kDrawsOtherwise = 10,
    kNotXml = 11,
};

const char* g_program = "roundtrip";

int Fail(int status, const std::string& message)
{
    std::fprintf(stderr, "%s: %s\n", g_program, message.c_str());
    return status;
}

int Usage(FILE* to = stderr)
{
    std::fprintf(to, "usage: %s FILE... [--keep DIR] [--added] [--allowed] [--unread]\n", g_program);
    return kUsage;
}

struct Options
{
    std::vector<std::string> files;
    std::string file;
    std::string keep;
    bool added = false;
    bool allowed = false;
    bool unread = false;
};

bool ParseArguments(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--keep") {
            if (i + 1 >= argc) return false;
            options.keep = argv[++i];
            if (options.keep.empty()) return false;
        } else if (arg == "--added") {
            options.added = true;
        } else if (arg == "--allowed") {
            options.allowed = true;
        } else if (arg == "--unread") {
            options.unread = true;
        } else if (!arg.empty() && arg[0] == '-') {
            return false;
        } else {
            // Paths are taken from the current folder, not the program's.
            options.files.push_back(QelTool::FromCurrentFolder(arg));
        }
    }
    options.keep = QelTool::FromCurrentFolder(options.keep);
    return !options.files.empty();
}

std::string Narrow(const CQelStringW& text)
{
    return QelUtf16ToUtf8(text.GetString());
}

// ---- what a save may change ----------------------------------------------------

// An intended change: items of parts whose name matches part, at element
// paths that end as path, of the attribute ("" the element itself, "#text"
// its text; "*" any). Patterns are shell patterns.
struct Allowed
{
    const char* part;
    const char* path;
    const char* attribute;
    const char* why;
};

constexpr Allowed kAllowed[] = {
    // The statistics and the program's name are counted and written afresh
    // by every save.
    {"/docProps/app.xml", "*Properties/*", "*", "statistics and the program's name are written afresh"},
    {"/docProps/core.xml", "*:coreProperties/cp:lastModifiedBy", "*", "the one who saved"},
    {"/docProps/core.xml", "*:coreProperties/cp:revision", "*", "the revision counts the saves"},
    {"/docProps/core.xml", "*:coreProperties/dcterms:modified", "*", "the time of the save"},
    {"/docProps/core.xml", "", "#second-save", "the time of the save differs from one save to the next"},
    // The first slide is drawn again into the thumbnail.
    {"/docProps/thumbnail.*", "", "#bytes", "the thumbnail is drawn again"},
    // Field texts (dates, slide numbers) are what the field shows now.
    {"*", "*/a:fld/a:t", "#text", "field texts are refreshed"},
    // The outline view lists each slide once: a second entry for a slide is
    // left out.
    {"/ppt/viewProps.xml", "*/p:outlineViewPr/p:sldLst/p:sld", "", "a slide listed twice is listed once"},
    {"/ppt/viewProps.xml", "*/p:outlineViewPr/p:sldLst/p:sld", "r:id", "a slide listed twice is listed once"},
    // A picture with an artistic effect is written with the effect drawn
    // into it, as other programs write it; the picture read stays the
    // effect layer's picture (compared as every other reference).
    {"*", "*/a:blip", "r:embed#drawn", "the picture of an artistic effect is drawn again"},
};

// Elements whose attributes a save writes as they were read: an attribute the
// file did not have is a fault too (other programs take a default written out
// for a value of its own when they match placeholders; defaults written out
// on shapes make a second program's save differ for nothing).
constexpr const char* kWrittenAsRead[] = {
    "*/p:nvPr/p:ph",
    "*/p:nvSpPr/p:cNvPr",
    "*/p:nvPicPr/p:cNvPr",
    "*/p:nvCxnSpPr/p:cNvPr",
    "*/p:nvSpPr/p:nvPr",
    "*/p:nvPicPr/p:nvPr",
    "*/p:nvCxnSpPr/p:nvPr",
    // Placements and the shadows and reflections of shapes.
    "*/p:spPr/a:xfrm",
    "*/p:grpSpPr/a:xfrm",
    "*/p:graphicFrame/p:xfrm",
    "*/p:spPr/a:effectLst/a:outerShdw",
    "*/p:spPr/a:effectLst/a:reflection",
};

bool IsWrittenAsRead(const std::string& path, const std::string& attribute)
{
    if (attribute.empty() || attribute[0] == '#') return false;
    for (const char* pattern : kWrittenAsRead)
        if (fnmatch(pattern, path.c_str(), 0) == 0) return true;
    return false;
}

// Whether a blip holds an artistic effect's layer: its own picture is the
// effect drawn (a new picture on every save that draws it).
bool DrawsArtisticEffect(const OOXML::CSDObject* e)
{
    if (Narrow(e->GetLocalName()) != "blip") return false;
    std::vector<const OOXML::CSDObject*> todo{e};
    while (!todo.empty()) {
        const OOXML::CSDObject* x = todo.back();
        todo.pop_back();
        if (x != e && Narrow(x->GetLocalName()) == "imgLayer") return true;
        for (const OOXML::CSDObject* c : x->GetChildList())
            todo.push_back(c);
    }
    return false;
}

// Whether two texts are the same date and time (a time without a zone is
// read as universal time and written with its "Z"; a fraction of a second of
// zero is left out).
bool SameDateTime(std::string a, std::string b)
{
    const auto normal = [](std::string& t) {
        if (t.size() < 19 || t[4] != '-' || t[10] != 'T' || t[13] != ':') return false;
        if (!t.empty() && t.back() == 'Z') t.pop_back();
        const size_t dot = t.find('.', 19);
        if (dot != std::string::npos && t.find_first_not_of('0', dot + 1) == std::string::npos) t.erase(dot);
        return true;
    };
    return normal(a) && normal(b) && a == b;
}

const Allowed* FindAllowed(const std::string& part, const std::string& path, const std::string& attribute)
{
    for (const Allowed& a : kAllowed) {
        if (fnmatch(a.part, part.c_str(), 0) != 0) continue;
        if (std::strcmp(a.attribute, "*") != 0 && attribute != a.attribute) continue;
        if (*a.path ? fnmatch(a.path, path.c_str(), 0) != 0 : !path.empty()) continue;
        return &a;
    }
    return nullptr;
}

// The ids of masters and layouts the file read gives more than once (ids are
// unique in a presentation: a save renumbers the repeated ones).
std::set<std::string> g_repeatedIds;

bool IsRepeatedId(const std::string& path, const std::string& attribute, const std::string& value)
{
    const auto endsWith = [&](const char* tail) {
        const size_t n = std::strlen(tail);
        return path.size() >= n && path.compare(path.size() - n, n, tail) == 0;
    };
    return attribute == "id" && (endsWith("/p:sldLayoutId") || endsWith("/p:sldMasterId")) &&
           g_repeatedIds.count(value) != 0;
}

// ---- the two packages ------------------------------------------------------------

constexpr const char* kRelationshipsNs =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
constexpr const char* kOfficeNs = "urn:schemas-microsoft-com:office:office";

// The short name of a relationship type: its last path segment.
std::string ShortType(const CQelStringW& type)
{
    const std::string text = Narrow(type);
    const size_t slash = text.rfind('/');
    return slash == std::string::npos ? text : text.substr(slash + 1);
}

bool IsXmlPart(OOXML::COOXMLPart* part)
{
    const std::string& type = part->GetContentTypeUtf8();
    const std::string& name = part->GetNameUtf8();
    const auto endsWith = [](const std::string& text, const char* tail) {
        const size_t n = std::strlen(tail);
        return text.size() >= n && text.compare(text.size() - n, n, tail) == 0;
    };
    return endsWith(type, "xml") || type.find("vmlDrawing") != std::string::npos || endsWith(name, ".xml") ||
           endsWith(name, ".vml");
}

// A qualified name: the table's prefix for a namespace it knows, else {uri}.
std::string QualifiedName(const std::string& ns, const std::string& local)
{
    static const std::map<std::string, std::string> prefixes = {
        {"http://schemas.openxmlformats.org/drawingml/2006/main", "a"},
        {"http://schemas.openxmlformats.org/presentationml/2006/main", "p"},
        {kRelationshipsNs, "r"},
        {"http://www.w3.org/XML/1998/namespace", "xml"},
    };
    if (ns.empty()) return local;
    const auto found = prefixes.find(ns);
    return (found != prefixes.end() ? found->second : "{" + ns + "}") + ":" + local;
}

std::string ElementName(const OOXML::CSDObject* e)
{
    // The element table's name where it knows the element; else by URI.
    const CQelStringW uri = e->GetNamespaceURI();
    const std::string name = Narrow(e->GetName());
    if (name.find(':') != std::string::npos || uri.IsEmpty()) {
        if (e->GetType() != 0) return name;
    }
    return QualifiedName(Narrow(uri), Narrow(e->GetLocalName()));
}

// The r: references of an XML part in document order: (element path and
// attribute, relationship id).
void CollectReferences(const OOXML::CSDObject* e, const std::string& parent,
                       std::vector<std::pair<std::string, std::string>>& out)
{
    const std::string path = parent.empty() ? ElementName(e) : parent + "/" + ElementName(e);
    const bool drawn = DrawsArtisticEffect(e);
    for (const auto& a : e->GetAttributeTexts())
        if (a.ns == kRelationshipsNs && !(drawn && a.local == "embed"))
            out.emplace_back(path + "@" + a.local, a.value);
    for (const OOXML::CSDObject* c : e->GetChildList())
        CollectReferences(c, path, out);
}

using PartMap = std::map<OOXML::COOXMLPart*, OOXML::COOXMLPart*>;

// Pairs the parts of two packages by following their relationships from the
// root.
PartMap PairParts(OOXML::COOXMLPackage& a, OOXML::COOXMLPackage& b)
{
    PartMap pairs;
    std::set<OOXML::COOXMLPart*> taken;
    std::vector<std::pair<OOXML::COOXMLPart*, OOXML::COOXMLPart*>> queue{{a.GetRootPart(), b.GetRootPart()}};
    pairs[a.GetRootPart()] = b.GetRootPart();
    taken.insert(b.GetRootPart());
    const auto pair = [&](OOXML::COOXMLPart* x, OOXML::COOXMLPart* y) {
        if (!x || !y || pairs.count(x) || taken.count(y)) return;
        pairs[x] = y;
        taken.insert(y);
        queue.emplace_back(x, y);
    };
    while (!queue.empty()) {
        auto [x, y] = queue.back();
        queue.pop_back();
        // References from the XML, in document order, element by element.
        if (!x->IsRootPart() && IsXmlPart(x) && IsXmlPart(y)) {
            std::vector<std::pair<std::string, std::string>> rx, ry;
            if (const OOXML::CSDObject* root = x->GetRootElement()) CollectReferences(root, "", rx);
            if (const OOXML::CSDObject* root = y->GetRootElement()) CollectReferences(root, "", ry);
            std::map<std::string, size_t> seen;
            std::map<std::string, std::vector<std::string>> byPlace;
            for (const auto& [place, id] : ry)
                byPlace[place].push_back(id);
            for (const auto& [place, id] : rx) {
                const size_t n = seen[place]++;
                const auto found = byPlace.find(place);
                if (found == byPlace.end() || n >= found->second.size()) continue;
                OOXML::COOXMLRelationship relX, relY;
                const CQelStringW idX(QelUtf8ToUtf16(id).c_str());
                const CQelStringW idY(QelUtf8ToUtf16(found->second[n]).c_str());
                if (!x->GetRelationshipByID(idX.GetString(), &relX) ||
                    !y->GetRelationshipByID(idY.GetString(), &relY) ||
                    relX.type.Compare(relY.type.GetString()))
                    continue;
                pair(x->GetPartByID(idX.GetString()), y->GetPartByID(idY.GetString()));
            }
        }
        // Then the same ids, then the order of each type.
        std::vector<OOXML::COOXMLRelationship> relsX, relsY;
        for (int i = 0; i < x->GetRelationshipCount(); ++i)
            if (OOXML::COOXMLRelationship r; x->GetRelationshipAt(i, &r)) relsX.push_back(r);
        for (int i = 0; i < y->GetRelationshipCount(); ++i)
            if (OOXML::COOXMLRelationship r; y->GetRelationshipAt(i, &r)) relsY.push_back(r);
        for (const auto& r : relsX) {
            OOXML::COOXMLRelationship s;
            if (y->GetRelationshipByID(r.id.GetString(), &s) && s.type.Compare(r.type.GetString()) == 0)
                pair(x->GetPartByID(r.id.GetString()), y->GetPartByID(s.id.GetString()));
        }
        std::map<std::string, std::vector<OOXML::COOXMLPart*>> freeY;
        for (const auto& r : relsY)
            if (OOXML::COOXMLPart* p = y->GetPartByID(r.id.GetString()); p && !taken.count(p))
                freeY[Narrow(r.type)].push_back(p);
        for (const auto& r : relsX) {
            OOXML::COOXMLPart* p = x->GetPartByID(r.id.GetString());
            if (!p || pairs.count(p)) continue;
            auto& candidates = freeY[Narrow(r.type)];
            while (!candidates.empty() && taken.count(candidates.front()))
                candidates.erase(candidates.begin());
            if (candidates.empty()) continue;
            pair(p, candidates.front());
            candidates.erase(candidates.begin());
        }
    }
    return pairs;
}

// The items of a part: (element path, attribute) with the values found there.
using Items = std::map<std::pair<std::string, std::string>, std::multiset<std::string>>;

class ItemReader
{
public:
    // names: the name a part of this package stands under in the report (its
    // pair's name in the saved package).
    ItemReader(OOXML::COOXMLPart* part, const std::map<OOXML::COOXMLPart*, std::string>& names)
        : m_part(part), m_names(names)
    {}

    Items Read()
    {
        Items items;
        if (const OOXML::CSDObject* root = m_part->GetRootElement()) Element(root, "", items);
        for (int i = 0; i < m_part->GetRelationshipCount(); ++i) {
            OOXML::COOXMLRelationship rel;
            if (m_part->GetRelationshipAt(i, &rel))
                items[{"#relationships", ShortType(rel.type)}].insert(Target(rel));
        }
        return items;
    }

private:
    std::string Target(const OOXML::COOXMLRelationship& rel)
    {
        if (rel.targetMode == OOXML::OOXML_TARGETMODE_EXTERNAL) return "external " + Narrow(rel.target);
        OOXML::COOXMLPart* target = m_part->GetPartByID(rel.id.GetString());
        if (!target) return "missing " + Narrow(rel.target);
        // Pictures and other binary parts by what they hold: one picture
        // used on two slides may be written once or twice.
        if (!IsXmlPart(target)) {
            std::string bytes;
            (void)target->ReadData(bytes);
            uint64_t hash = 1469598103934665603ull;
            for (const char c : bytes)
                hash = (hash ^ uint8_t(c)) * 1099511628211ull;
            char text[64];
            std::snprintf(text, sizeof text, "%zu bytes %016llx", bytes.size(), (unsigned long long)hash);
            return target->GetContentTypeUtf8() + ", " + text;
        }
        const auto found = m_names.find(target);
        return found != m_names.end() ? found->second : "unpaired " + target->GetNameUtf8();
    }

    // The text of an alternate content block, the values of its
    // relationship id attributes replaced by what they lead to.
    std::string Block(const std::string& block)
    {
        std::vector<std::string> prefixes;
        const std::string declared = std::string("=\"") + kRelationshipsNs + "\"";
        for (size_t at = block.find(declared); at != std::string::npos; at = block.find(declared, at + 1)) {
            const size_t start = block.rfind("xmlns:", at);
            if (start != std::string::npos) prefixes.push_back(block.substr(start + 6, at - start - 6));
        }
        std::string out;
        size_t done = 0;
        for (size_t at = block.find("=\""); at != std::string::npos; at = block.find("=\"", at + 1)) {
            size_t start = at;
            while (start > 0 && !std::isspace(uint8_t(block[start - 1])))
                --start;
            const std::string name = block.substr(start, at - start);
            const size_t end = block.find('"', at + 2);
            if (end == std::string::npos) break;
            const size_t colon = name.find(':');
            if (colon == std::string::npos ||
                std::find(prefixes.begin(), prefixes.end(), name.substr(0, colon)) == prefixes.end())
                continue;
            OOXML::COOXMLRelationship rel;
            const std::string id = block.substr(at + 2, end - at - 2);
            out += block.substr(done, at + 2 - done);
            out += m_part->GetRelationshipByID(QelUtf8ToUtf16(id).c_str(), &rel) ? "-> " + Target(rel)
                                                                                 : "-> no relationship " + id;
            done = end;
        }
        return out + block.substr(done);
    }

    void Element(const OOXML::CSDObject* e, const std::string& parent, Items& items)
    {
        const std::string path = parent.empty() ? ElementName(e) : parent + "/" + ElementName(e);
        items[{path, ""}].insert("");
        const bool drawn = DrawsArtisticEffect(e);
        for (const auto& a : e->GetAttributeTexts()) {
            std::string value = a.value;
            std::string name = QualifiedName(a.ns, a.local);
            if (drawn && name == "r:embed") name += "#drawn";
            // Relationship ids (VML's o:relid among them) compare by what they lead to.
            if (a.ns == kRelationshipsNs || (a.ns == kOfficeNs && a.local == "relid")) {
                OOXML::COOXMLRelationship rel;
                value = m_part->GetRelationshipByID(QelUtf8ToUtf16(a.value).c_str(), &rel)
                            ? "-> " + Target(rel)
                            : "-> no relationship " + a.value;
            }
            items[{path, name}].insert(value);
        }
        if (!e->GetTextUtf8().empty()) items[{path, "#text"}].insert(e->GetTextUtf8());
        if (e->HasMaintainData()) items[{path, "#xml"}].insert(Narrow(e->GetMaintainData()));
        if (const std::string* block = e->GetAlternateBlock())
            items[{path, "#alternate"}].insert(Block(*block));
        for (const OOXML::CSDObject* c : e->GetChildList())
            Element(c, path, items);
    }

    OOXML::COOXMLPart* m_part;
    const std::map<OOXML::COOXMLPart*, std::string>& m_names;
};

// A colour in hexadecimal (ST_HexColorRGB, a hexBinary value) is the same
// colour in either case: a save writes the canonical upper case. The values
// of such attributes are compared in upper case; the count of those read in
// lower case.
size_t UpperCaseHexColours(Items& items)
{
    const auto endsWith = [](const std::string& text, const char* tail) {
        const size_t n = std::strlen(tail);
        return text.size() >= n && text.compare(text.size() - n, n, tail) == 0;
    };
    size_t changed = 0;
    for (auto& [key, values] : items) {
        const auto& [path, attribute] = key;
        if (!((attribute == "val" && endsWith(path, ":srgbClr")) ||
              (attribute == "lastClr" && endsWith(path, ":sysClr"))))
            continue;
        std::multiset<std::string> upper;
        for (std::string value : values) {
            const bool hex = value.size() == 6 && std::all_of(value.begin(), value.end(), [](char c) {
                                 return std::isxdigit(static_cast<unsigned char>(c)) != 0;
                             });
            bool lower = false;
            if (hex)
                for (char& c : value)
                    if (c >= 'a' && c <= 'f') {
                        c = static_cast<char>(c - 'a' + 'A');
                        lower = true;
                    }
            if (lower) ++changed;
            upper.insert(std::move(value));
        }
        values = std::move(upper);
    }
    return changed;
}

struct Report
{
    size_t items = 0;
    size_t lost = 0;
    size_t changed = 0;
    size_t added = 0;
    size_t allowed = 0;
    size_t partsLost = 0;
    size_t unstable = 0;
};

std::string Shorten(const std::string& value)
{
    std::string text = value.size() > 160 ? value.substr(0, 157) + "..." : value;
    for (char& c : text)
        if (c == '\n' || c == '\r' || c == '\t') c = ' ';
    return text;
}

std::string Describe(const std::string& path, const std::string& attribute)
{
    if (attribute.empty()) return path;
    return path + " " + (attribute[0] == '#' ? attribute : "@" + attribute);
}

// Reports one kind of finding unless the allow-list has it.
bool Note(Report& report, const Options& options, const char* kind, const std::string& part,
          const std::string& path, const std::string& attribute, const std::string& detail)
{
    if (const Allowed* allowed = FindAllowed(part, path, attribute)) {
        ++report.allowed;
        if (options.allowed)
            std::printf("allowed  %s  %s%s  (%s)\n", part.c_str(), Describe(path, attribute).c_str(),
                        detail.empty() ? "" : (" " + detail).c_str(), allowed->why);
        return false;
    }
    std::printf("%-8s %s  %s%s\n", kind, part.c_str(), Describe(path, attribute).c_str(),
                detail.empty() ? "" : (" " + detail).c_str());
    return true;
}

// Whether text[at] starts a start tag of the local name (of any prefix).
bool StartsTagOf(const std::string& text, size_t at, const std::string& local)
{
    const size_t end = at + local.size();
    if (text.compare(at, local.size(), local) != 0 || end >= text.size() ||
        !(text[end] == '>' || text[end] == '/' || std::isspace(uint8_t(text[end]))))
        return false;
    size_t start = at;
    if (start > 0 && text[start - 1] == ':') {
        --start;
        while (start > 0 && (std::isalnum(uint8_t(text[start - 1])) || text[start - 1] == '_' ||
                             text[start - 1] == '-' || text[start - 1] == '.'))
            --start;
    }
    return start > 0 && text[start - 1] == '<';
}

// The alternate content blocks of an XML text (of any prefix) that offer
// more than one branch: written as the branch read, they lose the others (a
// block of one branch loses nothing).
size_t CountAlternateContent(const std::string& text)
{
    static const std::string kName = "AlternateContent";
    size_t count = 0;
    for (size_t at = text.find(kName); at != std::string::npos; at = text.find(kName, at + 1)) {
        if (!StartsTagOf(text, at, kName)) continue;
        const size_t close = text.find(kName + ">", at + kName.size());
        const size_t end = close == std::string::npos ? text.size() : close;
        size_t branches = 0;
        for (const std::string branch : {"Choice", "Fallback"})
            for (size_t b = text.find(branch, at); b != std::string::npos && b < end;
                 b = text.find(branch, b + 1))
                if (StartsTagOf(text, b, branch)) ++branches;
        if (branches > 1) ++count;
    }
    return count;
}

void ComparePart(OOXML::COOXMLPart* read, OOXML::COOXMLPart* saved,
                 const std::map<OOXML::COOXMLPart*, std::string>& namesRead,
                 const std::map<OOXML::COOXMLPart*, std::string>& namesSaved, const Options& options,
                 Report& report)
{
    const std::string name = saved->GetNameUtf8();
    if (read->GetContentTypeUtf8() != saved->GetContentTypeUtf8())
        if (Note(report, options, "changed", name, "", "#content-type",
                 read->GetContentTypeUtf8() + " -> " + saved->GetContentTypeUtf8()))
            ++report.changed;
    if (!read->IsRootPart() && (!IsXmlPart(read) || !read->GetRootElement())) {
        std::string a, b;
        (void)read->ReadData(a);
        (void)saved->ReadData(b);
        ++report.items;
        if (a != b && Note(report, options, "changed", name, "", "#bytes",
                           std::to_string(a.size()) + " -> " + std::to_string(b.size()) + " bytes"))
            ++report.changed;
        return;
    }
    Items before = ItemReader(read, namesRead).Read();
    Items after = ItemReader(saved, namesSaved).Read();
    if (const size_t lower = UpperCaseHexColours(before)) {
        report.allowed += lower;
        if (options.allowed)
            std::printf(
                "allowed  %s  %zu colours in lower-case hexadecimal  (the same colours in upper case)\n",
                name.c_str(), lower);
    }
    UpperCaseHexColours(after);
    // The element layer reads one branch of an alternate content block: the
    // blocks themselves are counted in the text (a block written as its
    // chosen branch alone loses the others).
    std::string textRead, textSaved;
    (void)read->ReadData(textRead);
    (void)saved->ReadData(textSaved);
    for (size_t n = CountAlternateContent(textRead); n > 0; --n)
        before[{"#markup-compatibility", "mc:AlternateContent"}].insert(std::to_string(n));
    for (size_t n = CountAlternateContent(textSaved); n > 0; --n)
        after[{"#markup-compatibility", "mc:AlternateContent"}].insert(std::to_string(n));
    for (const auto& [key, values] : before) {
        report.items += values.size();
        const auto found = after.find(key);
        std::vector<std::string> lost, gained;
        if (found == after.end()) {
            lost.assign(values.begin(), values.end());
        } else {
            std::set_difference(values.begin(), values.end(), found->second.begin(), found->second.end(),
                                std::back_inserter(lost));
            std::set_difference(found->second.begin(), found->second.end(), values.begin(), values.end(),
                                std::back_inserter(gained));
        }
        const size_t both = std::min(lost.size(), gained.size());
        for (size_t i = 0; i < lost.size(); ++i) {
            if (i < both) {
                if (SameDateTime(lost[i], gained[i])) {
                    ++report.allowed;
                    if (options.allowed)
                        std::printf("allowed  %s  %s %s -> %s  (the same date and time)\n", name.c_str(),
                                    Describe(key.first, key.second).c_str(), lost[i].c_str(),
                                    gained[i].c_str());
                } else if (IsRepeatedId(key.first, key.second, lost[i])) {
                    ++report.allowed;
                    if (options.allowed)
                        std::printf("allowed  %s  %s %s -> %s  (an id the file gave twice is made unique)\n",
                                    name.c_str(), Describe(key.first, key.second).c_str(), lost[i].c_str(),
                                    gained[i].c_str());
                } else if (Note(report, options, "changed", name, key.first, key.second,
                                Shorten(lost[i]) + " -> " + Shorten(gained[i]))) {
                    ++report.changed;
                }
            } else if (Note(report, options, "lost", name, key.first, key.second,
                            key.second.empty() ? "" : Shorten(lost[i]))) {
                ++report.lost;
            }
        }
        for (size_t i = both; i < gained.size(); ++i) {
            ++report.added;
            if (IsWrittenAsRead(key.first, key.second)) {
                if (Note(report, options, "added", name, key.first, key.second, Shorten(gained[i])))
                    ++report.changed;
                continue;
            }
            if (options.added)
                std::printf("added    %s  %s %s\n", name.c_str(), Describe(key.first, key.second).c_str(),
                            Shorten(gained[i]).c_str());
        }
    }
    for (const auto& [key, values] : after) {
        if (before.count(key)) continue;
        report.added += values.size();
        if (IsWrittenAsRead(key.first, key.second)) {
            for (const std::string& value : values)
                if (Note(report, options, "added", name, key.first, key.second, Shorten(value)))
                    ++report.changed;
            continue;
        }
        if (options.added)
            for (const std::string& value : values)
                std::printf("added    %s  %s %s\n", name.c_str(), Describe(key.first, key.second).c_str(),
                            Shorten(value).c_str());
    }
}

// The parts reachable from the package root.
std::vector<OOXML::COOXMLPart*> Reachable(OOXML::COOXMLPackage& package)
{
    std::vector<OOXML::COOXMLPart*> out;
    std::set<OOXML::COOXMLPart*> seen{package.GetRootPart()};
    std::vector<OOXML::COOXMLPart*> queue{package.GetRootPart()};
    while (!queue.empty()) {
        OOXML::COOXMLPart* part = queue.front();
        queue.erase(queue.begin());
        for (int i = 0; i < part->GetRelationshipCount(); ++i) {
            OOXML::COOXMLRelationship rel;
            if (!part->GetRelationshipAt(i, &rel)) continue;
            OOXML::COOXMLPart* target = part->GetPartByID(rel.id.GetString());
            if (!target || !seen.insert(target).second) continue;
            out.push_back(target);
            queue.push_back(target);
        }
    }
    return out;
}

// Compares what was read with what was saved; answers the report.
Report Compare(const std::string& readPath, const std::string& savedPath, const Options& options, bool* ok)
{
    Report report;
    OOXML::COOXMLPackage read, saved;
    if (FAILED(read.OpenUtf8(readPath)) || FAILED(saved.OpenUtf8(savedPath))) {
        *ok = false;
        return report;
    }
    *ok = true;
    std::map<std::string, int> ids;
    for (OOXML::COOXMLPart* part : Reachable(read)) {
        if (!IsXmlPart(part)) continue;
        std::vector<const OOXML::CSDObject*> todo;
        if (const OOXML::CSDObject* root = part->GetRootElement()) todo.push_back(root);
        while (!todo.empty()) {
            const OOXML::CSDObject* e = todo.back();
            todo.pop_back();
            const std::string local = Narrow(e->GetLocalName());
            if (local == "sldLayoutId" || local == "sldMasterId")
                for (const auto& a : e->GetAttributeTexts())
                    if (a.ns.empty() && a.local == "id") ++ids[a.value];
            for (const OOXML::CSDObject* c : e->GetChildList())
                todo.push_back(c);
        }
    }
    g_repeatedIds.clear();
    for (const auto& [id, count] : ids)
        if (count > 1) g_repeatedIds.insert(id);
    const PartMap pairs = PairParts(read, saved);
    std::map<OOXML::COOXMLPart*, std::string> namesRead, namesSaved;
    for (const auto& [x, y] : pairs) {
        namesRead[x] = y->GetNameUtf8();
        namesSaved[y] = y->GetNameUtf8();
    }
    for (OOXML::COOXMLPart* part : Reachable(saved))
        namesSaved.emplace(part, part->GetNameUtf8());
    ComparePart(read.GetRootPart(), saved.GetRootPart(), namesRead, namesSaved, options, report);
    for (OOXML::COOXMLPart* part : Reachable(read)) {
        const auto found = pairs.find(part);
        if (found == pairs.end()) {
            if (Note(report, options, "part", part->GetNameUtf8(), "", "#part", "lost")) ++report.partsLost;
            continue;
        }
        ComparePart(part, found->second, namesRead, namesSaved, options, report);
    }
    return report;
}

// Compares the XML parts and relationships of two saves byte for byte; with
// allParts, the other parts too (but for those a save draws afresh).
size_t CompareSaves(const std::string& first, const std::string& second, bool allParts = false)
{
    OOXML::COOXMLPackage a, b;
    if (FAILED(a.OpenUtf8(first)) || FAILED(b.OpenUtf8(second))) return 1;
    size_t differing = 0;
    const PartMap pairs = PairParts(a, b);
    for (OOXML::COOXMLPart* part : Reachable(a)) {
        const auto found = pairs.find(part);
        if (found == pairs.end()) {
            std::printf("unstable %s  not in the second save\n", part->GetNameUtf8().c_str());
            ++differing;
            continue;
        }
        OOXML::COOXMLPart* other = found->second;
        std::string x, y;
        if (part->GetNameUtf8() != other->GetNameUtf8()) {
            std::printf("unstable %s  saved again as %s\n", part->GetNameUtf8().c_str(),
                        other->GetNameUtf8().c_str());
            ++differing;
        }
        const bool xml = IsXmlPart(part);
        if (xml ? !FindAllowed(part->GetNameUtf8(), "", "#second-save")
                : allParts && !FindAllowed(part->GetNameUtf8(), "", "#bytes")) {
            (void)part->ReadData(x);
            (void)other->ReadData(y);
            if (x != y) {
                size_t at = 0;
                while (at < x.size() && at < y.size() && x[at] == y[at])
                    ++at;
                const size_t from = at > 40 ? at - 40 : 0;
                std::printf("unstable %s  differs at byte %zu: ...%s... / ...%s...\n",
                            part->GetNameUtf8().c_str(), at, Shorten(x.substr(from, 100)).c_str(),
                            Shorten(y.substr(from, 100)).c_str());
                ++differing;
            }
        }
        std::string relsX, relsY;
        for (int i = 0; i < part->GetRelationshipCount(); ++i)
            if (OOXML::COOXMLRelationship r; part->GetRelationshipAt(i, &r))
                relsX += Narrow(r.id) + " " + Narrow(r.type) + " " + Narrow(r.target) + "\n";
        for (int i = 0; i < other->GetRelationshipCount(); ++i)
            if (OOXML::COOXMLRelationship r; other->GetRelationshipAt(i, &r))
                relsY += Narrow(r.id) + " " + Narrow(r.type) + " " + Narrow(r.target) + "\n";
        if (relsX != relsY) {
            std::printf("unstable %s  relationships differ\n", part->GetNameUtf8().c_str());
            ++differing;
        }
    }
    return differing;
}

// The entries of a package's archive by their names, with their bytes;
// empty when the archive cannot be read.
std::map<std::string, std::string> ArchiveEntries(const std::string& path)
{
    std::map<std::string, std::string> entries;
    HRESULT hr = S_OK;
    std::string why;
    const std::shared_ptr<OOXML::CZipFile> zip = OOXML::CZipFile::Open(path, {}, &hr, &why);
    if (!zip) return entries;
    for (const OOXML::CZipFile::Entry& entry : zip->GetEntries()) {
        std::string bytes;
        if (SUCCEEDED(zip->Read(entry, bytes, entry.size))) entries.emplace(entry.rawName, std::move(bytes));
    }
    return entries;
}

// Every XML entry of a saved package (parts, relationships, content types)
// read as any strict reader reads it: well formed, every prefix declared, no
// attribute twice on an element. An entry the save copied from the file as
// it was read is the file's own. Answers how many are not so, each named.
size_t CheckSavedXml(const std::string& readPath, const std::string& savedPath)
{
    OOXML::COOXMLPackage saved;
    if (FAILED(saved.OpenUtf8(savedPath))) return 1;
    const std::map<std::string, std::string> read = ArchiveEntries(readPath);
    size_t bad = 0;
    for (const auto& [entryName, bytes] : ArchiveEntries(savedPath)) {
        const std::string& name = entryName;
        const auto endsWith = [&name](const char* tail) {
            const size_t n = std::strlen(tail);
            return name.size() >= n && name.compare(name.size() - n, n, tail) == 0;
        };
        OOXML::COOXMLPart* part = saved.GetPartUtf8("/" + name);
        const bool xml = name == "[Content_Types].xml" || endsWith(".rels") || (part && IsXmlPart(part));
        if (!xml) continue;
        if (const auto same = read.find(name); same != read.end() && same->second == bytes) continue;
        std::string why;
        if (QelXmlIsStrictlyWellFormed(bytes, &why)) continue;
        std::printf("not XML  %s  %s\n", name.c_str(), why.c_str());
        ++bad;
    }
    return bad;
}

// ---- opening and saving through the program -------------------------------------------

bool IsPresentationFormat(const WCHAR* name)
{
    for (int row : {kFilterPPTX, kFilterPOTX, kFilterPPSX}) {
        const BuiltInFilterRow& r = GetBuiltInFilterRow(row);
        CQelStringW text;
        if (r.nameId)
            text.LoadShortString(QelGetProgramInstance(), r.nameId);
        else
            text = r.name;
        if (!text.IsEmpty() && text.Compare(name) == 0) return true;
    }
    return false;
}

// Every page is read, as when the user looks at each of them.
void ReadEveryPage(CZorDocument& document)
{
    PresentationModel& presentation = *document.GetPresentation();
    for (UINT m = 0; m < presentation.GetMasters().GetCount(); ++m) {
        const Qel::Memory::SharePtr<CZorSlideMaster>& master = presentation.GetMasters().GetAt(m);
        if (!master.Get()) continue;
        master->EnsureLoaded();
        for (UINT l = 0; l < master->GetLayouts().GetCount(); ++l)
            if (CZorSlideLayout* layout = master->GetLayouts().GetAt(l).Get()) layout->EnsureLoaded();
    }
    for (UINT i = 0; i < presentation.GetNotesMasters().GetCount(); ++i)
        if (CZorNotesMaster* master = presentation.GetNotesMasters().GetAt(i).Get()) master->EnsureLoaded();
    for (UINT i = 0; i < presentation.GetHandoutMasters().GetCount(); ++i)
        if (CZorHandoutMaster* master = presentation.GetHandoutMasters().GetAt(i).Get())
            master->EnsureLoaded();
    for (UINT s = 0; s < presentation.GetSlides().GetCount(); ++s) {
        CZorSlidePage* slide = presentation.GetSlides().GetAt(s).Get();
        if (!slide) continue;
        slide->EnsureLoaded();
        if (CZorNotesSlide* notes = slide->GetNotesSlide()) notes->EnsureLoaded();
    }
}

// The slides as drawn: each one's pixels (straight ARGB) and size.
struct DrawnSlide
{
    UINT width = 0;
    UINT height = 0;
    std::vector<DWORD> bits;
};

// Draws every slide at a quarter of the screen's size, as the thumbnail is
// drawn (a box that fits its text is measured and fitted then).
std::vector<DrawnSlide> DrawEverySlide(CZorDocument& document)
{
    std::vector<DrawnSlide> drawn;
    float width = 0.0f, height = 0.0f;
    document.GetSlideSizeF(width, height);
    for (UINT i = 0; i < document.GetSlideCount(); ++i) {
        DrawnSlide page;
        const Qel::Memory::SharePtr<CZorSlidePage> slide = document.GetSlideAt(i);
        if (slide.Get()) {
            slide->EnsureLoaded();
            const SlidePicture picture =
                RenderSlideToImage(Qel::Shape::SizeF{width, height}, *slide, 0.25f, Qel::Type::Flag());
            if (picture.Get()) {
                Qel::Shape::Render::Pixels pixels(picture);
                page.width = pixels.GetWidth();
                page.height = pixels.GetHeight();
                page.bits.resize(size_t(page.width) * page.height);
                if (page.bits.empty() || !pixels.ReadBits(page.bits.data())) page = DrawnSlide{};
            }
        }
        drawn.push_back(std::move(page));
    }
    return drawn;
}

// The slides drawn otherwise the second time, told on standard output; their
// count. A colour channel may differ by one step (rounding).
size_t CompareDrawings(const std::string& file, const std::vector<DrawnSlide>& a,
                       const std::vector<DrawnSlide>& b)
{
    if (a.size() != b.size()) {
        std::printf("drawn    %s  %zu slides, %zu once saved\n", file.c_str(), a.size(), b.size());
        return 1;
    }
    size_t differing = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        size_t pixels = 0;
        if (a[i].width != b[i].width || a[i].height != b[i].height) {
            pixels = std::max(a[i].bits.size(), b[i].bits.size());
        } else {
            for (size_t p = 0; p < a[i].bits.size(); ++p)
                for (int shift = 0; shift < 32; shift += 8) {
                    const int x = int((a[i].bits[p] >> shift) & 0xFF),
                              y = int((b[i].bits[p] >> shift) & 0xFF);
                    if (std::abs(x - y) > 1) {
                        ++pixels;
                        break;
                    }
                }
        }
        if (pixels) {
            std::printf("drawn    %s  slide %zu: %zu pixels differ once saved\n", file.c_str(), i + 1,
                        pixels);
            ++differing;
        }
    }
    return differing;
}

// Opens a file, reads every page, draws every slide (into drawn, when given)
// and saves it to another; a status. With again, the open document is then
// saved a second time, to that file. With unread, no page is read or drawn
// before the save.
int OpenAndSave(CZorFilterManager& filters, const std::string& from, const std::string& to,
                const std::string& again = "", std::vector<DrawnSlide>* drawn = nullptr, bool unread = false)
{
    const std::u16string path = QelUtf8ToUtf16(from);
    CZorFileSource source(path.c_str());
    WCHAR format[32] = {};
    if (!filters.DetectFormatEx(source, format, 32) || !IsPresentationFormat(format))
        return Fail(kUnsupported, from + " is not a presentation this program reads");
    CZorDocumentPtr document = CreateDocument();
    const size_t slash = from.find_last_of('/');
    document->SetName(QelUtf8ToUtf16(slash == std::string::npos ? from : from.substr(slash + 1)).c_str());
    document->SetPath(path.c_str());
    CZorMarker* marker = CZorMarker::Create(document.get()).release();
    int status = kDone;
    if (!filters.ImportEx(marker, source, format, u"", 260) || !document->GetPresentation()) {
        status = Fail(kOpenFailed, from + " could not be opened");
    } else {
        marker->AttachDocument(document.get());
        if (!unread) {
            ReadEveryPage(*document);
            std::vector<DrawnSlide> pages = DrawEverySlide(*document);
            if (drawn) *drawn = std::move(pages);
        }
        if (!filters.Export(marker, QelUtf8ToUtf16(to).c_str(), format, nullptr))
            status = Fail(kSaveFailed, from + " could not be saved to " + to);
        else if (!again.empty() && !filters.Export(marker, QelUtf8ToUtf16(again).c_str(), format, nullptr))
            status = Fail(kSaveFailed, from + " could not be saved a second time, to " + again);
    }
    marker->Release();
    return status;
}

int Run(const Options& options, CZorFilterManager& filters)
{
    std::string folder = options.keep;
    std::string temporary;
    if (folder.empty()) {
        char pattern[] = "/tmp/roundtrip-XXXXXX";
        if (!mkdtemp(pattern))
            return Fail(kSaveFailed, std::string("cannot make a folder: ") + std::strerror(errno));
        folder = temporary = pattern;
    } else if (mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST) {
        return Fail(kSaveFailed, "cannot make " + folder + ": " + std::strerror(errno));
    }
    // The saves keep the file's extension: a template stays a template.
    const size_t dot = options.file.find_last_of('.');
    const size_t slash = options.file.find_last_of('/');
    const std::string extension = dot != std::string::npos && (slash == std::string::npos || dot > slash)
                                      ? options.file.substr(dot)
                                      : std::string(".pptx");
    const std::string first = folder + "/saved" + extension;
    const std::string second = folder + "/saved-again" + extension;
    const std::string twice = folder + "/saved-twice" + extension;
    std::vector<DrawnSlide> drawnRead, drawnSaved;
    int status = OpenAndSave(filters, options.file, first, twice, &drawnRead, options.unread);
    if (status == kDone) {
        bool ok = false;
        const Report report = Compare(options.file, first, options, &ok);
        if (!ok) {
            status = Fail(kUnreadable, "cannot read the packages back");
        } else {
            const size_t savedAgain = CompareSaves(first, twice, true);
            status = OpenAndSave(filters, twice, second, "", &drawnSaved, options.unread);
            size_t notXml = CheckSavedXml(options.file, first) + CheckSavedXml(options.file, twice);
            if (status == kDone) notXml += CheckSavedXml(twice, second);
            const size_t unstable = savedAgain + (status == kDone ? CompareSaves(twice, second) : 0);
            const size_t redrawn =
                status == kDone && !options.unread ? CompareDrawings(options.file, drawnRead, drawnSaved) : 0;
            std::printf("%s: %zu items read; %zu lost, %zu changed, %zu parts lost, %zu allowed changes, "
                        "%zu items added; %zu parts differ when the document is saved again, %zu when the "
                        "saved package is opened and saved; %zu slides draw otherwise once saved; %zu saved "
                        "parts are not well-formed XML\n",
                        options.file.c_str(), report.items, report.lost, report.changed, report.partsLost,
                        report.allowed, report.added, savedAgain, unstable - savedAgain, redrawn, notXml);
            if (status == kDone) {
                if (notXml)
                    status = kNotXml;
                else if (report.lost || report.changed || report.partsLost)
                    status = kLost;
                else if (unstable)
                    status = kUnstable;
                else if (redrawn)
                    status = kDrawsOtherwise;
            }
        }
    }
    if (!temporary.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(temporary, ignored);
    }
    return status;
}

} // namespace

int main(int argc, char** argv)
{
    if (QelTool::AsksForHelp(argc, argv)) {
        Usage(stdout);
        return kDone;
    }
    Options options;
    if (!ParseArguments(argc, argv, options)) return Usage();
    for (const std::string& file : options.files) {
        struct stat st
        {};
        if (::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            return Fail(kUnreadable, "cannot read " + file);
    }

    QelUiSetHeadless(true);
    // The engines start as the viewer starts them; without one of their
    // services a save would lose what was read.
    if (!StartEngines()) {
        StopEngines();
        return Fail(kNoEngines, "cannot start: " + QelMissingServiceText(QelLastMissingService()));
    }
    CZorHeadlessEngine engine;
    SetZorEngine(&engine);
    int status = kDone;
    {
        CZorFilterManager filters;
        for (const std::string& file : options.files) {
            Options one = options;
            one.file = file;
            if (options.files.size() > 1 && !options.keep.empty()) {
                if (mkdir(options.keep.c_str(), 0777) != 0 && errno != EEXIST) {
                    status = Fail(kSaveFailed, "cannot make " + options.keep + ": " + std::strerror(errno));
                    break;
                }
                one.keep = options.keep + "/" + std::filesystem::path(file).filename().string();
            }
            const int result = Run(one, filters);
            if (status == kDone) status = result;
        }
    }
    SetZorEngine(nullptr);
    StopEngines();
    return status;
}
