// Elements of a file that the readers do not take into the model, kept as
// copies with the model object they belong to and written back by the
// writers at their places: each copy remembers the kind of the element it was
// a child of, and a writer gives it back to an element of that kind. Parts
// the kept elements name by relationship id (the tags of custom data ...) are
// kept with them and written again from the part the copies go into, their
// ids renamed in the copies where they changed.
#pragma once

#include "formats/ooxml/drawingml/alternateblock.h"
#include "formats/ooxml/drawingml/keptparts.h"
#include "ooxml/sdobject.h"
#include "shape/core/keptmarkup.h"

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace Qel::Shape::OOXml {

class KeptElements final : public KeptMarkup
{
public:
    KeptElements() = default;
    KeptElements(const KeptElements&) = delete;
    KeptElements& operator=(const KeptElements&) = delete;
    ~KeptElements() override;

    // A copy of one child (of the element it is a child of).
    void KeepChild(const OOXML::CSDObject* child);
    // A copy of one child that goes back after what the model writes of its
    // kind, also where the model writes that kind (a cell of a table row
    // beyond the table's grid, which the model does not hold).
    void KeepChildAlongside(const OOXML::CSDObject* child);
    // A copy of an element that goes back into any element it is written
    // into, after what that holds (a shape of a tree the model keeps in its
    // place but does not read).
    void KeepElementAnywhere(const OOXML::CSDObject* element);
    // Copies of the children of e of the given kinds.
    void KeepChildren(const OOXML::CSDObject* e, std::initializer_list<DWORD> kinds);
    // Copies of the children of e of any other kind than the given ones (the
    // ones its reader reads).
    void KeepOtherChildren(const OOXML::CSDObject* e, std::initializer_list<DWORD> read);
    // The relationships of a part that its XML does not name, other than
    // those of the given types (which the model writes itself), with their
    // parts: written again by WriteLooseRelations.
    void KeepLooseRelations(OOXML::COOXMLPart* part, std::initializer_list<int> modelled);
    // The attributes of e among the given ones that the file wrote out with
    // the value a writer leaves out ("0", "false", an empty text): given back
    // to an element of e's kind that a writer left without them, so that a
    // save writes what was read and adds no defaults of its own.
    void KeepDefaultAttributes(const OOXML::CSDObject* e, std::initializer_list<DWORD> attributes);
    // The attributes of e among the given ones, whatever their value (ones
    // the model does not hold): given back like the defaults above.
    void KeepAttributes(const OOXML::CSDObject* e, std::initializer_list<DWORD> attributes);
    // An attribute with the value the schema gives it when it is absent.
    struct SchemaDefault
    {
        DWORD attribute;
        const char* value;
    };
    // The attributes of e among the given ones that the file wrote out with
    // their schema default: HoldsDefault answers for them, so that a writer
    // that writes every value can leave out the defaults the file had not.
    void KeepSchemaDefaults(const OOXML::CSDObject* e, std::initializer_list<SchemaDefault> defaults);
    // Whether the file wrote the attribute out on an element of the kind with
    // the value a writer leaves out.
    bool HoldsDefault(DWORD element, DWORD attribute) const { return HeldDefault(element, attribute); }
    // Its text as the file wrote it (null when the file did not).
    const std::string* HeldDefault(DWORD element, DWORD attribute) const;
    // The angle attributes of e among the given ones that the file wrote
    // outside a turn's canonical range (below 0, or a whole turn and more:
    // -5400000 for 16200000), or at 256 degrees and more (where the model's
    // single precision holds an angle to within two 60000ths of a degree):
    // AngleAsRead gives them back, so that a save writes an unchanged angle
    // as the file spelled it.
    void KeepAngles(const OOXML::CSDObject* e, std::initializer_list<DWORD> attributes);
    // Its text as the file wrote it, when the angle written (in 60000ths of
    // a degree) is the same turn, or for an angle of 256 degrees and more
    // within two 60000ths of it (null otherwise).
    const std::string* AngleAsRead(DWORD element, DWORD attribute, long long written) const;
    // The lengths (EMU) of e's attributes among the given ones beyond the
    // integers the model's single precision holds exactly (2^24, about 18
    // inches): LengthAsRead gives them back.
    void KeepLengths(const OOXML::CSDObject* e, std::initializer_list<DWORD> attributes);
    // Its text as the file wrote it, when the length written is the one read
    // as the model holds it (null otherwise).
    const std::string* LengthAsRead(DWORD element, DWORD attribute, long long written) const;
    bool IsEmpty() const
    {
        return m_kept.empty() && m_loose.empty() && !m_alternate && m_defaults.empty() && m_angles.empty() &&
               m_lengths.empty();
    }
    // The alternate content block the element of the model object was read
    // from (see alternateblock.h).
    void KeepAlternate(std::shared_ptr<const AlternateBlock> block) { m_alternate = std::move(block); }
    const AlternateBlock* Alternate() const { return m_alternate.get(); }

    // Copies of the kept children of an element of e's kind into e, each at
    // its place in the content order; a kind that e already holds is left
    // out (what the model wrote wins). The parts those copies name are
    // related from e's part first.
    void WriteInto(OOXML::CSDObject* e) const;
    // The same for the kept children the filter answers true for (the
    // defaults of attributes are not written).
    void WriteChildrenInto(OOXML::CSDObject* e,
                           const std::function<bool(const OOXML::CSDObject*)>& wanted) const;
    // Relates the loose parts from the part again.
    void WriteLooseRelations(OOXML::COOXMLPart* part) const;

    // The builder's result (with the parts the kept elements name, read from
    // the part they came from): null when nothing was kept.
    static KeptMarkupPtr Share(std::unique_ptr<KeptElements> kept, OOXML::COOXMLPart* from = nullptr);
    // Kept markup holding what both hold (either may be null).
    static KeptMarkupPtr Join(const KeptMarkupPtr& held, std::unique_ptr<KeptElements> more,
                              OOXML::COOXMLPart* from = nullptr);

private:
    struct Entry
    {
        DWORD parent;
        OOXML::CSDObjectPtr copy;
        bool alongside = false;
    };
    struct DefaultAttribute
    {
        DWORD element;
        DWORD attribute;
        std::string value;
    };
    void Keep(DWORD parent, const OOXML::CSDObject* child);
    std::vector<Entry> m_kept;
    std::vector<DefaultAttribute> m_defaults;
    std::vector<DefaultAttribute> m_angles;
    std::vector<DefaultAttribute> m_lengths;
    std::vector<KeptRelation> m_relations;
    std::vector<KeptRelation> m_loose;
    std::shared_ptr<const AlternateBlock> m_alternate;
};

// The kept children of an element of e's kind, written into e (nothing
// without kept markup or when it is of another sort).
void WriteKeptElements(const KeptMarkupPtr& kept, OOXML::CSDObject* e);

// Removes from e the attributes among the given ones that hold their schema
// default and that the kept markup does not say the file wrote out (kept may
// be null: every such default goes).
void LeaveOutAddedDefaults(const KeptMarkupPtr& kept, OOXML::CSDObject* e,
                           std::initializer_list<KeptElements::SchemaDefault> defaults);

// A drawing element's placement (rotation, flips) and its shadow and
// reflection, whose writers write every value: the defaults the file wrote
// out there are kept on read, and the defaults a save added are left out of
// the written element, so that a shape goes out with the attributes it came
// with.
void KeepPlacementAndEffectDefaults(const OOXML::CSDObject* element, KeptElements& kept);
void LeaveOutPlacementAndEffectDefaults(const KeptMarkupPtr& kept, OOXML::CSDObject* element);

// The lock element of a drawing element's non-visual properties (spLocks,
// picLocks ...), whose writer writes only the locks that are set: the
// element where it sets no lock (empty, or every lock written as "0"), the
// locks the file wrote as "0" and the element's extensions are kept on read
// and given back to the written element, so that it goes out as read.
void KeepLocks(const OOXML::CSDObject* element, KeptElements& kept);
void WriteKeptLocks(const KeptMarkupPtr& kept, OOXML::CSDObject* element);

} // namespace Qel::Shape::OOXml
