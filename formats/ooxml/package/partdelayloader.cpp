#include "formats/ooxml/package/partdelayloader.h"

#include "document/pages/document.h"
#include "formats/ooxml/base/filterbase.h"
#include "formats/ooxml/package/slideparts.h"
#include "ooxml/ooxmlpackage.h"

CPartDelayLoader::CPartDelayLoader(COOXMLFilterBase* filter, CPartBase* part) : m_filter(filter), m_part(part)
{
    if (m_filter) m_filter->AddRef();
}

CPartDelayLoader::CPartDelayLoader(COOXMLFilterBase* filter, int passThrough)
    : m_filter(filter), m_passThrough(passThrough)
{
    if (m_filter) m_filter->AddRef();
}

CPartDelayLoader::~CPartDelayLoader()
{
    ReleaseFilter();
}

void CPartDelayLoader::ReleaseFilter()
{
    COOXMLFilterBase* filter = m_filter;
    m_filter = nullptr;
    m_part = nullptr;
    if (filter) filter->Release();
}

OOXML::COOXMLPart* CPartDelayLoader::GetPendingPart() const
{
    return m_filter && m_part ? m_part->pendingPart : nullptr;
}

bool CPartDelayLoader::LoadNow()
{
    if (!m_filter || !m_part) return true;
    OOXML::COOXMLPart* pending = m_part->pendingPart;
    OOXMLElement* root = pending ? pending->GetRootElement() : nullptr;
    const int kind = m_part->GetKind();
    if (kind != PartKindSlideLayout && kind != PartKindSlide && kind != PartKindNotesSlide) {
        ReleaseFilter();
        return true;
    }
    // A part that holds no readable XML failed as a whole.
    if (!root) m_part->RaiseLoadStatus(PartLoadPartFailed);
    // Whether the part still holds the bytes it was read with from the
    // package: what the read changes in the tree can then be forgotten.
    const bool asRead = pending && !pending->IsModified();
    switch (kind) {
    case PartKindSlideLayout:
        static_cast<CSlideLayoutPart*>(m_part)->LoadContent(root);
        break;
    case PartKindSlide:
        static_cast<CSlidePart*>(m_part)->LoadContent(root);
        break;
    default:
        static_cast<CNotesSlidePart*>(m_part)->LoadContent(root);
        break;
    }
    m_filter->MergePartStatus(*m_part);
    const bool failed = m_part->GetLoadStatus() == PartLoadPartFailed && kind != PartKindSlideLayout;
    // A failed page keeps its part (and the package) so that a save copies
    // the original instead of the empty page.
    if (failed) return false;
    // A slide or notes slide of a document opened only to be printed may be
    // read again after it was printed: its part forgets its tree, with what
    // the read took out of it (the page holds that), and keeps the bytes of
    // the file, from which the next read makes the same page.
    const CZorDocument* document = m_part->GetDocument();
    m_again = kind != PartKindSlideLayout && document && document->IsPrintOnly() && asRead;
    ReleaseTree(pending, m_again);
    if (!m_again) ReleaseFilter();
    return true;
}

void CPartDelayLoader::ReleaseTree(OOXML::COOXMLPart* pending, bool discard)
{
    // The page holds everything it read (what it does not model, as copies),
    // so the part's element tree is not kept for the document's lifetime: a
    // tree the read left as it was goes, one it changed (extension content
    // taken into the page) becomes its bytes. The package parses them again
    // if the part is asked for.
    switch (m_part->GetKind()) {
    case PartKindSlideLayout:
        static_cast<CSlideLayoutPart*>(m_part)->root = nullptr;
        break;
    case PartKindSlide:
        static_cast<CSlidePart*>(m_part)->root = nullptr;
        break;
    default:
        static_cast<CNotesSlidePart*>(m_part)->root = nullptr;
        break;
    }
    if (!pending) return;
    if (discard)
        pending->DiscardTree();
    else if (pending->IsParsed())
        pending->Serialize();
}

bool DocumentAllowsPassThrough(const CZorDocument* document)
{
    const auto* loader =
        document ? dynamic_cast<const CPartDelayLoader*>(document->GetPartLoader()) : nullptr;
    return loader && loader->GetPassThrough() == 1;
}
