// The process-wide registry of slide transitions: the transition id a
// slide's transition settings carry (Stsa::CNextTransitionInfo) maps to one
// shared transition object. It holds the transitions of the extended set
// first (from the process's table of extended transitions,
// document/model/exttransitions.h), then the built-in kinds and the random
// transition, and picks random transitions.
#pragma once

#include "animation/transitions/transition.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Stsa {

class CAnimationRandom;

class ITransitionCatalog
{
public:
    virtual ~ITransitionCatalog() = default;
    // Deletes the first entry of the id; 1 also when there is none.
    virtual int Remove(int id) = 0;
    // 0 when the index is not below the count.
    virtual int IdAt(int index) const = 0;
    virtual int Count() const = 0;
    // The transition of the first entry with the id; null when none.
    virtual ITransition* Find(int id) const = 0;
    virtual void SetRandomId(int id) = 0;
    virtual int GetRandomId() const = 0;
    // A transition id other than the random id, from up to 100 draws; 0
    // when every draw hit the random id.
    virtual int PickRandom(CAnimationRandom& random) = 0;
};

class CTransitionCatalog final : public ITransitionCatalog
{
public:
    // The process-wide catalog, built on first use and whenever it is not
    // built.
    static CTransitionCatalog* Instance();

    CTransitionCatalog() = default;
    ~CTransitionCatalog() override;
    CTransitionCatalog(const CTransitionCatalog&) = delete;
    CTransitionCatalog& operator=(const CTransitionCatalog&) = delete;

    // The extended transitions of the process's table (none without one),
    // then every built-in kind in the catalog's order and the random one.
    void Build();
    // Deletes the transitions; the catalog is not built afterwards.
    void Clear();
    bool IsBuilt() const { return m_built; }
    // Takes the transition over under the id its record reports (0 when it
    // reports none), or under the given id.
    void Register(std::unique_ptr<ITransition> transition);
    void Register(int id, std::unique_ptr<ITransition> transition);

    int Remove(int id) override;
    int IdAt(int index) const override;
    int Count() const override { return static_cast<int>(m_entries.size()); }
    ITransition* Find(int id) const override;
    void SetRandomId(int id) override { m_randomId = id; }
    int GetRandomId() const override { return m_randomId; }
    int PickRandom(CAnimationRandom& random) override;

private:
    std::vector<std::pair<int, std::unique_ptr<ITransition>>> m_entries;
    int m_randomId = 0;
    bool m_built = false;
};

// The record of the id's transition in the catalog (the process-wide one
// when none is given); 0 when there is none.
int GetTransitionInfo(int id, TransitionInfo* info, const ITransitionCatalog* catalog = nullptr);
// The transition's name: the string of its name id, or for an extended one
// the type text of the table; empty when there is none.
std::u16string GetTransitionName(int id, const ITransitionCatalog* catalog = nullptr);

} // namespace Stsa
