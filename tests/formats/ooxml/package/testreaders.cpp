#include "tests/formats/ooxml/package/testreaders.h"

#include "document/model/docsummary.h"
#include "document/model/textservices.h"
#include "document/pages/document.h"
#include "document/pages/notesmaster.h"
#include "document/pages/notesslide.h"
#include "document/pages/presentation.h"
#include "document/pages/slidelayout.h"
#include "document/pages/slidemaster.h"
#include "document/pages/slidepage.h"
#include "document/shapes/comment.h"
#include "formats/ooxml/package/notesmasterparts.h"
#include "formats/ooxml/package/presentationparts.h"
#include "formats/ooxml/package/slideparts.h"
#include "formats/ooxml/package/themeparts.h"
#include "ooxml/ooxmlpackage.h"
#include "ooxml/sdobject.h"
#include "platform/base/convert.h"
#include "shape/style/colorscheme.h"
#include "shape/style/fontscheme.h"
#include "shape/style/formatscheme.h"
#include "shape/style/theme.h"

namespace FormatsTest {

namespace {

using namespace OOXML;

// The name under which a part is logged, as UTF-8. A null root or an element without a part gives
// the empty string, so such reads share one entry in the log.
std::string PartName(const OOXMLElement* root)
{
    return root && root->GetPart() ? QelUtf16ToUtf8(root->GetPart()->GetName().GetString()) : std::string();
}

// Appends the entries of one id list to out in document order and does not clear it first. A
// missing list element leaves out untouched. The same routine serves masters, notes masters,
// handout masters, slides and layouts, which differ only in their element names.
void ReadIdList(OOXMLElement* root, DWORD listType, DWORD entryType, std::vector<PresentationListEntry>& out)
{
    OOXMLElement* list = root->GetFirstChild(listType);
    if (!list) return;
    CSDObjectList entries;
    list->GetChildren(entryType, entries);
    for (OOXMLElement* entry : entries) {
        PresentationListEntry item;
        item.id = entry->GetUInt(At::id);
        item.relationshipId = entry->GetString(At::r_id);
        out.push_back(item);
    }
}

// A list style that only says how many levels its element held.
class LevelCountStyle final : public IZorTextStyles
{
public:
    // The count is fixed at construction. A notes style with a single a:lvl1pPr, as in the rich
    // deck, becomes a style of 1, which is enough for a test to see that the element reached the
    // reader.
    explicit LevelCountStyle(size_t levels) : m_levels(levels) {}
    std::unique_ptr<IZorTextStyles> Clone() const override
    {
        return std::make_unique<LevelCountStyle>(m_levels);
    }
    void BindToMaster(const GUID&) override {}
    // There are no parameter sets behind the count, so callers that ask for a level have to cope
    // with null.
    IQelParameterSet* GetLevelParagraph(int, int32_t&) override { return nullptr; }
    IQelParameterSet* GetLevelFont(int) override { return nullptr; }
    IQelParameterSet* GetLevelBrush(int) override { return nullptr; }
    // An element without children gives a count of 0 and so an empty style.
    bool IsEmpty() const override { return m_levels == 0; }
    void ClearLevels() override {}
    bool Equals(const IZorTextStyles& other) const override
    {
        // Another kind of style is never equal: the cast yields null for it, and the count is not
        // compared.
        const auto* same = dynamic_cast<const LevelCountStyle*>(&other);
        return same && same->m_levels == m_levels;
    }

private:
    size_t m_levels;
};

// Takes the page name from the p:cSld child of a part's root. A part without a page is skipped,
// and a missing name attribute leaves the name the page already has.
void NamePage(CZorBaseSlide* page, OOXMLElement* root)
{
    if (!page) return;
    if (OOXMLElement* cSld = root->GetFirstChild(El::p_cSld))
        if (cSld->HasAttribute(At::name)) page->SetName(cSld->GetString(At::name));
}

} // namespace

namespace {

// Relationship ids of the part's relationships of a type, in order.
std::vector<CQelStringW> TestReadersRelationshipIds(COOXMLPart* part, const char* type)
{
    std::vector<CQelStringW> ids;
    for (int i = 0; i < part->GetRelationshipCount(); ++i) {
        COOXMLRelationship rel;
        // The type must contain the text and its last path segment must have the same length.
        // Asked for "slide", a type ending in /slideLayout contains the text but is refused, since
        // 11 is not 5. A type without a slash also works: rfind gives npos, and the unsigned
        // subtraction wraps round to the length of the whole string.
        if (part->GetRelationshipAt(i, &rel) &&
            QelUtf16ToUtf8(rel.type.GetString()).find(type) != std::string::npos &&
            QelUtf16ToUtf8(rel.type.GetString()).size() - QelUtf16ToUtf8(rel.type.GetString()).rfind('/') -
                    1 ==
                std::string(type).size())
            ids.push_back(rel.id);
    }
    return ids;
}

// Writes the counterpart of what ReadIdList reads. No parts means no list element at all, rather
// than an empty one. Ids count up from firstId in the order of the parts: three slides from 256
// get 256, 257 and 258.
void WriteIdList(OOXMLElement* root, DWORD listType, DWORD entryType, COOXMLPart* from,
                 const std::vector<COOXMLPart*>& parts, ULONG firstId)
{
    if (parts.empty()) return;
    OOXMLElement* list = root->SetChild(listType);
    ULONG id = firstId;
    for (COOXMLPart* part : parts) {
        OOXMLElement* entry = list->AddChild(entryType);
        // Notes and handout master entries carry only a relationship id in the schema, so firstId
        // has no effect for them.
        if (entryType != El::p_notesMasterId && entryType != El::p_handoutMasterId)
            entry->SetUInt(At::id, id++);
        // The relationship id belongs to the part that holds the list, so it is looked up from
        // there and not from the listed part.
        entry->SetString(At::r_id, from->GetRelationshipID(part).GetString());
    }
}

// Writes the smallest slide body: an optional name and a shape tree holding just its group
// properties, with no shapes. A null page or one with an empty name gives a p:cSld without the
// attribute, which NamePage then takes as no name.
void WriteCommonSlideData(OOXMLElement* root, CZorBaseSlide* page)
{
    OOXMLElement* cSld = root->SetChild(El::p_cSld);
    if (page && !page->GetName().IsEmpty()) cSld->SetString(At::name, page->GetName().GetString());
    OOXMLElement* tree = cSld->SetChild(El::p_spTree);
    OOXMLElement* nv = tree->SetChild(El::p_nvGrpSpPr);
    OOXMLElement* cNvPr = nv->SetChild(El::p_cNvPr);
    // The schema requires an id and a name on p:cNvPr; the root group takes 1.
    cNvPr->SetUInt(At::id, 1);
    cNvPr->SetString(At::name, u"");
    nv->SetChild(El::p_cNvGrpSpPr);
    nv->SetChild(El::p_nvPr);
    tree->SetChild(El::p_grpSpPr);
}

} // namespace

// Fills the writer table in place. The lambdas hold this object's address through wrote, so they
// must not be called after it is destroyed; the destructor's restore takes care of that. Writers
// that do not go through wrote leave no trace in written and cannot be made to fail.
void TestReaders::RegisterWriters()
{
    PartElementWriters& w = GetPartElementWriters();
    // The part is logged before the failure check, so a write that is told to fail still appears
    // in written. Either name can trigger it: the part's name fails that part alone, the writer's
    // name fails every part that goes through that writer.
    auto wrote = [this](const char* writer, OOXMLElement* root) {
        const std::string name = PartName(root);
        written.push_back(name);
        return !failingWrites.count(name) && !failingWrites.count(writer);
    };
    w.presentation = [wrote](OOXMLElement* root, CPresentationPart& part, bool) {
        COOXMLPart* main = root->GetPart();
        // The lists are set in the order the schema has for the children of p:presentation. Slide
        // master ids start at 2147483648 and slide ids at 256, the lowest values the format allows
        // for them.
        WriteIdList(root, El::p_sldMasterIdLst, El::p_sldMasterId, main, part.writtenMasters, 2147483648u);
        WriteIdList(root, El::p_notesMasterIdLst, El::p_notesMasterId, main, part.writtenNotesMasters, 0);
        WriteIdList(root, El::p_sldIdLst, El::p_sldId, main, part.writtenSlides, 256);
        // A part without a document, or a document without a presentation model, gets no sizes.
        if (PresentationModel* model = part.GetDocument() ? part.GetDocument()->GetPresentation() : nullptr) {
            OOXMLElement* size = root->SetChild(El::p_sldSz);
            size->SetInt(At::cx, model->SlideSize().cx);
            size->SetInt(At::cy, model->SlideSize().cy);
            OOXMLElement* notes = root->SetChild(El::p_notesSz);
            // The notes size is fixed rather than taken from the model: 6858000 by 9144000 EMU is
            // 7.5 by 10 inches at 914400 to the inch.
            notes->SetInt(At::cx, 6858000);
            notes->SetInt(At::cy, 9144000);
        }
        return wrote("presentation", root) ? 1 : 0;
    };
    w.slideMaster = [wrote](OOXMLElement* root, CSlideMasterPart& part) {
        WriteCommonSlideData(root, part.GetPage());
        OOXMLElement* map = root->SetChild(El::p_clrMap);
        // The plain mapping: the backgrounds and texts go to the light and dark theme colours, the
        // accents and links to themselves. The page's own mapping is not consulted.
        for (const auto& [attr, value] :
             std::vector<std::pair<DWORD, const char16_t*>>{{At::bg1, u"lt1"},
                                                            {At::tx1, u"dk1"},
                                                            {At::bg2, u"lt2"},
                                                            {At::tx2, u"dk2"},
                                                            {At::accent1, u"accent1"},
                                                            {At::accent2, u"accent2"},
                                                            {At::accent3, u"accent3"},
                                                            {At::accent4, u"accent4"},
                                                            {At::accent5, u"accent5"},
                                                            {At::accent6, u"accent6"},
                                                            {At::hlink, u"hlink"},
                                                            {At::folHlink, u"folHlink"}})
            map->SetAttributeText(attr, QelUtf16ToUtf8(value));
        COOXMLPart* master = root->GetPart();
        OOXMLElement* list = root->SetChild(El::p_sldLayoutIdLst);
        // Layout ids start 52 above the first slide master id, as the format draws both from the
        // same range.
        ULONG id = 2147483700u;
        // The layouts come from the master part's relationships and not from the model, so the
        // list shows what is related at the time of writing, in relationship order.
        for (const CQelStringW& rid : TestReadersRelationshipIds(master, "slideLayout")) {
            OOXMLElement* entry = list->AddChild(El::p_sldLayoutId);
            entry->SetUInt(At::id, id++);
            entry->SetString(At::r_id, rid.GetString());
        }
        return wrote("slideMaster", root) ? 1 : 0;
    };
    w.slideLayout = [wrote](OOXMLElement* root, CSlideLayoutPart& part) {
        WriteCommonSlideData(root, part.GetPage());
        return wrote("slideLayout", root) ? 1 : 0;
    };
    w.slide = [wrote](OOXMLElement* root, CSlidePart& part) {
        WriteCommonSlideData(root, part.GetPage());
        return wrote("slide", root) ? 1 : 0;
    };
    w.notesSlide = [wrote](OOXMLElement* root, CNotesSlidePart& part) {
        WriteCommonSlideData(root, part.GetPage());
        return wrote("notesSlide", root) ? 1 : 0;
    };
    // Here root is the parent that receives a new p:cSld, whereas the reader of the same name is
    // handed the p:cSld itself.
    w.commonSlideData = [wrote](OOXMLElement* root, CPartBase&, CZorBaseSlide& page) {
        WriteCommonSlideData(root, &page);
        return wrote("commonSlideData", root) ? 1 : 0;
    };
    w.headerFooter = [](OOXMLElement* root, CPartBase&, CZorBaseSlide&) {
        return root->SetChild(El::p_hf) ? 1 : 0;
    };
    // The element is p:notesStyle whatever the parent is, and the style's levels are not written.
    w.textListStyle = [](OOXMLElement* parent, CPartBase&, const IZorTextStyles&) {
        return parent->SetChild(El::p_notesStyle) ? 1 : 0;
    };
    w.theme = [wrote](OOXMLElement* root, CPartBase&, const Qel::Shape::Theme& theme) {
        root->SetString(At::name, theme.GetName().GetString());
        // Left empty here; the scheme writers below add their own named child to whatever parent
        // they are given.
        root->SetChild(El::a_themeElements);
        return wrote("theme", root) ? 1 : 0;
    };
    w.commentAuthors = [wrote](OOXMLElement* root, CPartBase&, const CommentAuthorList& authors) {
        for (const auto& author : authors.authors) {
            OOXMLElement* e = root->AddChild(El::p_cmAuthor);
            e->SetInt(At::id, author->id);
            e->SetString(At::name, author->name.GetString());
        }
        return wrote("commentAuthors", root) ? 1 : 0;
    };
    w.comments = [wrote](OOXMLElement* root, CPartBase&,
                         const std::vector<Qel::Memory::SharePtr<Comment>>& list) {
        // Only the index goes out, matching what the comments reader takes in, so a test can
        // follow the number and order of comments through a round trip.
        for (const auto& comment : list)
            root->AddChild(El::p_cm)->SetInt(At::idx, comment->index);
        return wrote("comments", root) ? 1 : 0;
    };
    w.presentationProperties = [wrote](OOXMLElement* root, CPartBase&, const PresentationProperties&) {
        return wrote("presentationProperties", root) ? 1 : 0;
    };
    w.extendedProperties = [wrote](OOXMLElement* root, CPartBase&, const DocumentSummary& summary) {
        root->SetChild(El::ep_AppVersion)->SetText(summary.GetApplication().appVersion.GetString());
        return wrote("extendedProperties", root) ? 1 : 0;
    };
    w.coreProperties = [wrote](OOXMLElement* root, CPartBase&, const DocumentSummary& summary) {
        root->SetChild(El::dc_title)->SetText(summary.title.GetString());
        return wrote("coreProperties", root) ? 1 : 0;
    };
    w.colorScheme = [](OOXMLElement* parent, const Qel::Shape::ColorScheme& scheme) {
        parent->SetChild(El::a_clrScheme)->SetString(At::name, scheme.GetName().GetString());
        return 1;
    };
    w.fontScheme = [](OOXMLElement* parent, const Qel::Shape::FontScheme& scheme) {
        parent->SetChild(El::a_fontScheme)->SetString(At::name, scheme.GetName().GetString());
        return 1;
    };
}

// Counts and logs the part before looking at the failing set, so a failed read is counted too.
// With "slide" in the set every slide part fails; with the name of one slide part only that one
// does.
bool TestReaders::Read(const std::string& reader, const OOXMLElement* root)
{
    const std::string name = PartName(root);
    ++reads[name];
    order.push_back(name);
    return !failing.count(name) && !failing.count(reader);
}

// The tables found are kept in the initialiser list, before the body overwrites anything. The
// readers capture this object and look at the failing set when they run, so a test may change it
// after construction.
TestReaders::TestReaders() : m_savedReaders(GetPartElementReaders()), m_savedWriters(GetPartElementWriters())
{
    PartElementReaders& r = GetPartElementReaders();
    r.presentation = [this](OOXMLElement* root, CPresentationPart& part) {
        ReadIdList(root, El::p_sldMasterIdLst, El::p_sldMasterId, part.SlideMasterIds());
        ReadIdList(root, El::p_notesMasterIdLst, El::p_notesMasterId, part.NotesMasterIds());
        ReadIdList(root, El::p_handoutMasterIdLst, El::p_handoutMasterId, part.HandoutMasterIds());
        ReadIdList(root, El::p_sldIdLst, El::p_sldId, part.SlideIds());
        // Without p:sldSz the presentation keeps the size it already has.
        if (OOXMLElement* size = root->GetFirstChild(El::p_sldSz))
            part.GetPresentation()->SetSlideSize(
                SlideSizeRecord{size->GetInt(At::cx), size->GetInt(At::cy), 6});
        // The element itself is handed to the part without being read. It is assigned on each
        // read, so a presentation without custom shows sets it to null.
        part.customShowList = root->GetFirstChild(El::p_custShowLst);
        return Read("presentation", root) ? 1 : 0;
    };
    r.commentAuthors = [this](OOXMLElement* root, CPartBase&, CommentAuthorList& authors) {
        CSDObjectList list;
        root->GetChildren(El::p_cmAuthor, list);
        for (OOXMLElement* e : list) {
            auto author = std::make_unique<CommentAuthor>();
            // Id and name are the only fields taken; initials and the last index stay as
            // CommentAuthor sets them up.
            author->id = e->GetInt(At::id);
            author->name = e->GetString(At::name);
            authors.authors.push_back(Qel::Memory::SharePtr<CommentAuthor>::Adopt(std::move(author)));
        }
        return Read("commentAuthors", root) ? 1 : 0;
    };
    // Adds to the vector without clearing it. The comments are in it before Read decides, so a
    // read that is made to fail has already delivered them.
    r.comments = [this](OOXMLElement* root, CPartBase&,
                        std::vector<Qel::Memory::SharePtr<Comment>>& comments) {
        CSDObjectList list;
        root->GetChildren(El::p_cm, list);
        for (OOXMLElement* e : list) {
            auto comment = std::make_unique<Comment>();
            comment->index = e->GetInt(At::idx);
            comments.push_back(Qel::Memory::SharePtr<Comment>::Adopt(std::move(comment)));
        }
        return Read("comments", root) ? 1 : 0;
    };
    r.presentationProperties = [this](OOXMLElement* root, CPartBase&, PresentationProperties&) {
        return Read("presentationProperties", root) ? 1 : 0;
    };
    // There is no writer of this name in RegisterWriters; the reader only logs the part and
    // answers.
    r.viewProperties = [this](OOXMLElement* root, CPartBase&, CZorDocument&) {
        return Read("viewProperties", root) ? 1 : 0;
    };
    r.extendedProperties = [this](OOXMLElement* root, CPartBase&, DocumentSummary& summary) {
        // A missing element leaves the summary's value alone. The core properties reader treats
        // the title in the same way.
        if (OOXMLElement* version = root->GetFirstChild(El::ep_AppVersion))
            summary.GetApplication().appVersion = version->GetText();
        return Read("extendedProperties", root) ? 1 : 0;
    };
    r.coreProperties = [this](OOXMLElement* root, CPartBase&, DocumentSummary& summary) {
        if (OOXMLElement* title = root->GetFirstChild(El::dc_title)) summary.title = title->GetText();
        return Read("coreProperties", root) ? 1 : 0;
    };
    r.slideMaster = [this](OOXMLElement* root, CSlideMasterPart& part) {
        NamePage(part.GetPage(), root);
        ReadIdList(root, El::p_sldLayoutIdLst, El::p_sldLayoutId, part.layoutIds);
        return Read("slideMaster", root) ? 1 : 0;
    };
    r.slideLayout = [this](OOXMLElement* root, CSlideLayoutPart& part) {
        NamePage(part.GetPage(), root);
        return Read("slideLayout", root) ? 1 : 0;
    };
    r.slide = [this](OOXMLElement* root, CSlidePart& part) {
        NamePage(part.GetPage(), root);
        return Read("slide", root) ? 1 : 0;
    };
    r.notesSlide = [this](OOXMLElement* root, CNotesSlidePart& part) {
        NamePage(part.GetPage(), root);
        return Read("notesSlide", root) ? 1 : 0;
    };
    // The name is set without asking for the attribute first, unlike NamePage. This reader works
    // on an element inside a part, so it does not log a read and fails only by its reader name.
    r.commonSlideData = [this](OOXMLElement* element, CPartBase&, CZorBaseSlide& page) {
        page.SetName(element->GetString(At::name));
        return !failing.count("commonSlideData");
    };
    r.textListStyle = [this](OOXMLElement* element, CPartBase&) -> std::unique_ptr<IZorTextStyles> {
        // The readers that return an object signal failure with null, where the others return 0.
        if (failing.count("textListStyle")) return nullptr;
        return std::make_unique<LevelCountStyle>(element->GetChildCount());
    };
    r.headerFooter = [this](OOXMLElement*, CPartBase&, CZorBaseSlide&) {
        return !failing.count("headerFooter");
    };
    r.theme = [this](OOXMLElement* root, CZorThemeLoader&) -> std::unique_ptr<Qel::Shape::Theme> {
        // Asked first, so a failing theme is logged and nothing is built for it.
        if (!Read("theme", root)) return nullptr;
        // Schemes the package does not give come from the built-in theme.
        auto theme = Qel::Shape::Theme::CreateWithParent(
            Qel::Memory::SharePtr<Qel::Shape::Theme>::Adopt(Qel::Shape::Theme::CreateDefault(true)), false);
        theme->SetName(root->GetString(At::name));
        if (OOXMLElement* elements = root->GetFirstChild(El::a_themeElements))
            if (OOXMLElement* colors = elements->GetFirstChild(El::a_clrScheme)) {
                // Only the scheme's name comes from the package; its colours are the default ones.
                // Font and format schemes under a:themeElements are not looked at here.
                auto scheme = Qel::Shape::ColorScheme::CreateDefault();
                scheme->SetName(colors->GetString(At::name));
                theme->SetColorScheme(std::move(scheme));
            }
        return theme;
    };
    RegisterWriters();
    r.colorScheme = [this](OOXMLElement* e) -> std::unique_ptr<Qel::Shape::ColorScheme> {
        if (failing.count("colorScheme")) return nullptr;
        auto scheme = Qel::Shape::ColorScheme::CreateDefault();
        scheme->SetName(e->GetString(At::name));
        return scheme;
    };
    r.fontScheme = [this](OOXMLElement* e) -> std::unique_ptr<Qel::Shape::FontScheme> {
        if (failing.count("fontScheme")) return nullptr;
        // A scheme without fonts: the name is what tests can compare, and the typefaces in the
        // element are ignored.
        auto scheme = Qel::Shape::FontScheme::Create(nullptr, nullptr);
        scheme->SetName(e->GetString(At::name));
        return scheme;
    };
    r.formatScheme = [this](OOXMLElement* e) -> std::unique_ptr<Qel::Shape::FormatScheme> {
        if (failing.count("formatScheme")) return nullptr;
        auto scheme = Qel::Shape::FormatScheme::Create();
        scheme->SetName(e->GetString(At::name));
        return scheme;
    };
}

// Has to run before the captured object goes away, as the registered lambdas point into it.
// Objects that overlap must end in reverse order of creation, since the inner one has kept the
// outer one's tables and puts those back.
TestReaders::~TestReaders()
{
    GetPartElementReaders() = m_savedReaders;
    GetPartElementWriters() = m_savedWriters;
}

} // namespace FormatsTest
