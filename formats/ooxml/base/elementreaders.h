// The element readers the part classes run below each part's root element.
// They are the PresentationML and DrawingML importers (the presentation, its
// properties and view properties, comments, document properties, the slide
// roots, common slide data, header and footer, text list styles, themes and
// their schemes); those layers register them here. A reader that is not
// registered reads nothing and counts as failed: it is reported by name as
// a missing service ("no element reader slide registered", through the
// error state; see platform/base/missingservice.h), the part then gets the
// status a failed import gives it, and what the reader would have filled
// stays empty.
//
// Each reader answers the importer's result: non-zero when every element it
// handled was read, 0 when one failed (what was read is kept).
#pragma once

#include "foundation/memory/shareptr.h"
#include "foundation/string/qelstring.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace OOXML {
class CSDObject;
}
namespace Qel::Shape {
class ColorScheme;
class Form;
class FontScheme;
class FormatScheme;
class Theme;
} // namespace Qel::Shape

class CCommonSlidePartBase;
class CNotesSlidePart;
class Comment;
class CPartBase;
class CPresentationPart;
class CSlideLayoutPart;
class CSlideMasterPart;
class CSlidePart;
class CZorBaseSlide;
class CZorDocument;
class CZorOleObject;
class CZorThemeLoader;
class DocumentSummary;
class IZorTextStyles;
class PresentationProperties;
struct CommentAuthorList;
template <class V>
class PartRegistry;
using SlidePartRegistry = PartRegistry<std::shared_ptr<CSlidePart>>;

using OOXMLElement = OOXML::CSDObject;

struct PartElementReaders
{
    // p:presentation: the presentation model of the part (sizes, attributes,
    // default text style ...) and the part's four id lists.
    std::function<int(OOXMLElement* root, CPresentationPart& part)> presentation;
    // p:custShowLst: the custom shows, which name slides through the slide
    // parts of the package (by slide part name).
    std::function<int(OOXMLElement* list, CPresentationPart& part, const SlidePartRegistry& slideParts)>
        customShows;
    std::function<int(OOXMLElement* root, CPartBase& part, CommentAuthorList& authors)> commentAuthors;
    std::function<int(OOXMLElement* root, CPartBase& part, PresentationProperties& properties)>
        presentationProperties;
    // p:viewPr: the reader gives the document its view properties.
    std::function<int(OOXMLElement* root, CPartBase& part, CZorDocument& document)> viewProperties;
    // p:cmLst of a slide: the comments, in order.
    std::function<int(OOXMLElement* root, CPartBase& part,
                      std::vector<Qel::Memory::SharePtr<Comment>>& comments)>
        comments;
    // The extended (application) and the core document properties.
    std::function<int(OOXMLElement* root, CPartBase& part, DocumentSummary& summary)> extendedProperties;
    std::function<int(OOXMLElement* root, CPartBase& part, DocumentSummary& summary)> coreProperties;
    // The slide roots: their content goes into the part's page.
    std::function<int(OOXMLElement* root, CSlideMasterPart& part)> slideMaster;
    std::function<int(OOXMLElement* root, CSlideLayoutPart& part)> slideLayout;
    std::function<int(OOXMLElement* root, CSlidePart& part)> slide;
    std::function<int(OOXMLElement* root, CNotesSlidePart& part)> notesSlide;
    // Children of the notes and handout masters: p:cSld (background and
    // shape tree) and p:hf into the page.
    std::function<int(OOXMLElement* element, CPartBase& part, CZorBaseSlide& page)> commonSlideData;
    std::function<int(OOXMLElement* element, CPartBase& part, CZorBaseSlide& page)> headerFooter;
    // A text list style (p:notesStyle, a:lstStyle); null when it could not be read.
    std::function<std::unique_ptr<IZorTextStyles>(OOXMLElement* element, CPartBase& part)> textListStyle;
    // Slide parts: p:bg of p:cSld into the page's background; the legacy VML
    // drawing part's root (ink, pictures of objects) into the page; a slide's
    // p:transition and p:timing into its transition and timeline. Left unset
    // (and reported missing), the slide readers skip the element.
    std::function<int(OOXMLElement* element, CPartBase& part, CZorBaseSlide& page)> background;
    std::function<int(OOXMLElement* root, CCommonSlidePartBase& part)> legacyDrawing;
    std::function<int(OOXMLElement* element, CPartBase& part, CZorBaseSlide& page)> transition;
    std::function<int(OOXMLElement* element, CPartBase& part, CZorBaseSlide& page)> timing;
    // After a p:oleObj was read: the object takes its preview picture (and
    // icon) from its twin in the part's legacy VML drawing. Left unset (and
    // reported missing), the object keeps only what p:oleObj gives it.
    std::function<int(const OOXMLElement* oleObj, CPartBase& part, CZorOleObject& object)>
        oleObjectLegacyPicture;
    // The picture of a shape the file keeps only in the part's legacy VML
    // drawing (an old diagram behind a compatibility graphic frame, a
    // control's preview), by its spid; null when there is none. Left unset
    // (and reported missing), such shapes are not drawn.
    std::function<std::unique_ptr<Qel::Shape::Form>(const CQelStringW& spid, CPartBase& part)>
        legacyShapePreview;
    // The group of a shape the file keeps only in the part's legacy VML
    // drawing without a picture (an old organisation chart behind a
    // compatibility frame), by its spid, as a DrawingML group element
    // (p:grpSp) whose offset and extent the caller replaces; null when the
    // spid names no such group. Left unset, such groups are not drawn.
    std::function<std::unique_ptr<OOXMLElement>(const CQelStringW& spid, CPartBase& part)> legacyShapeDrawing;
    // a:theme into a new theme, calling the loader for the object defaults;
    // null when it could not be read.
    std::function<std::unique_ptr<Qel::Shape::Theme>(OOXMLElement* root, CZorThemeLoader& loader)> theme;
    // The schemes of a theme override.
    std::function<std::unique_ptr<Qel::Shape::ColorScheme>(OOXMLElement* element)> colorScheme;
    std::function<std::unique_ptr<Qel::Shape::FontScheme>(OOXMLElement* element)> fontScheme;
    std::function<std::unique_ptr<Qel::Shape::FormatScheme>(OOXMLElement* element)> formatScheme;
};

// The process-wide readers; the importer layers fill them at start-up.
PartElementReaders& GetPartElementReaders();

// The element writers the part classes run to fill each part's root element
// on export, which the PresentationML and DrawingML exporter layers
// register. A writer that is not registered writes nothing and counts as
// failed. Each answers the exporter's result (non-zero when everything it
// wrote was written).
struct PartElementWriters
{
    // p:presentation: in the theme form only the attributes, the slide master
    // id list, the sizes and the default text style.
    std::function<int(OOXMLElement* root, CPresentationPart& part, bool themeForm)> presentation;
    std::function<int(OOXMLElement* root, CPartBase& part, const CommentAuthorList& authors)> commentAuthors;
    std::function<int(OOXMLElement* root, CPartBase& part, const PresentationProperties& properties)>
        presentationProperties;
    std::function<int(OOXMLElement* root, CPartBase& part, CZorDocument& document)> viewProperties;
    std::function<int(OOXMLElement* root, CPartBase& part,
                      const std::vector<Qel::Memory::SharePtr<Comment>>& comments)>
        comments;
    std::function<int(OOXMLElement* root, CPartBase& part, const DocumentSummary& summary)>
        extendedProperties;
    std::function<int(OOXMLElement* root, CPartBase& part, const DocumentSummary& summary)> coreProperties;
    std::function<int(OOXMLElement* root, CSlideMasterPart& part)> slideMaster;
    std::function<int(OOXMLElement* root, CSlideLayoutPart& part)> slideLayout;
    std::function<int(OOXMLElement* root, CSlidePart& part)> slide;
    std::function<int(OOXMLElement* root, CNotesSlidePart& part)> notesSlide;
    // Children of notes and handout masters: p:cSld with the page's name, and p:hf.
    std::function<int(OOXMLElement* root, CPartBase& part, CZorBaseSlide& page)> commonSlideData;
    std::function<int(OOXMLElement* root, CPartBase& part, CZorBaseSlide& page)> headerFooter;
    // A text list style as a child of the parent (p:notesStyle).
    std::function<int(OOXMLElement* parent, CPartBase& part, const IZorTextStyles& style)> textListStyle;
    // Slide parts: p:bg into p:cSld (only for a page with a background of its
    // own); the page's shape tree into p:spTree; the ink forms of a slide
    // into its legacy drawing part; p:transition and p:timing as children of
    // the slide root (each writes nothing when the page has none).
    std::function<int(OOXMLElement* commonSlideData, CPartBase& part, CZorBaseSlide& page)> background;
    std::function<int(OOXMLElement* tree, CCommonSlidePartBase& part, CZorBaseSlide& page)> shapeTree;
    std::function<int(CCommonSlidePartBase& part, CZorBaseSlide& page)> legacyDrawing;
    std::function<int(OOXMLElement* root, CPartBase& part, CZorBaseSlide& page)> transition;
    std::function<int(OOXMLElement* root, CPartBase& part, CZorBaseSlide& page)> timing;
    // When a p:oleObj is written: the object's legacy twin goes into the
    // part's legacy VML drawing and gives the object the spid to write. Left
    // unset (and reported missing), no twin is written.
    std::function<int(CPartBase& part, CZorBaseSlide& page, CZorOleObject& object)> oleObjectLegacyDrawing;
    std::function<int(OOXMLElement* root, CPartBase& part, const Qel::Shape::Theme& theme)> theme;
    // The schemes of a theme override, as children of the parent.
    std::function<int(OOXMLElement* parent, const Qel::Shape::ColorScheme& scheme)> colorScheme;
    std::function<int(OOXMLElement* parent, const Qel::Shape::FontScheme& scheme)> fontScheme;
    std::function<int(OOXMLElement* parent, CPartBase& part, const Qel::Shape::FormatScheme& scheme)>
        formatScheme;
};

PartElementWriters& GetPartElementWriters();

// The slots of the readers and writers left empty, by name ("slide",
// "textListStyle" ...), in the order of the structures.
std::vector<std::string> UnregisteredElementReaders();
std::vector<std::string> UnregisteredElementWriters();

// Report "element reader NAME" ("element writer NAME") as a missing service.
void ReportMissingElementReader(const char* name);
void ReportMissingElementWriter(const char* name);

// The slot, as the part classes look a reader or writer up: an empty slot is
// first reported by its name.
template <class F>
const F& RegisteredReader(const F& slot, const char* name)
{
    if (!slot) ReportMissingElementReader(name);
    return slot;
}
template <class F>
const F& RegisteredWriter(const F& slot, const char* name)
{
    if (!slot) ReportMissingElementWriter(name);
    return slot;
}
