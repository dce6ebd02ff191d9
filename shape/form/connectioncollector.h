// Qel::Shape::ConnectionCollector: gathers the connectors of form trees, in
// the order found, so that they can be re-bound or re-routed after an edit.
#pragma once

#include "foundation/memory/shareptr.h"
#include "shape/form/forms.h"
#include "shape/form/holders.h"

#include <memory>
#include <vector>

namespace Qel::Shape {

class ConnectionCollector
{
public:
    class ConnectionCollectorImpl final : public HolderVisitor
    {
    public:
        void VisitConnection(Connection* connection) override { connections.push_back(connection); }
        std::vector<Connection*> connections; // not owned
    };

    ConnectionCollector();
    [[nodiscard]] static std::unique_ptr<ConnectionCollector> Create();

    // The connectors of the form's tree are appended: a form with children
    // is not visited itself, only its children (recursively).
    void Collect(const Memory::SharePtr<Form>& form);
    // Empties the list, then collects every form of the range in order.
    void CollectRange(Forms::const_iterator begin, Forms::const_iterator end);

    std::vector<Connection*>::const_iterator begin() const;
    std::vector<Connection*>::const_iterator end() const;
    size_t GetCount() const;

private:
    Memory::SharePtr<ConnectionCollectorImpl> m_impl;
};

// Attaches the connectors of a freshly cloned list to the clones of the
// forms they join; an end whose form is not in the list keeps its form.
void RebindClonedConnections(Forms& list);

} // namespace Qel::Shape
