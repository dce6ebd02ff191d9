#include "tests/formats/ooxml/package/testreaders.h"

#include "document/docsummary.h"
#include "document/notesmaster.h"
#include "document/notesslide.h"
#include "document/presentation.h"
#include "document/shapes/comment.h"
#include "document/slidelayout.h"
#include "document/slidemaster.h"
#include "document/slidepage.h"
#include "document/textservices.h"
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

std::string PartName(const OOXMLElement* root)
{
    return root && root->GetPart() ? QelUtf16ToUtf8(root->GetPart()->GetName().GetString()) : std::string();
}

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
    explicit LevelCountStyle(size_t levels) : m_levels(levels) {}
    std::unique_ptr<IZorTextStyles> Clone() const override
    {
        return std::make_unique<LevelCountStyle>(m_levels);
    }
    void BindToMaster(const GUID&) override {}
    IQelParameterSet* GetLevelParagraph(int, int32_t&) override { return nullptr; }
    IQelParameterSet* GetLevelFont(int) override { return nullptr; }
    IQelParameterSet* GetLevelBrush(int) override { return nullptr; }
    bool IsEmpty() const override { return m_levels == 0; }
    void ClearLevels() override {}
    bool Equals(const IZorTextStyles& other) const override
    {
        const auto* same = dynamic_cast<const LevelCountStyle*>(&other);
        return same && same->m_levels == m_levels;
    }

private:
    size_t m_levels;
};

void NamePage(CZorBaseSlide* page, OOXMLElement* root)
{
    if (!page) return;
    if (OOXMLElement* cSld = root->GetFirstChild(El::p_cSld)) page->SetName(cSld->GetString(At::name));
}

} // namespace

bool TestReaders::Read(const std::string& reader, const OOXMLElement* root)
{
    const std::string name = PartName(root);
    ++reads[name];
    order.push_back(name);
    return !failing.count(name) && !failing.count(reader);
}

TestReaders::TestReaders()
{
    PartElementReaders& r = GetPartElementReaders();
    r.presentation = [this](OOXMLElement* root, CPresentationPart& part) {
        ReadIdList(root, El::p_sldMasterIdLst, El::p_sldMasterId, part.SlideMasterIds());
        ReadIdList(root, El::p_notesMasterIdLst, El::p_notesMasterId, part.NotesMasterIds());
        ReadIdList(root, El::p_handoutMasterIdLst, El::p_handoutMasterId, part.HandoutMasterIds());
        ReadIdList(root, El::p_sldIdLst, El::p_sldId, part.SlideIds());
        if (OOXMLElement* size = root->GetFirstChild(El::p_sldSz))
            part.GetPresentation()->SetSlideSize(
                SlideSizeRecord{size->GetInt(At::cx), size->GetInt(At::cy), 6});
        part.customShowList = root->GetFirstChild(El::p_custShowLst);
        return Read("presentation", root) ? 1 : 0;
    };
    r.commentAuthors = [this](OOXMLElement* root, CPartBase&, CommentAuthorList& authors) {
        CSDObjectList list;
        root->GetChildren(El::p_cmAuthor, list);
        for (OOXMLElement* e : list) {
            auto author = std::make_unique<CommentAuthor>();
            author->id = e->GetInt(At::id);
            author->name = e->GetString(At::name);
            authors.authors.push_back(Qel::Memory::SharePtr<CommentAuthor>::Adopt(std::move(author)));
        }
        return Read("commentAuthors", root) ? 1 : 0;
    };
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
    r.viewProperties = [this](OOXMLElement* root, CPartBase&, CZorDocument&) {
        return Read("viewProperties", root) ? 1 : 0;
    };
    r.extendedProperties = [this](OOXMLElement* root, CPartBase&, DocumentSummary& summary) {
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
    r.commonSlideData = [this](OOXMLElement* element, CPartBase&, CZorBaseSlide& page) {
        page.SetName(element->GetString(At::name));
        return !failing.count("commonSlideData");
    };
    r.textListStyle = [this](OOXMLElement* element, CPartBase&) -> std::unique_ptr<IZorTextStyles> {
        if (failing.count("textListStyle")) return nullptr;
        return std::make_unique<LevelCountStyle>(element->GetChildCount());
    };
    r.headerFooter = [this](OOXMLElement*, CPartBase&, CZorBaseSlide&) {
        return !failing.count("headerFooter");
    };
    r.theme = [this](OOXMLElement* root, CZorThemeLoader&) -> std::unique_ptr<Qel::Shape::Theme> {
        if (!Read("theme", root)) return nullptr;
        // Schemes the package does not give come from the built-in theme.
        auto theme = Qel::Shape::Theme::CreateWithParent(
            Qel::Memory::SharePtr<Qel::Shape::Theme>::Adopt(Qel::Shape::Theme::CreateDefault(true)), false);
        theme->SetName(root->GetString(At::name));
        if (OOXMLElement* elements = root->GetFirstChild(El::a_themeElements))
            if (OOXMLElement* colors = elements->GetFirstChild(El::a_clrScheme)) {
                auto scheme = Qel::Shape::ColorScheme::CreateDefault();
                scheme->SetName(colors->GetString(At::name));
                theme->SetColorScheme(std::move(scheme));
            }
        return theme;
    };
    r.colorScheme = [this](OOXMLElement* e) -> std::unique_ptr<Qel::Shape::ColorScheme> {
        if (failing.count("colorScheme")) return nullptr;
        auto scheme = Qel::Shape::ColorScheme::CreateDefault();
        scheme->SetName(e->GetString(At::name));
        return scheme;
    };
    r.fontScheme = [this](OOXMLElement* e) -> std::unique_ptr<Qel::Shape::FontScheme> {
        if (failing.count("fontScheme")) return nullptr;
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

TestReaders::~TestReaders()
{
    GetPartElementReaders() = PartElementReaders();
}

} // namespace FormatsTest
