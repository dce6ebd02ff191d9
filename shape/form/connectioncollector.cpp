/*
 * Walks form trees with a visitor that appends each connector it meets to one list, then uses that
 * list to move the ends of cloned connectors from the original forms to their clones. The pointers
 * are borrowed, so the forms must stay alive while the list is used.
 */
#include "shape/form/connectioncollector.h"

#include "shape/form/connection.h"
#include "shape/form/form.h"
#include "shape/form/handlersupport.h"

namespace Qel::Shape {

ConnectionCollector::ConnectionCollector()
    : m_impl(Memory::SharePtr<ConnectionCollectorImpl>::Adopt(std::make_unique<ConnectionCollectorImpl>()))
{}

std::unique_ptr<ConnectionCollector> ConnectionCollector::Create()
{
    return std::make_unique<ConnectionCollector>();
}

void ConnectionCollector::Collect(const Memory::SharePtr<Form>& form)
{
    static const std::vector<Memory::SharePtr<Form>> none;
    if (form.Get() && !m_impl.IsEmpty()) VisitLeafForms(*m_impl, *form, none.begin(), none.end());
}

void ConnectionCollector::CollectRange(Forms::const_iterator first, Forms::const_iterator last)
{
    if (m_impl.IsEmpty()) return;
    m_impl->connections.clear();
    for (auto it = first; it != last; ++it)
        Collect(*it);
}

// Another Collect or CollectRange can invalidate these iterators, since it may grow or clear the
// list.
std::vector<Connection*>::const_iterator ConnectionCollector::begin() const
{
    return m_impl->connections.begin();
}

std::vector<Connection*>::const_iterator ConnectionCollector::end() const
{
    return m_impl->connections.end();
}

size_t ConnectionCollector::GetCount() const
{
    return m_impl.IsEmpty() ? 0 : m_impl->connections.size();
}

void RebindClonedConnections(Forms& list)
{
    ConnectionCollector collector;
    collector.CollectRange(list.begin(), list.end());
    for (Connection* connection : collector)
        for (ConnectionEnd* end : {&connection->GetStart(), &connection->GetEnd()}) {
            if (end->GetSiteIndex() == -1) continue;
            Memory::SharePtr<Form> found =
                FindFormByIdInRange(list.begin(), list.end(), static_cast<uint32_t>(end->GetFormId()));
            // SetForm accepts an empty form and would drop the link to the original, so a failed
            // lookup must not reach it.
            if (found.Get()) end->SetForm(found);
        }
}

} // namespace Qel::Shape
