// What the scheme galleries ("Colors", "Fonts", "Effects") read their
// entries through: a format scheme from a theme package, and folders of font
// and colour scheme files that a user can add schemes to. The file formats
// implement them; the gallery engine is given them at start-up.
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

// One scheme of a folder: its file and the scheme read from it.
template <class Scheme>
struct SchemeEntry
{
    CQelStringW path;
    Memory::SharePtr<Scheme> scheme;
};

class FormatSchemeLoader
{
public:
    virtual ~FormatSchemeLoader() = default;
    // The format scheme of a theme package; null when it has none.
    [[nodiscard]] virtual std::unique_ptr<FormatScheme> Load(const CQelStringW& path) = 0;
};

template <class Scheme>
class SchemeFolderLoader
{
public:
    virtual ~SchemeFolderLoader() = default;
    // Reads every scheme file of the folder (the list read before is dropped).
    virtual void Load(const CQelStringW& folder) = 0;
    // Writes the scheme as a new file of the folder; false when it could not be written.
    virtual bool Save(const Scheme& scheme, const CQelStringW& folder) = 0;
    virtual int GetCount() const = 0;
    // A copy of the entry; an empty entry for an index outside the list.
    virtual SchemeEntry<Scheme> GetAt(int index) const = 0;
    // A name no scheme file of the folder has yet, made from the base name.
    virtual CQelStringW GetNewName(const CQelStringW& folder, const CQelStringW& baseName) const = 0;
};

using FontSchemesLoader = SchemeFolderLoader<FontScheme>;
using ColorSchemesLoader = SchemeFolderLoader<ColorScheme>;

} // namespace Qel::Shape::UI
