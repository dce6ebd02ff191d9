/*
 * Answers two questions about table styles: which style object belongs to a GUID, and where a GUID
 * stands in the built-in gallery. A style list starts out empty and fills its map through its
 * loader on the first lookup that needs it; a lookup that still misses falls back to the style of
 * the list's default id. The gallery is separate: it holds only ids, parsed from the text tables
 * into one process-wide object, and does not touch a list's map. The two meet in the default id,
 * which is an entry of the gallery tables and is copied into each new list.
 */
#include "shape/table/style/tablestylelist.h"

#include "foundation/process/qelprocessobjectgetter.h"
#include "shape/core/guidtext.h"
#include "shape/table/style/tablestyle.h"

#include <stdexcept>

namespace Qel::Shape::Table {

using Memory::SharePtr;

namespace {

// The built-in style gallery: group by group, the ids of the built-in styles
// (scripts/make-table-styles.py reads this table to generate the program's
// style list file "TableStyles.xml").
const char16_t* const kGalleryGroup0[] = {
    u"{138F972D-3A02-497a-9D08-DF27CF173CB4}", u"{1EDF2F87-84AD-4230-966E-E561DF79DAAB}",
    u"{27122BE6-D220-400a-8156-72DE76DAD46A}", u"{FFB25835-44F2-4f93-A022-F0F85589D6E3}",
    u"{7C4711C3-D055-48d3-BF36-FD8B868C6AB0}", u"{403D64DA-AF10-459a-8A74-E98BE4F6B58D}",
    u"{4E90C144-425D-43d6-A315-C36DDC3802C1}", u"{42320776-619C-4bab-845C-80F7B59164DB}",
    u"{D6713C40-B97D-4a46-9DEF-432E734FE4F5}", u"{2A458DDF-C014-4277-B5B1-F2139CF0EEA8}",
    u"{52952B78-2EF1-4f5e-9478-49274144A490}", u"{1E6E245E-6321-4b8e-A7A8-78F8680412BD}",
    u"{D9B49F7E-FA65-492f-A9C8-2004960EFABC}", u"{9CE93912-606D-44cb-93B4-D09EC526434F}",
};
const char16_t* const kGalleryGroup1[] = {
    u"{729D6073-5DEC-478e-BFBB-120F47F47B7E}", u"{C69FF03A-DF0C-4845-94BB-EF2385AD676B}",
    u"{E1AC179A-AAE8-4965-B83C-04088BF44C00}", u"{76450435-6131-4ba9-BD02-603D08AFE7CB}",
    u"{65BD628B-B912-4737-B26B-3470B51DB470}", u"{58434622-EB23-4116-B64D-77ABC2444493}",
    u"{C214DD3E-408A-4d45-97B2-FA70A904B6D0}", u"{206F615A-370F-48ff-96DE-FFA2584FB0C5}",
    u"{BDF0A0EA-C916-463c-A3AD-4CCFBD9124EA}", u"{0583E2B2-CE58-4528-B6E7-A9ED766AF9EF}",
    u"{F77BBAD0-2FD1-4bb3-BED5-B7D4590D3504}", u"{4197D153-9C0F-45a4-A76D-B5DC2E27B64C}",
    u"{32344573-4499-4136-9432-9625E8DE034D}", u"{F86EB55A-D8E4-4a66-8E5A-C34D8BC1693A}",
    u"{4BBA2D1F-E88D-431a-877F-97C11ED6EE09}", u"{F30E45CE-1E6F-404d-914F-DC5B132B5B52}",
    u"{D37EC6F5-98BC-4b86-A699-1D3A80D2762F}", u"{6B76CA6B-5DA6-45c4-B833-132EAC621518}",
    u"{4BFE82C6-8956-4e4d-8A03-91500DEAC9FB}", u"{BA7026A9-84A0-402a-8550-04DCFC3E3A74}",
    u"{F372CEF0-20D0-4271-8E5D-44551141A8E2}",
};
// Order matters here: DefaultTableStyleId reads entry 1 of this group, so an id inserted before it
// changes the default style of each new list.
const char16_t* const kGalleryGroup2[] = {
    u"{F8D88D6A-5F01-457d-8EC9-7B5F63248C40}", u"{01A66EDD-3DAB-4c5b-A090-DC80EC1FD486}",
    u"{D68EC60B-5C72-4f00-A40B-8A06571290DB}", u"{1F423C0B-24CF-4c3c-8A59-7768EA0501B5}",
    u"{ED39DB40-7DE7-46ed-BBB9-22F33E5FE7EB}", u"{58739C0C-AB16-40ed-8C5A-176A687DF9E4}",
    u"{5BBCF0C9-1C79-4413-BDAC-4FF0CCA5B560}", u"{722FFE23-0BB2-45eb-AA5A-FA1B39E901F1}",
    u"{0A19EC50-B813-4fce-9F78-2F8D5DE6B856}", u"{4C8F3031-6097-4af7-BD18-42EC2A8F2AB1}",
    u"{A19AC023-856A-467e-8526-3A3E5D2CDECB}", u"{D9F1CDC0-45E9-45a2-8651-09014E95D811}",
    u"{2ED4B4AC-2101-42c7-AA1C-D91BBAF4E7D8}", u"{9E8720A3-5941-40f5-A0B3-43CF88240495}",
    u"{E5CB3F8B-0EC7-48ae-BC60-692C14E0C4D4}", u"{31957F85-BEA7-40e2-9F8C-1ACEA2CA17D2}",
    u"{284128C8-DC30-45ab-B860-E591D23F9452}", u"{2B97EFD9-3E4E-4774-82E3-5CA0719C0AE7}",
    u"{724E978D-9BAA-4586-AC6A-376D3A6993E0}", u"{D62A2DE9-F89E-4204-9AB8-F3013159B469}",
    u"{CB67C12E-1FE8-4de7-8FEB-275F3A4D1AF3}", u"{26EB75EC-ACF4-43f1-940C-6C9C5489C1DE}",
    u"{CDE67981-C926-4ac7-AA08-ACFD1CD1FBA1}", u"{8C7C34EE-A80E-4234-8AE3-745E8258B0B7}",
    u"{35B5AC75-323D-4bf5-8D33-902B30104892}", u"{C42EA1FB-0CFC-4a56-AEC5-BAC51FA1AD34}",
    u"{08D0585D-BEE6-471c-A8B9-D2DDCAC283FB}", u"{656A6DC8-C47D-4e6d-BBC8-75E592D87017}",
};
const char16_t* const kGalleryGroup3[] = {
    u"{25D42CC7-EC4B-450e-A6A0-8FB55832716B}", u"{BC6FBF6D-05E2-417b-BFB7-B5EF770E99EB}",
    u"{7333905E-9002-43b3-B5F9-26349EB735DE}", u"{853DD967-0C4B-4b1b-81E8-427034623973}",
    u"{C5BECE69-D687-424e-834B-858F6D195783}", u"{1C22B483-C546-46a3-A673-CE7D59D43378}",
    u"{BC657285-3E7B-475f-B1AF-AFCC4D25165C}", u"{C241DA88-1426-460d-A704-38602BF70CBC}",
    u"{21D3B640-6370-4381-ABF5-90886CCEE108}", u"{F6418AA0-53D3-400a-BF10-B4E7921116EB}",
    u"{80B96564-D875-46b3-8C64-7B4490280F6C}", u"{18BAF18A-9C83-4ade-BBB3-3551A944B6C1}",
    u"{57F29265-21B7-48f4-9A6F-F1856CE448A9}", u"{501A1DFC-DDFA-4ce8-B061-16488A30120D}",
};

// Pairs a table with its length, since the arrays differ in size and a plain pointer does not
// carry it.
struct GalleryTexts
{
    const char16_t* const* ids;
    size_t count;
};
// The place in this array is the group number that Find returns and GetGroup takes. std::size
// follows the tables, so adding an id needs no count to be edited.
const GalleryTexts kGallery[] = {
    {kGalleryGroup0, std::size(kGalleryGroup0)},
    {kGalleryGroup1, std::size(kGalleryGroup1)},
    {kGalleryGroup2, std::size(kGalleryGroup2)},
    {kGalleryGroup3, std::size(kGalleryGroup3)},
};

GUID ParseId(const char16_t* text)
{
    GUID id{};
    Util::ParseGuidOrCreate(id, CQelStringW(text));
    return id;
}

// The constructor does all the parsing, so later lookups only compare GUIDs.
struct Gallery
{
    Gallery()
    {
        for (const GalleryTexts& texts : kGallery) {
            auto group = std::make_unique<TableStyleGallery::Group>();
            for (size_t i = 0; i < texts.count; ++i)
                group->push_back(ParseId(texts.ids[i]));
            // The group is filled while a unique_ptr still owns it, so it is freed if an
            // allocation throws halfway.
            groups.push_back(SharePtr<TableStyleGallery::Group>::Adopt(std::move(group)));
        }
    }
    std::vector<SharePtr<TableStyleGallery::Group>> groups;
};

Gallery& TheGallery()
{
    // The static getter is set up once, on the first call, and is only told how to make and delete
    // the object; the Gallery itself comes from Get.
    static CQelProcessObjectGetter getter(typeid(Gallery), &QelNewProcessObject<Gallery>,
                                          &QelDeleteProcessObject<Gallery>);
    auto* gallery = static_cast<Gallery*>(getter.Get());
    // Turning null into an exception here lets callers use the reference unchecked.
    if (!gallery) throw std::bad_alloc();
    return *gallery;
}

} // namespace

bool GuidOrder::operator()(const GUID& a, const GUID& b) const
{
    return Util::GuidLess(a, b);
}

GUID DefaultTableStyleId()
{
    // Entry 1 is the second id of the group. It is parsed from the text on each call, so creating
    // a list does not build the gallery.
    return ParseId(kGalleryGroup2[1]);
}

// ---- TableStyleList ----

TableStyleList::TableStyleList(const SharePtr<TableStylesLoader>& l, const CQelStringW& p)
    : defaultId(DefaultTableStyleId()), loader(l), path(p)
{}

// Defined here, where tablestyle.h is included, because the header only forward declares
// TableStyle.
TableStyleList::~TableStyleList() = default;

SharePtr<TableStyleList> TableStyleList::Create(const SharePtr<TableStylesLoader>& loader,
                                                const CQelStringW& path)
{
    return SharePtr<TableStyleList>::Adopt(std::make_unique<TableStyleList>(loader, path));
}

TableStylePtr TableStyleList::FindStyle(const GUID& id)
{
    // After one completed load this call returns at once, even if the file gave no styles, so an
    // empty list is not read again. Without a loader, styles added through Insert are still
    // searched.
    if (styles.empty() || !loaded) Load();
    const auto found = styles.find(id);
    if (found != styles.end()) return found->second;
    // The fallback uses the current value of defaultId, a public field, and can itself miss; the
    // caller must then cope with an empty pointer.
    const auto fallback = styles.find(defaultId);
    return fallback != styles.end() ? fallback->second : TableStylePtr();
}

TableStylePtr TableStyleList::FindOwnStyle(const GUID& id) const
{
    const auto found = styles.find(id);
    return found != styles.end() ? found->second : TableStylePtr();
}

void TableStyleList::Insert(const GUID& id, const TableStylePtr& style)
{
    // emplace leaves an existing entry alone; assigning through operator[] would replace it.
    styles.emplace(id, style);
}

void TableStyleList::Load()
{
    if (loaded || !loader.Get()) return;
    // The loader writes into the live map, which may already hold inserted styles. The flag is set
    // only afterwards, so a loader that throws leaves the list not loaded and the next lookup
    // tries again.
    loader->Load(path, styles);
    loaded = true;
}

// ---- TableStyleGallery ----

std::pair<int, int> TableStyleGallery::Find(const GUID& id)
{
    // A linear scan in gallery order. The default style's id, for example, is found as (2, 1):
    // group 2, second entry.
    const Gallery& gallery = TheGallery();
    for (size_t g = 0; g < gallery.groups.size(); ++g) {
        const Group& group = *gallery.groups[g];
        for (size_t i = 0; i < group.size(); ++i)
            if (Util::GuidEquals(group[i], id)) return {int(g), int(i)};
    }
    return {-1, -1};
}

SharePtr<TableStyleGallery::Group> TableStyleGallery::GetGroup(int index)
{
    const Gallery& gallery = TheGallery();
    // The sign is tested before the cast to an unsigned type. With four groups 0 to 3 pass, while
    // -1 and 4 throw.
    if (index < 0 || size_t(index) >= gallery.groups.size()) throw std::out_of_range("GetAt");
    return gallery.groups[size_t(index)];
}

int TableStyleGallery::GetGroupCount()
{
    return int(TheGallery().groups.size());
}

} // namespace Qel::Shape::Table
