// The tables that map an enumeration of the files (its position in the
// schema's list of values) to a value of the shape library and back.
#pragma once

#include <cstddef>

namespace Qel::Shape::OOXml {

struct ValuePair
{
    int file;  // position in the schema's list of values
    int model; // the shape library's value
};

// The model value of a file value; fallback when the table has none.
template <size_t N>
int ModelFromFile(const ValuePair (&table)[N], int file, int fallback)
{
    for (const ValuePair& p : table)
        if (p.file == file) return p.model;
    return fallback;
}

// The file value of a model value (the first pair that has it); fallback
// when the table has none.
template <size_t N>
int FileFromModel(const ValuePair (&table)[N], int model, int fallback)
{
    for (const ValuePair& p : table)
        if (p.model == model) return p.file;
    return fallback;
}

} // namespace Qel::Shape::OOXml
