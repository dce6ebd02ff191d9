#include "formats/ooxml/base/filterbase.h"

#include "document/pages/document.h"
#include "document/pages/slidepage.h"
#include "formats/engine/zorengine.h"
#include "formats/ooxml/base/partbase.h"
#include "foundation/ui/messagebox.h"
#include "ooxml/ooxmldoc.h"
#include "platform/base/convert.h"
#include "platform/ui/ui.h"
#include "platform/win/resource.h"

#include <unistd.h>

namespace {

// How the damage message names a part: a slide by its number in the deck,
// any other part by its name in the package.
CQelStringW DamagedPartName(CPartBase& part)
{
    CZorDocument* document = part.GetDocument();
    auto* slidePart = part.GetKind() == PartKindSlide ? dynamic_cast<CCommonSlidePartBase*>(&part) : nullptr;
    CZorBaseSlide* page = slidePart ? slidePart->GetPage() : nullptr;
    if (document && page) {
        for (UINT i = 0; i < document->GetSlideCount(); ++i) {
            if (static_cast<CZorBaseSlide*>(document->GetSlideAt(i).Get()) != page) continue;
            CQelStringW format, text;
            format.LoadShortString(QelProgramStringModule(), 284);
            text.Format(format.GetString(), int(i + 1));
            return text;
        }
    }
    return part.GetName();
}

} // namespace

COOXMLFilterBase::COOXMLFilterBase(ProgressSink* progress) : m_progress(progress) {}

COOXMLFilterBase::~COOXMLFilterBase()
{
    m_package.reset();
    if (!m_temporaryFile.IsEmpty()) ::unlink(QelUtf16ToUtf8(m_temporaryFile.GetString()).c_str());
}

void COOXMLFilterBase::AdoptPackageDocument(std::unique_ptr<OOXML::CRURIRUvizeviv> document)
{
    m_package = std::move(document);
}

void COOXMLFilterBase::NoteSlidePart(const CZorSlidePage* page, OOXML::COOXMLPart* part)
{
    if (page && part) m_slideParts[page] = part;
}

void COOXMLFilterBase::RaiseHighestStatus(int status)
{
    if (status > m_highestStatus) m_highestStatus = status;
}

CQelStringW COOXMLFilterBase::ShownPath() const
{
    if (!m_shownPath.IsEmpty()) return m_shownPath;
    return m_package ? m_package->GetFilePath() : CQelStringW();
}

bool COOXMLFilterBase::ReportPartStatus()
{
    if (m_reported) return true;
    if (m_finished && m_highestStatus == PartLoadChildFailed) m_highestStatus = PartLoadPartFailed;
    HMODULE module = QelProgramStringModule();
    switch (m_highestStatus) {
    case PartLoadClean:
        return true;
    case PartLoadChildFailed: {
        m_reported = 1;
        CQelStringW format, text;
        format.LoadShortString(module, 281);
        const CQelStringW path = ShownPath();
        text.Format(format.GetString(), path.GetString());
        if (RuzuMessageBox(MB_YESNO | MB_ICONEXCLAMATION, text.GetString(), nullptr) == IDYES) return true;
        m_stop = 1;
        return false;
    }
    case PartLoadPartFailed: {
        m_reported = 1;
        // The message names the file and the first part left out.
        CQelStringW format, text;
        const CQelStringW path = ShownPath();
        format.LoadShortString(module, m_damagedPart.IsEmpty() ? 282 : 283);
        text.Format(format.GetString(), path.GetString(), m_damagedPart.GetString());
        RuzuMessageBox(MB_OK | MB_ICONEXCLAMATION, text.GetString(), nullptr);
        return true;
    }
    case PartLoadStop:
        m_stop = 1;
        return false;
    default:
        return false;
    }
}

void COOXMLFilterBase::MergePartStatus(CPartBase& part)
{
    // A slide whose timing could not be read keeps the rest: for the package
    // that is an element lost, not a reason to stop.
    const int status =
        part.GetLoadStatus() == PartLoadTimingFailed ? PartLoadChildFailed : part.GetLoadStatus();
    if (status != PartLoadClean && m_damagedPart.IsEmpty()) m_damagedPart = DamagedPartName(part);
    RaiseHighestStatus(status);
    ReportPartStatus();
    if (part.GetLoadStatus() == PartLoadPartFailed &&
        (part.GetKind() == PartKindSlide || part.GetKind() == PartKindNotesSlide))
        part.ResetPage();
}

void COOXMLFilterBase::ReportProgress(const WCHAR* text, int position)
{
    if (m_progress) m_progress->SetProgress(position, 100, text);
}
