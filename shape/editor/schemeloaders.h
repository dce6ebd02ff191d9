// The interfaces through which the shape editor's galleries read their
// colour, font and format ("effect") schemes from files beside the program,
// and save the schemes a user adds. Their implementations belong to the
// DrawingML import, which the application hands to the gallery engine.
#pragma once

#include "foundation/memory/shareptr.h"
#include "foundation/string/qelstring.h"

#include <memory>

namespace Qel::Shape {
class ColorScheme;
class FontScheme;
class FormatScheme;
} // namespace Qel::Shape

namespace Qel::Shape::UI {

// One scheme of a gallery folder: its file and the scheme read from it.
template <class Scheme>
struct SchemeEntry
{
    CQelStringW path;
    Memory::SharePtr<Scheme> scheme;
};

// A gallery folder of schemes of one kind.
template <class Scheme>
class SchemesLoader
{
public:
    virtual ~SchemesLoader() = default;
    // Reads the folder's "*.xml" files; files that give no scheme are
    // skipped; the built-in scheme comes first.
    virtual void Load(const CQelStringW& folder) = 0;
    // Writes the scheme as a new file of the folder named after the scheme;
    // true when the file was written.
    virtual bool Save(const Scheme& scheme, const CQelStringW& folder) = 0;
    virtual int GetCount() const = 0;
    // A copy of the entry; an empty entry for an index outside the list.
    virtual SchemeEntry<Scheme> GetAt(int index) const = 0;
    // A name not yet used by a file of the folder: the base name with a
    // number.
    virtual CQelStringW NewName(const CQelStringW& folder, const CQelStringW& baseName) const = 0;
};

using FontSchemesLoader = SchemesLoader<FontScheme>;
using ColorSchemesLoader = SchemesLoader<ColorScheme>;

class FormatSchemeLoader
{
public:
    virtual ~FormatSchemeLoader() = default;
    // The format scheme of a theme package's theme; null when there is none.
    virtual std::unique_ptr<FormatScheme> Load(const CQelStringW& path) = 0;
};

} // namespace Qel::Shape::UI
