// CPartDelayLoader: the promise that completes one page whose part was left
// in the package when it was opened (a slide layout, a slide or a notes
// slide): on first access it reads the part, exactly once, and reports the
// part's status through the package filter. One further loader without a
// part is kept by the document itself: it keeps the package reachable for
// the document's lifetime and tells a save whether untouched pages may be
// copied from the source package (pass-through 1 for a package read from a
// file, 0 for one built in memory).
//
// Every loader holds one reference to the package filter (the importer, or
// the exporter after a save), which owns the package; the last reference
// destroys both. A part loader gives its reference back once its part is
// read; a part that failed keeps it, so that a save can still copy the
// original part instead of the empty page. The loader of a slide or notes
// slide of a print-only document keeps it too, and its part the bytes of the
// file: the page can then be let go and read again.
#pragma once

#include "document/pages/baseslide.h"

class COOXMLFilterBase;
class CPartBase;
class CZorDocument;

namespace OOXML {
class COOXMLPart;
}

class CPartDelayLoader final : public CZorSerializeHandler
{
public:
    // The loader of one part.
    CPartDelayLoader(COOXMLFilterBase* filter, CPartBase* part);
    // The document-level loader.
    CPartDelayLoader(COOXMLFilterBase* filter, int passThrough);
    ~CPartDelayLoader() override;
    CPartDelayLoader(const CPartDelayLoader&) = delete;
    CPartDelayLoader& operator=(const CPartDelayLoader&) = delete;

    // Reads the pending part now (the page has cleared its pending flag);
    // false when a slide or notes slide failed (its page is emptied).
    bool LoadNow() override;
    bool CanLoadAgain() const override { return m_again && m_filter && m_part; }

    COOXMLFilterBase* GetFilter() const { return m_filter; }
    CPartBase* GetPartObject() const { return m_part; }
    // The package part still to be read (null once read or for the
    // document-level loader).
    OOXML::COOXMLPart* GetPendingPart() const;
    int GetPassThrough() const { return m_passThrough; }

private:
    void ReleaseFilter();
    // Lets go of the element tree of a part that was read; with discard,
    // of what the read changed in it too (the part keeps the file's bytes).
    void ReleaseTree(OOXML::COOXMLPart* pending, bool discard = false);

    COOXMLFilterBase* m_filter;
    CPartBase* m_part = nullptr;
    int m_passThrough = 1;
    bool m_again = false;
};

// Whether untouched pages of the document may be copied from its source
// package: its serialize handler is a loader with pass-through 1.
bool DocumentAllowsPassThrough(const CZorDocument* document);
