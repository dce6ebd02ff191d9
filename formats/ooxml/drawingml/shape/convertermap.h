// The process-wide registries of the converters of graphic frames (the
// loaders and savers of tables, charts and embedded objects), keyed by the
// uri of their a:graphicData.
#pragma once

#include "foundation/memory/shareptr.h"
#include "foundation/string/qelstring.h"

#include <map>
#include <string>

namespace Qel::Shape::OOXml {

// A registry of converters by uri (exact, case-sensitive), one per process
// for each converter type, held as a process-wide object under its type's
// name and released at exit.
template <class T>
class ConverterMap
{
public:
    static ConverterMap* Instance();

    // Replaces the converter of a uri already present.
    void Register(const CQelStringW& uri, const Memory::SharePtr<T>& converter)
    {
        m_converters[Key(uri)] = converter;
    }
    Memory::SharePtr<T> Find(const CQelStringW& uri) const
    {
        const auto found = m_converters.find(Key(uri));
        return found == m_converters.end() ? Memory::SharePtr<T>() : found->second;
    }

private:
    static std::u16string Key(const CQelStringW& uri)
    {
        return std::u16string(uri.GetString(), static_cast<size_t>(uri.GetLength()));
    }
    std::map<std::u16string, Memory::SharePtr<T>> m_converters;
};

} // namespace Qel::Shape::OOXml
