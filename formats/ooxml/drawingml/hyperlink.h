// DrawingML hyperlinks (a:hlinkClick, a:hlinkHover, a:hlinkMouseOver) to and
// from the program's HyperlinkInfo: the texts and flags, the action the
// action text and the relationship give (a jump in the show, a slide, a
// custom show, another presentation, a file, a program, a web or mail
// address, media, nothing) and the sound (a:snd).
//
// Links to files keep the path the link names (a "file:" URI becomes the
// path it stands for); nothing is opened or run here. A link that leads
// nowhere (a jump to a slide that is not in the presentation or to a part
// that is no slide, a relationship id its part does not have, a sound
// missing from the package, a macro) does nothing and is read all the same;
// what it names is kept with the record and written back as it was read. Sounds come from the
// sound gallery or, stored in the package, go into the document's binary
// cache; these services are reached through HyperlinkMediaServices, and
// without them sounds are neither read nor written.
#pragma once

#include "formats/ooxml/base/elementreaders.h"
#include "formats/ooxml/base/importhelper.h"
#include "foundation/string/qelstring.h"

#include <memory>

namespace OOXML {
class COOXMLPart;
}
class CZorDocument;
class HyperlinkInfo;

// What hyperlink sounds and shape media need of the sound gallery, the
// document engine's binary cache and the document's sound list.
class HyperlinkMediaServices
{
public:
    virtual ~HyperlinkMediaServices() = default;
    // The gallery sound whose file name without folder and extension equals
    // the name (ordinal compare); -1 when none.
    virtual int FindGallerySound(const CQelStringW& name) = 0;
    // The file of a gallery sound; empty for an index outside the gallery.
    virtual CQelStringW GetGallerySoundPath(int index) = 0;
    // Whether the document engine offers its binary cache.
    virtual bool HasBinaryCache() = 0;
    // Adds the bytes of a package part to the cache (movies are kept as a
    // file): its id, -2 when refused.
    virtual int AddToBinaryCache(OOXML::COOXMLPart* part, bool keepAsFile) = 0;
    // The file of a cache entry written out with the extension; empty when none.
    virtual CQelStringW GetCachedFilePath(int cacheId, const WCHAR* extension) = 0;
    // The name of the file an entry was cached from (empty when unknown).
    virtual CQelStringW GetCachedSourceName(int cacheId) = 0;
    // The document's sound list: records a stored sound under its name, and
    // gives the file of the sound of a name (empty when none).
    virtual void RegisterEmbeddedSound(CZorDocument& document, int cacheId, const CQelStringW& name) = 0;
    virtual CQelStringW GetSoundFilePath(CZorDocument& document, const CQelStringW& name) = 0;
};

// The process-wide services (null: none); the owner keeps the object alive.
void SetHyperlinkMediaServices(HyperlinkMediaServices* services);
HyperlinkMediaServices* GetHyperlinkMediaServices();
// The services for a reader or writer that needs them: when none are
// registered, "media services" is reported as a missing service
// (platform/base/missingservice.h) and the result is null.
HyperlinkMediaServices* NeededHyperlinkMediaServices();

// The importer of one hyperlink element into a record.
class CZORD_Hyperlink : public CSDImportHelper<CZORD_Hyperlink>
{
public:
    CZORD_Hyperlink(OOXMLElement* source, CPartBase* part, HyperlinkInfo& target)
        : CSDImportHelper(source, part), m_target(target)
    {}
    void RegisterHandlers() override;
    // The texts, flags and the action (none when it leads nowhere); 0
    // without an element.
    int ReadAttributes();

private:
    // a:snd: a gallery sound or one stored in the package, or none when the
    // package does not hold it; 0 without the media services or their
    // binary cache.
    int ReadSound(OOXMLElement* sound);
    // The slide read from the part the relationship id leads to; null when
    // it leads to no slide of the presentation.
    CZorSlidePage* SlideOfId(OOXMLElement* element, const CQelStringW& id);

    HyperlinkInfo& m_target;
};

// Reads a hyperlink element as its owners do: a failed step raises the
// part's status to 2 and the link is kept all the same. Null without an element.
std::unique_ptr<HyperlinkInfo> ImportHyperlink(OOXMLElement* element, CPartBase* part);

// The exporter of a record into a hyperlink element (made by the caller).
class CZORD_Hyperlink_Export
{
public:
    CZORD_Hyperlink_Export(const HyperlinkInfo& source, CPartBase* part, OOXMLElement* target)
        : m_source(source), m_part(part), m_target(target)
    {}
    // The flags, texts, action text and the relationship of the action.
    int WriteAttributes();
    // a:snd when the record has a sound (or kept one that it could not
    // read); 0 when its file cannot be found (the element then stays
    // without r:embed and name).
    int WriteSound();

private:
    const HyperlinkInfo& m_source;
    CPartBase* m_part;
    OOXMLElement* m_target;
};

// Writes the record into the element (attributes, action, sound).
void ExportHyperlink(const HyperlinkInfo& link, CPartBase* part, OOXMLElement* element);

// The path a linked file's relationship target names: a "file:" URI as its
// local path, another target percent-decoded with backslash separators.
CQelStringW LinkTargetToPath(const CQelStringW& target);
// The relationship target of a linked file of the part's document: a copy's
// bare name when the document copies linked files beside itself (and the
// copy succeeds), else the path's target (below).
CQelStringW LinkOfLinkedFile(const CQelStringW& path, CPartBase* part);
// The relationship target of a path: a "file:" URI for an absolute path, a
// relative reference otherwise (fully percent-encoded).
CQelStringW PathToLinkTarget(const CQelStringW& path);
// Copies the file into the folder of the document's file under its own name,
// or under "name (2).ext", "name (3).ext" ... when that name is taken (an
// existing file is never overwritten); the file itself when it is there
// already. The bare name of the copy, empty when it could not be copied.
CQelStringW CopyBesideDocument(const CQelStringW& path, const CQelStringW& documentPath);
