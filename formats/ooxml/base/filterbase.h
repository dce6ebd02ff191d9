// COOXMLFilterBase: what the OOXML importers and exporters share, and what
// the part classes and the part delay loaders see of them: the document, the
// object model's document (owned: it goes with the filter), the progress
// sink, the load status of the whole package with its one question or
// warning, and a reference count (the opener and every pending part loader
// hold one; the last release destroys the filter and the package).
#pragma once

#include "foundation/string/qelstring.h"
#include "platform/base/wintypes.h"
#include "platform/win/refcounted.h"

#include <map>
#include <memory>
#include <stdexcept>
#include <string>

namespace OOXML {
class COOXMLPart;
class CRURIRUvizeviv;
} // namespace OOXML

class CPartBase;
class CZorDocument;
class CZorSlidePage;
class ProgressSink;

class COOXMLFilterBase : public CQelRefCounted<>
{
public:
    explicit COOXMLFilterBase(ProgressSink* progress = nullptr);
    COOXMLFilterBase(const COOXMLFilterBase&) = delete;
    COOXMLFilterBase& operator=(const COOXMLFilterBase&) = delete;

    // AddRef and Release: the last release destroys the filter (and the
    // package document it owns). The count is atomic: part loaders may run
    // on other threads.

    CZorDocument* GetDocument() const { return m_document; }
    void SetDocument(CZorDocument* document) { m_document = document; }
    // The package document; the filter owns it from here on.
    void AdoptPackageDocument(std::unique_ptr<OOXML::CRURIRUvizeviv> document);
    OOXML::CRURIRUvizeviv* GetPackageDocument() const { return m_package.get(); }
    // A temporary file the package is read from (a decrypted copy): it is
    // deleted when the filter and its package go.
    void AdoptTemporaryFile(const CQelStringW& path) { m_temporaryFile = path; }
    // The file the user opened, which the messages name, when the package is
    // read from a copy of it (a decrypted one).
    void SetShownPath(const CQelStringW& path) { m_shownPath = path; }
    CQelStringW ShownPath() const;
    ProgressSink* GetProgress() const { return m_progress; }

    // The highest part status seen so far (0 to 3).
    int GetHighestStatus() const { return m_highestStatus; }
    void RaiseHighestStatus(int status);
    bool IsStopped() const { return m_stop != 0; }
    bool IsFinished() const { return m_finished != 0; }
    void SetFinished() { m_finished = 1; }

    // Shows the highest status once: status 1 asks whether to go on (No
    // stops), status 2 warns, status 3 stops without a message. After the
    // import has finished, a status 1 counts as 2. False means stop.
    bool ReportPartStatus();
    // Takes a part's status into the highest one, reports it, and empties the
    // page of a slide or notes slide whose status is 2.
    void MergePartStatus(CPartBase& part);
    // The progress sink, when there is one, shows position of 100 with the text.
    void ReportProgress(const WCHAR* text, int position);

    // The part of the filter's package each slide was read from (the
    // importer) or written to (the exporter, whose package the pages come
    // from after a save): a later save relates the slide it writes for the
    // page wherever a part copied from this package related that part.
    void NoteSlidePart(const CZorSlidePage* page, OOXML::COOXMLPart* part);
    const std::map<const CZorSlidePage*, OOXML::COOXMLPart*>& SlideParts() const { return m_slideParts; }

    // The exporter's mode and screen-resolution request.
    int mode = 0;
    int screenRequest = 0;

protected:
    ~COOXMLFilterBase() override;

private:
    CZorDocument* m_document = nullptr;
    std::unique_ptr<OOXML::CRURIRUvizeviv> m_package;
    std::map<const CZorSlidePage*, OOXML::COOXMLPart*> m_slideParts;
    CQelStringW m_temporaryFile;
    CQelStringW m_shownPath;
    // The first part that could not be read whole, as the message names it
    // ("slide 3", or the part's name); empty while none.
    CQelStringW m_damagedPart;
    ProgressSink* m_progress;
    int m_highestStatus = 0;
    int m_reported = 0;
    int m_finished = 0;
    int m_stop = 0;
};

// A map from a part's name (compared as a plain character sequence) to a
// shared value (a part object or a page), in name order.
template <class V>
class PartRegistry
{
public:
    // Copies the entry of the key out; false when there is none.
    bool Find(const CQelStringW& key, V& out) const
    {
        const auto found = m_entries.find(Key(key));
        if (found == m_entries.end()) return false;
        out = found->second;
        return true;
    }
    // Adds the entry unless the key is present.
    void RegisterIfAbsent(const CQelStringW& key, const V& value) { m_entries.emplace(Key(key), value); }
    // Adds the entry; a key already present is refused.
    void Insert(const CQelStringW& key, const V& value)
    {
        if (!m_entries.emplace(Key(key), value).second) throw std::invalid_argument("이미 등록된 키");
    }
    size_t Size() const { return m_entries.size(); }
    const std::map<std::u16string, V>& Entries() const { return m_entries; }

private:
    static std::u16string Key(const CQelStringW& key)
    {
        return std::u16string(key.GetString(), static_cast<size_t>(key.GetLength()));
    }
    std::map<std::u16string, V> m_entries;
};
