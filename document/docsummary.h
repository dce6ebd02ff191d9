// DocumentSummary: the document properties of a package (its core and
// extended properties): titles, people, dates, revision and the application
// record. The package import fills it and hands it to the document; the
// export writes it back.
#pragma once

#include "foundation/string/qelstring.h"
#include "platform/base/wintypes.h"

#include <memory>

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
    DocumentSummary() : m_application(std::make_unique<DocumentAppInfo>()) {}
    DocumentSummary(const DocumentSummary&) = delete;
    DocumentSummary& operator=(const DocumentSummary&) = delete;

    void SetCreated(std::unique_ptr<SYSTEMTIME> time) { m_created = std::move(time); }
    void SetModifiedTime(std::unique_ptr<SYSTEMTIME> time) { m_modified = std::move(time); }
    void SetRevision(std::unique_ptr<int32_t> revision) { m_revision = std::move(revision); }
    const SYSTEMTIME* GetCreated() const { return m_created.get(); }
    const SYSTEMTIME* GetModifiedTime() const { return m_modified.get(); }
    const int32_t* GetRevision() const { return m_revision.get(); }
    DocumentAppInfo& GetApplication() { return *m_application; }
    const DocumentAppInfo& GetApplication() const { return *m_application; }

    CQelStringW category;
    CQelStringW contentStatus;
    CQelStringW creator;
    CQelStringW description;
    CQelStringW keywords;
    CQelStringW lastModifiedBy;
    CQelStringW subject;
    CQelStringW title;

private:
    std::unique_ptr<SYSTEMTIME> m_created;
    std::unique_ptr<SYSTEMTIME> m_modified;
    std::unique_ptr<int32_t> m_revision;
    std::unique_ptr<DocumentAppInfo> m_application;
};
