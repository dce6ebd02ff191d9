// The object that decides what mouse and keyboard input in a view does while
// an editing state of the shape engine lasts. The concrete state editors are
// told apart by their run-time class.
#pragma once

namespace Qel::Shape {

class StateEditor
{
public:
    virtual ~StateEditor() = default;
};

} // namespace Qel::Shape
