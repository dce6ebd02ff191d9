#include "formats/ooxml/base/partbase.h"

#include "document/pages/slidepage.h"
#include "formats/ooxml/base/animationinfo.h"
#include "formats/ooxml/base/filterbase.h"
#include "ooxml/ooxmlpackage.h"
#include "ooxml/sdobject.h"
#include "shape/style/color.h"

CPartBase::CPartBase(int kind, OOXML::COOXMLPart* packagePart) : m_kind(kind), m_packagePart(nullptr)
{
    SetPackagePart(packagePart);
}

CPartBase::~CPartBase() = default;

void CPartBase::SetPackagePart(OOXML::COOXMLPart* part)
{
    m_packagePart = part;
    if (part) m_name = part->GetName();
}

void CPartBase::TakeNameFrom(const OOXML::CSDObject* root)
{
    if (root && root->GetPart()) SetPackagePart(root->GetPart());
}

OOXML::CSDObject* CPartBase::GetRootElement() const
{
    return m_packagePart ? m_packagePart->GetRootElement() : nullptr;
}

void CPartBase::RaiseLoadStatus(int level)
{
    if (m_loadStatus <= level) m_loadStatus = level;
}

CAnimationInfo* CPartBase::GetAnimationInfo()
{
    if (!m_animation) m_animation = std::make_unique<CAnimationInfo>();
    return m_animation.get();
}

CAnimationInfo_Export* CPartBase::GetAnimationExportInfo()
{
    if (!m_animationExport) m_animationExport = std::make_unique<CAnimationInfo_Export>();
    return m_animationExport.get();
}

CZorBaseSlide* PageOfPart(CPartBase* part)
{
    if (!part) return nullptr;
    if (auto* slideLike = dynamic_cast<CCommonSlidePartBase*>(part))
        if (CZorBaseSlide* page = slideLike->GetPage()) return page;
    return part->drawingPage;
}

CCommonSlidePartBase::~CCommonSlidePartBase() = default;

const Qel::Shape::Color& CCommonSlidePartBase::TextBackgroundOf(CZorBaseSlide& page)
{
    const Qel::Shape::Theme* theme = page.GetTheme().Get();
    if (!m_textBackground || m_textBackgroundPage != &page || m_textBackgroundTheme != theme) {
        m_textBackground = std::make_unique<Qel::Shape::Color>(GetSlideBackgroundColor(page, theme));
        m_textBackgroundPage = &page;
        m_textBackgroundTheme = theme;
    }
    return *m_textBackground;
}

void CCommonSlidePartBase::ForgetTextBackground()
{
    m_textBackground.reset();
    m_textBackgroundPage = nullptr;
    m_textBackgroundTheme = nullptr;
}

CZorSlidePage* CCommonSlidePartBase::FindSlideByPartName(const CQelStringW& partName) const
{
    Qel::Memory::SharePtr<CZorSlidePage> page;
    if (!slidePages || !slidePages->Find(partName, page)) return nullptr;
    return page.Get();
}
