#include "foundation/memory/shareptr.h"
#include "foundation/memory/shareptrlist.h"

#include "platform/base/error.h"

#include <new>
#include <stdexcept>

namespace Qel::Memory {

ShareBlock* ShareNewBlock(void* value)
{
    auto* block = new (std::nothrow) ShareBlock{value, 1};
    if (!block) QelSetError(QEL_ERROR_OUTOFMEMORY);
    return block;
}

bool ShareReleaseBlock(ShareBlock* block)
{
    if (block->count > 1) {
        --block->count;
        return false;
    }
    delete block;
    return true;
}

void ThrowSharePtrListRange()
{
    throw std::out_of_range("GetAt");
}

} // namespace Qel::Memory
