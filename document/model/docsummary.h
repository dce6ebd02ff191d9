// DocumentSummary: the document properties of a package (its core and
// extended properties parts): titles, people, dates, revision and the
// application record. The package import fills it, the export writes it
// back, and saving stamps it.
#pragma once

#include "foundation/string/qelstring.h"
#include "platform/base/wintypes.h"
#include "shape/core/keptmarkup.h"

#include <memory>

// The extended properties.
struct DocumentAppInfo
{
    CQelStringW manager;
    CQelStringW company;
    std::unique_ptr<int32_t> totalTime;
    int32_t sharedDoc = 0;
    CQelStringW hyperlinkBase;
    CQelStringW application;
    CQelStringW appVersion;
};

class DocumentSummary
{
public:
    DocumentSummary();
    DocumentSummary(const DocumentSummary&) = delete;
    DocumentSummary& operator=(const DocumentSummary&) = delete;
    ~DocumentSummary();

    // Each takes the value over, dropping the old one (null clears).
    void SetCreated(std::unique_ptr<SYSTEMTIME> time) { m_created = std::move(time); }
    void SetModifiedTime(std::unique_ptr<SYSTEMTIME> time) { m_modified = std::move(time); }
    void SetRevision(std::unique_ptr<int32_t> revision) { m_revision = std::move(revision); }
    const SYSTEMTIME* GetCreated() const { return m_created.get(); }
    const SYSTEMTIME* GetModifiedTime() const { return m_modified.get(); }
    const int32_t* GetRevision() const { return m_revision.get(); }

    // Copies of the texts.
    CQelStringW GetCreator() const { return creator; }
    CQelStringW GetKeywords() const { return keywords; }
    CQelStringW GetSubject() const { return subject; }
    CQelStringW GetTitle() const { return title; }
    CQelStringW GetLastModifiedBy() const { return lastModifiedBy; }
    CQelStringW GetManager() const { return m_application->manager; }
    CQelStringW GetCompany() const { return m_application->company; }
    CQelStringW GetHyperlinkBase() const { return m_application->hyperlinkBase; }

    DocumentAppInfo& GetApplication() { return *m_application; }
    const DocumentAppInfo& GetApplication() const { return *m_application; }

    // The save stamp: the modified time becomes the current local time, the
    // revision grows by one (from 0 when there is none) and, unless personal
    // information is to be removed, the configured user name becomes the
    // last author (kept as it is when no user name is configured).
    void StampSave(bool removePersonalInfo);

    CQelStringW category;
    CQelStringW contentStatus;
    CQelStringW creator;
    CQelStringW description;
    CQelStringW keywords;
    CQelStringW lastModifiedBy;
    CQelStringW subject;
    CQelStringW title;
    // The core properties the model holds no field for (language,
    // identifier, version, content type, last printing), written back as
    // read.
    Qel::Shape::KeptMarkupPtr kept;

private:
    std::unique_ptr<SYSTEMTIME> m_created;
    std::unique_ptr<SYSTEMTIME> m_modified;
    std::unique_ptr<int32_t> m_revision;
    std::unique_ptr<DocumentAppInfo> m_application;
};
