/*
 * Wraps a list style and answers questions about its levels. The paragraph, font and brush getters
 * first prepare the level with the bound master's key, then read its parameter set and return a
 * clone, or null when there is none. Binding to a different master clears the levels, so that
 * later getters prepare them with the new key.
 */
#include "document/model/textliststyles.h"

#include "shape/style/imagebrush.h"
#include "text/model/docliststyle.h"
#include "text/model/doctextprops.h"
#include "text/model/textbrush.h"

namespace {

IQelParameterSet* CopyOf(const CQelParameterSet& set)
{
    // An empty handle has nothing to clone, so a getter can return null even when the style
    // reports success.
    return set.Get() ? set->Clone() : nullptr;
}

} // namespace

CZorTextListStyles::CZorTextListStyles(std::unique_ptr<CZorDocTextListStyle> style)
    : m_style(style ? std::move(style) : std::make_unique<CZorDocTextListStyle>())
{}

CZorTextListStyles::CZorTextListStyles(const CZorTextListStyles& other)
    : IZorTextStyles(other), m_style(other.m_style->Clone()), m_key(other.m_key)
{}

CZorTextListStyles::~CZorTextListStyles() = default;

std::unique_ptr<IZorTextStyles> CZorTextListStyles::Clone() const
{
    return std::make_unique<CZorTextListStyles>(*this);
}

void CZorTextListStyles::BindToMaster(const GUID& masterId)
{
    const FaceTableKey key = MasterFaceKey(masterId);
    // Binding to the same master again must keep the levels; without this return each call would
    // clear them.
    if (key == m_key) return;
    m_key = key;
    m_style->ClearLevels();
}

IQelParameterSet* CZorTextListStyles::GetLevelParagraph(int level, int32_t& value)
{
    value = 0;
    m_style->PrepareLevel(level, &m_key);
    CQelParameterSet set;
    return m_style->GetLevelParaDataSet(level, set) ? CopyOf(set) : nullptr;
}

IQelParameterSet* CZorTextListStyles::GetLevelFont(int level)
{
    m_style->PrepareLevel(level, &m_key);
    CQelParameterSet set;
    return m_style->GetLevelFontSet(level, set) ? CopyOf(set) : nullptr;
}

IQelParameterSet* CZorTextListStyles::GetLevelBrush(int level)
{
    m_style->PrepareLevel(level, &m_key);
    CQelParameterSet set;
    return m_style->GetLevelBrushSet(level, set) ? CopyOf(set) : nullptr;
}

// Returns -1 when the level has no bullet, 0 for a bullet of another kind and 1 for a picture
// bullet. With 1 the brush in out is replaced only if the bullet has its picture, by a copy of it.
// The level is read as it stands, without the PrepareLevel step of the getters above.
int CZorTextListStyles::GetLevelBulletPicture(int level, CZorTextBrush& out)
{
    const DocTextParagraphProperties* record = m_style->GetLevelProperties(level);
    const TextBullet* bullet = record ? record->GetBullet().Get() : nullptr;
    if (!bullet) return -1;
    if (bullet->kind != TextBullet::kPicture) return 0;
    if (const Qel::Shape::ImageBrush* picture = bullet->picture.Get())
        out = CZorTextBrush(Qel::Memory::UniquePtr<Qel::Shape::Brush>::Adopt(
            std::unique_ptr<Qel::Shape::Brush>(std::make_unique<Qel::Shape::ImageBrush>(*picture))));
    return 1;
}

bool CZorTextListStyles::IsEmpty() const
{
    return m_style->IsEmpty();
}

void CZorTextListStyles::ClearLevels()
{
    m_style->ClearLevels();
}

bool CZorTextListStyles::Equals(const IZorTextStyles& other) const
{
    // Another implementation of the interface compares as different. The master key is not
    // compared, so styles bound to different masters are equal when their levels are.
    const auto* o = dynamic_cast<const CZorTextListStyles*>(&other);
    return o && (o == this || m_style->LevelsEqual(*o->m_style));
}
