// The element import engine shared by every element importer.
//
// One importer class per element kind walks the children of one element (its
// source) and hands each child to a member handler registered for the
// child's element type. A class T derives from CSDImportHelper<T> and fills,
// once per class, three tables in RegisterHandlers:
//   - a list of handlers run before the general walk (AddBeforeHandler),
//   - a map from element type to handler used by the general walk
//     (AddChildHandler; the first registration of a type wins),
//   - a list of handlers run after the general walk (AddAfterHandler).
// The lists serve children that must be read before or after the others
// wherever they stand in the file; a type is never in a list and the map.
//
// A handler takes one child element and returns nonzero for success, 0 for
// failure. A failure never stops a walk: Import finishes every walk and then
// answers 0. Children whose type has no handler are skipped.
//
// A handler that reads a child into a record runs the child's own importer
// on the stack with the same part as context (ImportChildElement); a failed
// nested import raises the part's status to 1 and the partly filled record
// stays with its owner.
//
// The tables belong to the class and live until exit; importer objects live
// on the stack for one Import and own nothing of the model. Imports run on
// one thread at a time.
#pragma once

#include "formats/ooxml/base/partbase.h"
#include "ooxml/sdobject.h"

#include <map>
#include <utility>
#include <vector>

class CSDImportHelperBase
{
public:
    CSDImportHelperBase(OOXML::CSDObject* source, CPartBase* part) : m_source(source), m_part(part) {}
    virtual ~CSDImportHelperBase() = default;
    CSDImportHelperBase(const CSDImportHelperBase&) = delete;
    CSDImportHelperBase& operator=(const CSDImportHelperBase&) = delete;

    OOXML::CSDObject* GetSource() const { return m_source; }
    // The part being imported (the import context); may be null.
    CPartBase* GetPart() const { return m_part; }
    // Raises the part's load status (nothing without a part).
    void RaiseStatus(int level) const
    {
        if (m_part) m_part->RaiseLoadStatus(level);
    }

protected:
    OOXML::CSDObject* m_source;
    CPartBase* m_part;
};

template <class T>
class CSDImportHelper : public CSDImportHelperBase
{
public:
    using Handler = int (T::*)(OOXML::CSDObject* child);

    using CSDImportHelperBase::CSDImportHelperBase;

    // Calls the member handler of T on this importer.
    virtual int InvokeHandler(Handler handler, OOXML::CSDObject* child)
    {
        return (static_cast<T*>(this)->*handler)(child);
    }
    // Fills the tables of T (called once, by the first Import of the class).
    virtual void RegisterHandlers() = 0;

    // Walks the source element: the before-list, every child through the
    // map, the after-list. 1 when every handler called succeeded (also without
    // a source or without children), else 0.
    int Import()
    {
        if (!m_source) return 1;
        if (!Registered) {
            RegisterHandlers();
            Registered = true;
        }
        const int r1 = WalkList(BeforeHandlers);
        int r2 = 1;
        for (OOXML::CSDObject* child : m_source->GetChildList()) {
            const auto found = ChildHandlers.find(child->GetType());
            if (found == ChildHandlers.end()) continue;
            if (!InvokeHandler(found->second, child)) r2 = 0;
        }
        if (!AfterHandlers.empty() && !WalkList(AfterHandlers)) return 0;
        return r1 && r2 ? 1 : 0;
    }

    // Whether the tables of T are filled.
    static bool IsRegistered() { return Registered; }

protected:
    static void AddBeforeHandler(DWORD type, Handler handler) { BeforeHandlers.emplace_back(type, handler); }
    static void AddAfterHandler(DWORD type, Handler handler) { AfterHandlers.emplace_back(type, handler); }
    // A second registration of a type keeps the first.
    static void AddChildHandler(DWORD type, Handler handler) { ChildHandlers.emplace(type, handler); }

    // The handler of a child that the class knows and does not read.
    int IgnoreChild(OOXML::CSDObject*) { return 1; }

    // Runs the importer of a child element (built by the caller with the
    // same part) and raises the part's status to 1 when it fails. Returns the
    // nested result.
    template <class Importer>
    int ImportChildElement(Importer& importer)
    {
        const int result = importer.Import();
        if (!result) RaiseStatus(PartLoadChildFailed);
        return result;
    }

private:
    using Entry = std::pair<DWORD, Handler>;

    // Every child of each entry's type, entry by entry, in document order.
    int WalkList(const std::vector<Entry>& list)
    {
        int result = 1;
        for (const Entry& entry : list) {
            OOXML::CSDObjectList children;
            m_source->GetChildren(entry.first, children);
            for (OOXML::CSDObject* child : children)
                if (!InvokeHandler(entry.second, child)) result = 0;
        }
        return result;
    }

    static inline std::vector<Entry> BeforeHandlers;
    static inline std::vector<Entry> AfterHandlers;
    static inline std::map<DWORD, Handler> ChildHandlers;
    static inline bool Registered = false;
};
