#include "document/model/docsummary.h"

#include "document/model/docglobals.h"
#include "platform/base/systemtime.h"

DocumentSummary::DocumentSummary() : m_application(std::make_unique<DocumentAppInfo>()) {}

DocumentSummary::~DocumentSummary() = default;

void DocumentSummary::StampSave(bool removePersonalInfo)
{
    if (!m_modified) m_modified = std::make_unique<SYSTEMTIME>();
    GetLocalTime(m_modified.get());
    if (!m_revision) m_revision = std::make_unique<int32_t>(0);
    // The revision counts saves; it stops at the largest value instead of
    // wrapping to a negative one.
    if (*m_revision < INT32_MAX) ++*m_revision;
    if (removePersonalInfo) return;
    if (IZorDocGlobals* globals = GetDocGlobals()) lastModifiedBy = globals->GetUserName();
}
