// The process-wide registry of shape animations: the animation id an event
// carries maps to one shared animation object. Beside the registry it
// answers what kind of animation an id stands for, from the record the
// animation reports of itself, and picks random animations.
#pragma once

#include "animation/core/shapeanimation.h"

#include <memory>
#include <utility>
#include <vector>

namespace Stsa {

class CAnimationRandom;

class IShapeAnimationCatalog
{
public:
    virtual ~IShapeAnimationCatalog() = default;
    // Deletes the first entry of the id; 1 also when there is none.
    virtual int Remove(int id) = 0;
    // 0 when the index is not below the count.
    virtual int IdAt(int index) const = 0;
    virtual int Count() const = 0;
    virtual IShapeAnimation* Find(int id) const = 0;
    virtual int GetMotionPathId() const = 0;
    virtual int GetMediaControlId() const = 0;
    virtual int GetRandomId() const = 0;
    // A random entrance or exit animation (kind 0) other than the random
    // animation itself; with a class mask only those that serve one of its
    // effect classes. 0 when there is none.
    virtual int PickRandom(CAnimationRandom& random, int classMask = 0) = 0;
};

class CShapeAnimationCatalog final : public IShapeAnimationCatalog
{
public:
    static constexpr int kMotionPathId = 100;
    static constexpr int kMediaControlId = 900;
    static constexpr int kRandomId = 1000;

    // The process-wide catalog, built on first use.
    static CShapeAnimationCatalog* Instance();

    CShapeAnimationCatalog() = default;
    ~CShapeAnimationCatalog() override;
    CShapeAnimationCatalog(const CShapeAnimationCatalog&) = delete;
    CShapeAnimationCatalog& operator=(const CShapeAnimationCatalog&) = delete;

    // Makes every built-in animation in the catalog's order.
    void Build();
    // Deletes the animations; the catalog is not built afterwards.
    void Clear();
    bool IsBuilt() const { return m_built; }
    // Takes the animation over under the id its record reports (0 when it
    // reports none).
    void Register(std::unique_ptr<IShapeAnimation> animation);

    int Remove(int id) override;
    int IdAt(int index) const override;
    int Count() const override { return static_cast<int>(m_entries.size()); }
    IShapeAnimation* Find(int id) const override;
    int GetMotionPathId() const override { return m_motionPathId; }
    int GetMediaControlId() const override { return m_mediaControlId; }
    int GetRandomId() const override { return m_randomId; }
    int PickRandom(CAnimationRandom& random, int classMask = 0) override;

private:
    std::vector<std::pair<int, std::unique_ptr<IShapeAnimation>>> m_entries;
    int m_motionPathId = kMotionPathId;
    int m_mediaControlId = kMediaControlId;
    int m_randomId = kRandomId;
    bool m_built = false;
};

// Questions about an id, answered from the record of its animation in the
// catalog (the process-wide one when none is given); 0 when it is missing.
int IsFontNameAnimation(int id, const IShapeAnimationCatalog* catalog = nullptr);
// The instant animations: they never repeat and count their text unit
// delay in seconds.
int AnimationHasOptions(int id, const IShapeAnimationCatalog* catalog = nullptr);
// The same question of a record.
bool RecordHasOptions(const ShapeAnimationInfo& record);
int IsFontAnimation(int id, const IShapeAnimationCatalog* catalog = nullptr);
int IsFillColorAnimation(int id, const IShapeAnimationCatalog* catalog = nullptr);
int IsLineColorAnimation(int id, const IShapeAnimationCatalog* catalog = nullptr);

// Lets the timelines ask the catalog which animation ids exist (what a
// timeline's RemoveUnknownAnimations removes). Idempotent; Unregister takes
// the query away again.
void RegisterShapeAnimationIdQuery();
void UnregisterShapeAnimationIdQuery();

} // namespace Stsa
