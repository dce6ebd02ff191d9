/*
 * Keeps the state that pages share: content, colour map, header and footer flags, theme override
 * and the loader of a part still to be read. LoadPendingPart reads a pending part and then binds
 * its texts; ReleaseToPending drops the content again while the loader can repeat the read. What a
 * page draws is merged along its chain of parents. Text relayouts run at once unless a
 * TextLayoutHold is open on the thread, which collects them per page until it ends.
 * CZorActiveSlide adds timeline, kept timing, extensions and transition, and passes the background
 * colour to its shapes' text.
 */
#include "document/pages/baseslide.h"
#include "document/model/doctextbody.h"

#include "document/model/pageindexmap.h"
#include "document/model/textservices.h"
#include "document/pages/pageplaceholders.h"
#include "document/pages/presentation.h"
#include "document/shapes/placeholder.h"
#include "document/shapes/shapefactory.h"
#include "document/shapes/userextension.h"
#include "document/shapes/zorshape.h"
#include "platform/base/error.h"
#include "shape/core/colormap.h"
#include "shape/form/holders.h"
#include "shape/form/picture.h"
#include "shape/render/imagesource.h"
#include "shape/render/surface.h"
#include "shape/style/brush.h"
#include "shape/style/color.h"
#include "shape/style/colorscheme.h"
#include "shape/style/fontscheme.h"
#include "shape/style/formatscheme.h"
#include "shape/style/imagebrush.h"
#include "shape/style/theme.h"
#include "shape/style/themeoverride.h"
#include "shape/table/table.h"
#include "text/model/docbodyprops.h"
#include "text/model/textobject.h"

#include <algorithm>
#include <new>

using namespace Qel::Shape;
using Qel::Memory::SharePtr;

// ---- SlideContent ----

SlideContent::SlideContent() = default;

// The background is owned by one content only, so the copy gets a record of its own; changing it
// later leaves the source as it was.
SlideContent::SlideContent(const SlideContent& other)
    : m_background(other.CloneBackground()), m_forms(other.m_forms), m_name(other.m_name)
{}

SlideContent::~SlideContent() = default;

std::unique_ptr<SlideBackground> SlideContent::CloneBackground() const
{
    return m_background ? std::make_unique<SlideBackground>(*m_background) : nullptr;
}

void SlideContent::RemoveForm(const Qel::Shape::Forms::FormPtr& form)
{
    Qel::Shape::Forms::FormPtr removed = m_forms.Remove(form);
    removed.Release();
}

void SlideContent::RemoveFormAt(int index)
{
    Qel::Shape::Forms::FormPtr removed = m_forms.RemoveAt(index);
    removed.Release();
}

// Backgrounds compare by value: two absent ones are equal, one absent and one present differ, and
// two records are compared with their own operator.
bool SlideContent::Equals(const SlideContent& other) const
{
    const SlideBackground* a = m_background.get();
    const SlideBackground* b = other.m_background.get();
    if (a != b && (!a || !b || !(*a == *b))) return false;
    return Qel::Shape::FormListsEqual(m_forms, other.m_forms) && m_name == other.m_name;
}

// Inherited forms come first in the list and the page's own after them. Placeholders are left out
// of the inherited part only, since they stand for content the page supplies itself; the page's
// own placeholders stay. Keep leaves the form ids as they are, because the same forms also remain
// in their pages' lists.
std::unique_ptr<Qel::Shape::Forms> SlideContent::MergeDrawForms(const Qel::Shape::Forms& inherited) const
{
    auto result = std::make_unique<Qel::Shape::Forms>(false);
    for (const Qel::Shape::Forms::FormPtr& form : inherited)
        if (form.Get() && !AsPlaceholder(form.Get())) result->Append(Qel::Shape::IdPolicy::Keep, form);
    for (const Qel::Shape::Forms::FormPtr& form : m_forms)
        result->Append(Qel::Shape::IdPolicy::Keep, form);
    return result;
}

// ---- CZorBaseSlide ----

CZorBaseSlide::CZorBaseSlide(std::unique_ptr<SlideBackground> background, std::unique_ptr<ColorMap> colorMap)
    : m_colorMap(std::move(colorMap))
{
    m_content.SetBackground(std::move(background));
}

// The loader, the theme override and the thumbnail index are not taken over and start at their
// defaults. The copy of a page that is still pending therefore holds only what the source had at
// that moment and cannot read the rest itself.
CZorBaseSlide::CZorBaseSlide(const CZorBaseSlide& other)
    : m_content(other.m_content),
      m_colorMap(other.m_colorMap ? std::make_unique<ColorMap>(*other.m_colorMap) : nullptr),
      m_headerFooter(other.m_headerFooter ? std::make_unique<HeaderFooterSettings>(*other.m_headerFooter)
                                          : nullptr),
      m_placeholderSync(other.m_placeholderSync), m_kept(other.m_kept),
      m_legacyShapeCounter(other.m_legacyShapeCounter)
{}

CZorBaseSlide::~CZorBaseSlide()
{
    // Must come before the members go: a hold that still lists this page would otherwise lay out a
    // destroyed page when it ends.
    TextLayoutHold::Forget(this);
    m_loader.reset();
    m_legacyLayout.Release();
    m_headerFooter.reset();
    m_colorMap.reset();
}

namespace {

// Turns the override theme into a record of cloned schemes, so the caller can change or keep the
// record without touching the page's theme. Null when the page has no override.
std::unique_ptr<ThemeOverride> MakeThemeOverrideRecord(const SharePtr<Theme>& theme)
{
    if (!theme.Get()) return nullptr;
    auto record = ThemeOverride::Create();
    record->SetColorScheme(ColorScheme::Clone(theme->GetColorScheme(false)));
    record->SetFormatScheme(FormatScheme::Clone(theme->GetFormatScheme(false)));
    record->SetFontScheme(FontScheme::Clone(theme->GetFontScheme(false)));
    return record;
}

// Replaces the override in the field. A null record removes it; a scheme missing from the record
// is not set on the new theme, which is created with the inherited theme as its parent. When no
// theme can be created the field keeps its former value.
void ApplyThemeOverrideTo(SharePtr<Theme>& field, const SharePtr<Theme>& inherited,
                          std::unique_ptr<ThemeOverride> record)
{
    if (!record) {
        field = SharePtr<Theme>();
        return;
    }
    std::unique_ptr<Theme> theme = Theme::CreateWithParent(inherited, false);
    if (!theme) return;
    if (record->GetColorScheme()) theme->SetColorScheme(ColorScheme::Clone(record->GetColorScheme()));
    if (record->GetFormatScheme()) theme->SetFormatScheme(FormatScheme::Clone(record->GetFormatScheme()));
    if (record->GetFontScheme()) theme->SetFontScheme(FontScheme::Clone(record->GetFontScheme()));
    field = SharePtr<Theme>::Adopt(std::move(theme));
}

} // namespace

ParentLinkRef NewParentLink(CZorBaseSlide* parent)
{
    auto link = std::make_unique<ParentLink>();
    link->page = parent;
    return ParentLinkRef::Adopt(std::move(link));
}

std::unique_ptr<ThemeOverride> CZorBaseSlide::GetThemeOverride()
{
    // The override can arrive with the part, so a pending page is read before the field is looked
    // at.
    EnsureLoaded();
    return MakeThemeOverrideRecord(m_themeOverride);
}

void CZorBaseSlide::ApplyThemeOverride(std::unique_ptr<ThemeOverride> record)
{
    // Held by value: the field is replaced during the call, and a reference into the page could
    // change or lose its theme halfway.
    const SharePtr<Theme> inherited = GetTheme();
    ApplyThemeOverrideTo(m_themeOverride, inherited, std::move(record));
}

void CZorBaseSlide::SetThemeOverride(const SharePtr<Theme>& theme)
{
    m_themeOverride = theme;
}

const SharePtr<Theme>& CZorBaseSlide::NoTheme()
{
    // Static because the function answers by reference; a local would be gone when the caller
    // reads it.
    static const SharePtr<Theme> none;
    return none;
}

// Answers a copy. Changing it has no effect on the page until it is handed back through a setter.
std::unique_ptr<SlideBackground> CZorBaseSlide::GetBackground()
{
    return m_content.CloneBackground();
}

std::unique_ptr<HeaderFooterSettings> CZorBaseSlide::GetHeaderFooter()
{
    return HeaderFooterSettings::Clone(m_headerFooter.get());
}

// The four getters answer 0 both for a page whose HasHeaderFooter is false and for one without
// settings of its own. They read only the page's own record and never create one.
int32_t CZorBaseSlide::GetRuzuDate()
{
    return HasHeaderFooter() && m_headerFooter ? m_headerFooter->date : 0;
}

int32_t CZorBaseSlide::GetRuzuFooter()
{
    return HasHeaderFooter() && m_headerFooter ? m_headerFooter->footer : 0;
}

int32_t CZorBaseSlide::GetRuzuHeader()
{
    return HasHeaderFooter() && m_headerFooter ? m_headerFooter->header : 0;
}

int32_t CZorBaseSlide::GetRuzuSlideNumber()
{
    return HasHeaderFooter() && m_headerFooter ? m_headerFooter->slideNumber : 0;
}

// The four setters create the page's own record on first use. The flag is stored even where
// HasHeaderFooter is false, but the matching getter goes on answering 0 there.
void CZorBaseSlide::SetRuzuDate(int32_t on)
{
    EnsureHeaderFooter();
    m_headerFooter->date = on;
}

void CZorBaseSlide::SetRuzuFooter(int32_t on)
{
    EnsureHeaderFooter();
    m_headerFooter->footer = on;
}

void CZorBaseSlide::SetRuzuHeader(int32_t on)
{
    EnsureHeaderFooter();
    m_headerFooter->header = on;
}

void CZorBaseSlide::SetRuzuSlideNumber(int32_t on)
{
    EnsureHeaderFooter();
    m_headerFooter->slideNumber = on;
}

void CZorBaseSlide::EnsureHeaderFooter()
{
    if (m_headerFooter) return;
    // Starts from what GetHeaderFooter answers, so that the first setter changes one flag and
    // leaves the other three as they were in effect. With no answer the record starts at its
    // defaults.
    std::unique_ptr<HeaderFooterSettings> effective = GetHeaderFooter();
    m_headerFooter = effective ? std::move(effective) : std::make_unique<HeaderFooterSettings>();
}

// Drops the background, the forms and the kept data. The name, colour map, header and footer
// settings and theme override stay.
void CZorBaseSlide::ClearContent()
{
    m_content.ClearBackground();
    m_content.GetForms().Clear();
    m_kept.reset();
}

// Index -1 means the page has no entry in the store. The first picture adds an entry and its index
// is remembered; later ones replace that entry, so setting three pictures in a row adds one entry,
// not three. Without a store the index falls back to -1, as it would point nowhere.
void CZorBaseSlide::SetThumbnail(const SharePtr<Render::Image>& picture)
{
    ThumbnailStore* store = GetThumbnailStore();
    if (!store) {
        m_thumbnailIndex = -1;
        return;
    }
    if (m_thumbnailIndex == -1) {
        m_thumbnailIndex = PageIndexMap::Add(*store, picture);
        return;
    }
    PageIndexMap::Set(*store, m_thumbnailIndex, picture);
}

// Walks up the parents as long as each page shows its master's shapes. Example: a master with 3
// plain forms, a layout with 1 placeholder and 1 picture, and a slide with 2 forms. The layout
// answers 3 + 2 = 5 forms; the slide drops the layout's placeholder and answers 4 + 2 = 6.
std::unique_ptr<Qel::Shape::Forms> CZorBaseSlide::GetDrawForms()
{
    std::unique_ptr<Qel::Shape::Forms> inherited;
    CZorBaseSlide* parent = ShowsMasterShapes() ? GetParent() : nullptr;
    if (parent) inherited = parent->GetDrawForms();
    if (!inherited) inherited = std::make_unique<Qel::Shape::Forms>(false);
    return m_content.MergeDrawForms(*inherited);
}

std::vector<CZorPlaceholder*> CZorBaseSlide::OwnPlaceholders()
{
    std::vector<CZorPlaceholder*> result;
    for (const Qel::Shape::Forms::FormPtr& form : m_content.GetForms())
        if (CZorPlaceholder* placeholder = AsPlaceholder(form.Get())) result.push_back(placeholder);
    return result;
}

// Matches by type alone, and the looser matches work one way: a title answers a request for a
// centred title, but a centred title does not answer one for a title. The first match in form
// order wins, so a body placeholder standing earlier is returned before an exact match for a
// body-like type further on. Null when nothing matches.
CZorPlaceholder* CZorBaseSlide::FindPlaceholder(const CZorPlaceholder& key)
{
    EnsureLoaded();
    const int32_t wanted = key.GetType();
    for (CZorPlaceholder* placeholder : OwnPlaceholders()) {
        const int32_t type = placeholder->GetType();
        if (type == wanted || (type == kPhTitle && wanted == kPhCenteredTitle) ||
            (type == kPhBody && IsBodyLikeType(wanted)))
            return placeholder;
    }
    return nullptr;
}

int CZorBaseSlide::HasPlaceholder(const CZorPlaceholder& key, const CZorPlaceholder*)
{
    return FindPlaceholder(key) ? 1 : 0;
}

// The base has no picture of its own to render and answers an empty pointer, so callers have to
// check the result.
SharePtr<Render::Image> CZorBaseSlide::RenderSlideImage(float, float, int)
{
    return SharePtr<Render::Image>();
}

int CZorBaseSlide::GetPromptOf(int placeholderType, CQelStringW& out)
{
    return GetPlaceholderPrompt(GetPageType(), placeholderType, out);
}

void CZorBaseSlide::PlaceholderChanged(uint32_t flags, CZorPlaceholder* placeholder)
{
    NotifyPlaceholderChanged(*this, flags, placeholder);
}

namespace {

// Cell texts are made outside any page: the texts of every table of the form
// (a group's members at any depth included) join the master's face table
// (its theme's faces) before their styles are bound to it.
void JoinTableTextsToMaster(Form& form, const GUID& master)
{
    if (Qel::Shape::Table::Table* table = Qel::Shape::Table::TableFromForm(&form)) {
        SetTableTextStyleContext(*table, nullptr, master);
        return;
    }
    for (int i = 0; i < form.GetChildCount(); ++i) {
        SharePtr<Form> child;
        form.GetChild(child, i);
        if (child.Get()) JoinTableTextsToMaster(*child, master);
    }
}

} // namespace

// Binds the texts of all top-level forms, so it has to run again once a load has put new forms in.
// The line-breaking holder is set in a second pass, after every form has its styles; without a
// holder that pass is skipped.
void CZorBaseSlide::AttachTextSites(IZorTextStyles* defaultStyle, IZorTextStyles* otherStyle)
{
    const SharePtr<KinsokuHolder> kinsoku = GetKinsoku();
    const GUID master = GetMasterId();
    for (const Qel::Shape::Forms::FormPtr& form : m_content.GetForms()) {
        if (!form.Get()) continue;
        if (master != GUID{}) JoinTableTextsToMaster(*form, master);
        // A placeholder's text takes its styles from the placeholder chain;
        // only a table it frames is bound here, as tables bind their cells.
        CZorPlaceholder* placeholder = AsPlaceholder(form.Get());
        if (!placeholder) {
            AttachTextSite(*form, defaultStyle, otherStyle);
        } else {
            const SharePtr<Form> wrapped = placeholder->GetWrappedForm();
            if (wrapped.Get() && Qel::Shape::Table::TableFromGraphicFrame(wrapped.Get()))
                AttachTextSite(*wrapped, defaultStyle, otherStyle);
        }
    }
    if (kinsoku.IsEmpty()) return;
    for (const Qel::Shape::Forms::FormPtr& form : m_content.GetForms())
        if (IZorShape* shape = AsZorShape(form.Get())) shape->SetTextOwner(kinsoku);
}

namespace {

// Lays out the form's own text and then goes down through its children, so texts inside groups at
// any depth are reached.
void RelayoutText(Form& form, int reason)
{
    if (IZorShape* shape = AsZorShape(&form)) {
        SharePtr<Contents> contents;
        shape->GetContents(contents);
        if (contents.Get()) contents->Relayout(reason);
    }
    for (int i = 0; i < form.GetChildCount(); ++i) {
        SharePtr<Form> child;
        form.GetChild(child, i);
        if (child.Get()) RelayoutText(*child, reason);
    }
}

void RelayoutForms(const Qel::Shape::Forms& forms, int reason)
{
    for (const Qel::Shape::Forms::FormPtr& form : forms)
        if (form.Get()) RelayoutText(*form, reason);
}

} // namespace

// The outermost hold of the thread, and the list its end is laying out (a
// page destroyed meanwhile clears its entry in either).
thread_local TextLayoutHold* TextLayoutHold::t_outermost = nullptr;
thread_local TextLayoutHold::HeldPages* TextLayoutHold::t_flushing = nullptr;

// Only the first hold on a thread registers itself. Holds nested inside it collect nothing and do
// nothing at their end, so the relayouts wait for the outermost one.
TextLayoutHold::TextLayoutHold()
{
    if (!t_outermost) t_outermost = this;
}

TextLayoutHold::~TextLayoutHold()
{
    if (t_outermost != this) return;
    // Relayouts asked while the held ones run are done at once.
    t_outermost = nullptr;
    // A relayout can open a hold of its own, whose end runs inside this loop. The former list is
    // remembered and put back so that this loop's list is current again afterwards.
    HeldPages* const outer = t_flushing;
    t_flushing = &m_pages;
    for (size_t i = 0; i < m_pages.size(); ++i) {
        try {
            // The reasons are copied, and the page pointer is read again for each one: a relayout
            // may destroy the page, and Forget then clears the entry. A pointer taken once before
            // the inner loop would dangle.
            const std::vector<int> reasons = m_pages[i].second;
            for (int reason : reasons)
                if (CZorBaseSlide* page = m_pages[i].first)
                    RelayoutForms(page->GetContent().GetForms(), reason);
        } catch (const std::bad_alloc&) {
            // The page keeps its former layout; the others still get theirs.
            QelSetError(QEL_ERROR_OUTOFMEMORY);
        }
    }
    t_flushing = outer;
}

// Entries are set to null instead of being erased, because the end of a hold may be walking the
// same list by index.
void TextLayoutHold::Forget(const CZorBaseSlide* page)
{
    for (HeldPages* pages : {t_outermost ? &t_outermost->m_pages : nullptr, t_flushing})
        if (pages)
            for (auto& entry : *pages)
                if (entry.first == page) entry.first = nullptr;
}

// Lays the page out at once even under an open hold. Reasons already held for the page are not
// removed and still run when the hold ends.
void TextLayoutHold::RelayoutNow(CZorBaseSlide& page, int reason)
{
    // The hold is set aside for the call and back however the call ends.
    struct SetAside
    {
        // Initialised before the constructor's body runs, so the hold is saved before the pointer
        // is cleared. The other way round, null would be restored and the open hold lost.
        TextLayoutHold* const outermost = t_outermost;
        SetAside() { t_outermost = nullptr; }
        ~SetAside() { t_outermost = outermost; }
        SetAside(const SetAside&) = delete;
        SetAside& operator=(const SetAside&) = delete;
    } aside;
    page.InvalidateTextLayout(reason);
}

// Answers false when no hold is open, and the caller then has to lay out itself. Each page has one
// entry and each reason appears once in it: requests A/1, A/2, A/1, B/1 end as A with 1 and 2 and
// B with 1, three layout runs instead of four. Pages and reasons keep the order of their first
// request.
bool TextLayoutHold::Hold(CZorBaseSlide* page, int reason)
{
    if (!t_outermost) return false;
    for (auto& [held, reasons] : t_outermost->m_pages)
        if (held == page) {
            if (std::find(reasons.begin(), reasons.end(), reason) == reasons.end()) reasons.push_back(reason);
            return true;
        }
    t_outermost->m_pages.emplace_back(page, std::vector<int>{reason});
    return true;
}

void CZorBaseSlide::InvalidateTextLayout(int reason)
{
    if (!TextLayoutHold::Hold(this, reason)) RelayoutForms(m_content.GetForms(), reason);
}

namespace {

void ReleaseLayoutOf(const Qel::Shape::ContentsSite& site)
{
    SharePtr<Contents> contents;
    site.GetContents(contents);
    // Contents of another kind, or none at all, fail the cast and are left alone.
    if (auto* text = dynamic_cast<CZorTextObject*>(contents.Get())) text->ReleaseLayout();
}

void ReleaseFormDrawingCaches(Form& form)
{
    if (IZorShape* shape = AsZorShape(&form)) {
        if (DocTextBody* body = shape->GetTextBody(false))
            if (IZorTextBodyProperties* properties = body->GetBodyProperties()) properties->ReleaseCache();
        ReleaseLayoutOf(*shape);
    }
    if (Qel::Shape::Shape* shape = AsLibraryShape(&form)) shape->ReleaseDrawingCaches();
    // A table's cells keep their texts' layout: the table lays them out in
    // their cells only when the table itself changes, and a cell's text laid
    // out again on its own would lose its cell's frame.
    for (int i = 0; i < form.GetChildCount(); ++i) {
        SharePtr<Form> child;
        form.GetChild(child, i);
        if (child.Get()) ReleaseFormDrawingCaches(*child);
    }
}

} // namespace

// Forms and texts stay; only what was derived for drawing goes. The page is not loaded for this,
// so a pending page costs nothing here.
void CZorBaseSlide::ReleaseDrawingCaches()
{
    for (const Qel::Shape::Forms::FormPtr& form : m_content.GetForms())
        if (form.Get()) ReleaseFormDrawingCaches(*form);
}

void CZorBaseSlide::ResetPlaceholderFontScale()
{
    EnsureLoaded();
    for (CZorPlaceholder* placeholder : OwnPlaceholders()) {
        SharePtr<Contents> contents;
        placeholder->GetContents(contents);
        if (ZorTextServices* text = TextServicesFor(contents.Get())) text->ResetFontScale(*contents);
    }
}

void CZorBaseSlide::RelinkPlaceholders()
{
    EnsureLoaded();
    for (CZorPlaceholder* placeholder : OwnPlaceholders())
        AttachPlaceholderToSlide(placeholder, *this);
}

// The base passes no change on and leaves the flags untouched; likewise it reports no dependent
// placeholders below.
void CZorBaseSlide::PropagatePlaceholderChange(uint32_t&, CZorPlaceholder*) {}

std::vector<CZorPlaceholder*> CZorBaseSlide::FindDependentPlaceholders(const CZorPlaceholder&)
{
    return {};
}

void CZorBaseSlide::SetPendingLoader(int32_t pending, std::unique_ptr<CZorSerializeHandler> loader)
{
    // Tested before the move, which leaves the argument null. Without a loader the page is never
    // pending, whatever the caller passed. Setting a loader also wipes the traces of an earlier
    // failure or release.
    m_pending = loader ? pending : 0;
    m_loader = std::move(loader);
    m_loadFailed = false;
    m_released = false;
}

void CZorBaseSlide::DropPartLoader()
{
    // After a failed read the loader is the only holder of the part as it was, so it stays. Once
    // it is dropped, ReleaseToPending refuses the page, since nothing could read it again.
    if (!m_loadFailed) m_loader.reset();
}

void CZorBaseSlide::FinishLoading(CZorBaseSlide& slide)
{
    if (slide.IsPending()) slide.EnsureLoaded();
    slide.DropPartLoader();
}

namespace {

using PictureList = std::vector<SharePtr<Render::ImageSource>>;

// Keeps a reference to the source of an image brush; other brushes and null are ignored. Sources
// are told apart by pointer, so one picture filling three shapes is kept once, while two sources
// with equal pixels are both kept.
void KeepPicture(const Brush* brush, PictureList& kept)
{
    const auto* image = dynamic_cast<const ImageBrush*>(brush);
    SharePtr<Render::ImageSource> source = image ? image->GetImageSource() : SharePtr<Render::ImageSource>();
    if (!source.Get()) return;
    const auto same = [&](const SharePtr<Render::ImageSource>& k) { return k.Get() == source.Get(); };
    if (std::none_of(kept.begin(), kept.end(), same)) kept.push_back(source);
}

// The pictures the form and the forms inside it paint with: pictures and
// picture fills.
void KeepPicturesOf(Form& form, PictureList& kept)
{
    if (const Qel::Shape::Picture* picture = PictureHolder(form).Get())
        KeepPicture(picture->GetImageBrush(), kept);
    if (Qel::Shape::Shape* shape = AsLibraryShape(&form)) {
        Qel::Memory::UniquePtr<Brush> fill;
        // The effective fill is asked for, not just the one set on the shape, so an inherited
        // picture fill is kept as well.
        shape->GetEffectiveFill(fill, nullptr);
        KeepPicture(fill.Get(), kept);
    }
    for (int i = 0; i < form.GetChildCount(); ++i) {
        SharePtr<Form> child;
        form.GetChild(child, i);
        if (child.Get()) KeepPicturesOf(*child, kept);
    }
}

} // namespace

// Refuses a page that is already pending, whose read failed, or whose loader is gone or cannot
// repeat the read, because the dropped content could not be brought back.
bool CZorBaseSlide::ReleaseToPending()
{
    if (m_pending || m_loadFailed || !m_loader || !m_loader->CanLoadAgain() || !CanReleaseToPending())
        return false;
    // The pictures have to be collected before DropPartContent: the forms and the background may
    // hold the last references to them.
    for (const Qel::Shape::Forms::FormPtr& form : m_content.GetForms())
        if (form.Get()) KeepPicturesOf(*form, m_keptPictures);
    if (const SlideBackground* background = m_content.GetBackground(); background && background->fill.Get())
        KeepPicture(background->fill->brush.Get(), m_keptPictures);
    DropPartContent();
    m_pending = 1;
    // LoadPendingPart does not clear this flag, so it still tells after the next read that the
    // content was once released.
    m_released = true;
    return true;
}

int CZorBaseSlide::LoadPendingPart()
{
    if (!m_pending || !m_loader) return kPageLoadNothing;
    // Cleared before the read: a nested call made while the loader works answers kPageLoadNothing
    // and does not start the loader a second time.
    m_pending = 0;
    if (!m_loader->LoadNow()) {
        // Whatever the loader put in is incomplete: the page shows nothing of
        // the part, and the loader stays so that the part is kept as it was.
        m_loadFailed = true;
        m_content.ClearBackground();
        m_content.GetForms().Clear();
        return kPageLoadFailed;
    }
    // Both steps need the forms the loader has just added. The placeholders come first, so that
    // the texts are bound to the forms as the update leaves them.
    if (m_placeholderSync) UpdatePlaceholders(*this, 0x23);
    AttachTextSites(GetTextStyle(kTextStyleDefault), GetTextStyle(kTextStyleOther));
    return kPageLoadRead;
}

void CZorBaseSlide::SetColorMap(const ColorMap& map)
{
    m_colorMap = std::make_unique<ColorMap>(map);
}

// Compares content, colour map and header and footer settings; the theme override, the thumbnail
// and the load state do not count. Neither page is loaded here, so a pending one is compared by
// what it holds at the moment.
bool CZorBaseSlide::Equals(CZorBaseSlide& a, CZorBaseSlide& b)
{
    if (!a.m_content.Equals(b.m_content)) return false;
    const ColorMap* ma = a.m_colorMap.get();
    const ColorMap* mb = b.m_colorMap.get();
    if (ma != mb && (!ma || !mb || *ma != *mb)) return false;
    const HeaderFooterSettings* ha = a.m_headerFooter.get();
    const HeaderFooterSettings* hb = b.m_headerFooter.get();
    return ha == hb || (ha && hb && *ha == *hb);
}

// A source without a colour map clears the target's, so that the target does not go on using a map
// that belonged to its old content. The shapes are notified last, when everything they may read is
// in place.
void CZorBaseSlide::CopySlideContent(CZorBaseSlide& target, const CZorBaseSlide& source)
{
    target.m_content.SetBackground(source.m_content.CloneBackground());
    target.m_content.GetForms() = source.m_content.GetForms();
    target.m_content.SetName(source.m_content.GetName());
    if (source.m_colorMap)
        target.SetColorMap(*source.m_colorMap);
    else
        target.ClearColorMap();
    NotifyShapesOfMaster(target);
}

// White is the answer in three cases: no background, a background that resolves to no brush, and a
// brush that has no representative colour.
Color GetSlideBackgroundColor(CZorBaseSlide& slide, const Theme* theme)
{
    std::unique_ptr<SlideBackground> background = slide.GetBackground();
    if (background) {
        const Qel::Memory::UniquePtr<Brush> brush = background->ResolveBrush(theme);
        if (brush.Get()) {
            const OptionalColor color = brush->GetRepresentativeColor();
            if (color.set) return color.color;
        }
    }
    return Color::FromRgb(255, 255, 255);
}

// ---- CZorActiveSlide ----

CZorActiveSlide::CZorActiveSlide(std::unique_ptr<SlideBackground> background,
                                 std::unique_ptr<ColorMap> colorMap)
    : CZorBaseSlide(std::move(background), std::move(colorMap))
{}

// Each part is cloned, so editing the animation or transition of the copy leaves the source alone.
// Absent parts stay absent.
CZorActiveSlide::CZorActiveSlide(const CZorActiveSlide& other)
    : CZorBaseSlide(other), m_timeline(other.m_timeline ? other.m_timeline->Clone() : nullptr),
      m_keptTiming(other.m_keptTiming ? other.m_keptTiming->Clone() : nullptr),
      m_extensions(other.m_extensions ? other.m_extensions->Clone() : nullptr),
      m_transition(other.m_transition ? other.m_transition->Clone() : nullptr)
{}

CZorActiveSlide::~CZorActiveSlide()
{
    m_transition.reset();
    m_extensions.reset();
    m_keptTiming.reset();
    m_timeline.reset();
}

void CZorActiveSlide::SetTimeline(std::unique_ptr<IZorSlideTimeline> timeline)
{
    m_timeline = std::move(timeline);
    // A real timeline takes the place of the timing that was merely kept, so the two are not held
    // side by side after this call. Setting null removes the timeline but leaves the kept timing.
    if (m_timeline) m_keptTiming.reset();
}

void CZorActiveSlide::SetExtensionList(std::unique_ptr<CZOR_UserExtensionLst> list)
{
    m_extensions = std::move(list);
}

void CZorActiveSlide::ClearContent()
{
    CZorBaseSlide::ClearContent();
    m_timeline.reset();
    m_keptTiming.reset();
    m_extensions.reset();
    m_transition.reset();
}

void CZorActiveSlide::SetBackground(std::unique_ptr<SlideBackground> background)
{
    GetContent().SetBackground(std::move(background));
    // The shapes' texts hold the colour they were last given, so they must be told after the
    // background changes, not before.
    UpdateForms();
}

void CZorActiveSlide::ResetBackground()
{
    // With no fill there is nothing to reset, and the shapes already have the right colour.
    if (!GetContent().HasFill()) return;
    GetContent().ClearBackground();
    UpdateForms();
}

void CZorActiveSlide::UpdateForms()
{
    // A page being read sets its background before it has shapes: no colour
    // to work out then.
    if (GetContent().GetForms().GetCount() == 0) return;
    // Worked out once, since it is the same for every shape on the page.
    const Color color = GetSlideBackgroundColor(*this, GetTheme().Get());
    for (const Qel::Shape::Forms::FormPtr& form : GetContent().GetForms())
        if (IZorShape* shape = AsZorShape(form.Get())) shape->SetTextBackgroundColor(color);
}

// The timeline, kept timing and transition are cloned, so the two slides never share one and can
// be edited or destroyed independently.
void CZorActiveSlide::CopyAnimationFrom(CZorActiveSlide& target, const CZorActiveSlide& source)
{
    CopySlideContent(target, source);
    if (source.m_timeline) target.m_timeline = source.m_timeline->Clone();
    if (source.m_keptTiming) target.m_keptTiming = source.m_keptTiming->Clone();
    if (source.m_transition) target.m_transition = source.m_transition->Clone();
}
