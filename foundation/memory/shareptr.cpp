/*
 * Holds the parts of SharePtr and SharePtrList that do not depend on T: making and releasing the
 * counted block, and throwing the range error.
 */
#include "foundation/memory/shareptr.h"
#include "foundation/memory/shareptrlist.h"

#include "platform/base/error.h"
#include "platform/base/qelassert.h"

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
    // Every handle holds one count: a block at 0 was freed already.
    QEL_ASSERT(block && block->count > 0);
    if (block->count > 1) {
        --block->count;
        return false;
    }
    // Only the block goes here; its value is a void pointer, which cannot be deleted without
    // knowing T.
    delete block;
    return true;
}

void ThrowSharePtrListRange()
{
    throw std::out_of_range("GetAt");
}

} // namespace Qel::Memory
