// Shapes read from the chosen branch of an mc:AlternateContent block keep the
// whole block, with the parts its other branches name: a save writes the
// block back in the shape's place when the model writes everything the shape
// held as it was read (every element, attribute value and text, relationships
// leading to the same parts; what the model adds does not count), so that what
// other programs read from the other branches (an object's program id, a
// picture for programs that do not know the chosen markup) is not lost. A
// shape the model changed is written as the model has it.
#pragma once

#include "formats/ooxml/drawingml/keptparts.h"

#include <memory>
#include <string>
#include <vector>

namespace OOXML {
class CSDObject;
} // namespace OOXML
namespace Qel::Shape {
class Form;
} // namespace Qel::Shape

namespace Qel::Shape::OOXml {

struct AlternateBlock
{
    std::string block;              // the block as read, standing alone
    std::vector<std::string> items; // the element as read (sorted), ids by what they lead to
    std::vector<std::pair<std::string, std::string>> ids; // the element's relationship ids: {id, leads to}
    std::vector<KeptRelation> more;                       // relationships only other branches name
};

// The block an element was read from, kept (null without one).
std::shared_ptr<const AlternateBlock> KeepAlternateBlock(const OOXML::CSDObject* e);

// Writes the block in e's place when e, as written, is what was read; the
// parts only other branches name are related from e's part again.
void WriteAlternateBlock(const AlternateBlock& kept, OOXML::CSDObject* e);

// The same for a slide shape: the block e was read from is kept with the
// shape; the one kept with the shape is written in e's place.
void KeepAlternateBlockWith(const OOXML::CSDObject* e, Form* form);
void WriteAlternateBlockOf(const Form* form, OOXML::CSDObject* e);

} // namespace Qel::Shape::OOXml
