#include "document/operations/leaveprinteddocument.h"

#include "platform/base/nodestructor.h"
#include "platform/win/refcounted.h"

#include <mutex>
#include <utility>
#include <vector>

namespace {

// Never destroyed: the references it holds are given back by no one, and
// the leak checker finds the documents through it.
struct PrintedDocuments
{
    std::mutex lock;
    std::vector<QelRefHolder<IUnknown>> kept;
};

PrintedDocuments& Printed()
{
    static QelNoDestructor<PrintedDocuments> printed;
    return *printed;
}

} // namespace

void LeavePrintedDocumentToExit(IUnknown* document)
{
    if (!document) return;
    QelRefHolder<IUnknown> reference(document);
    PrintedDocuments& printed = Printed();
    const std::lock_guard<std::mutex> hold(printed.lock);
    printed.kept.push_back(std::move(reference));
}

void LeavePrintedDocumentToExit(CZorDocumentPtr document)
{
    LeavePrintedDocumentToExit(static_cast<IUnknown*>(document.release()));
}
