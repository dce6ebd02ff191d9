// The marker's editing actors as the filters and the clipboard reach them:
// the presentation actor (masters, layouts, slides and the presentation-wide
// settings), the shape animation actor (the animation timelines of slides)
// and the take-off document manager. The editing layer implements them; the
// marker makes each on first request and owns it. None is reference counted:
// AddRef and Release answer 1 and QueryInterface fails.
#pragma once

#include "document/operations/slidefromlayout.h"
#include "foundation/memory/shareptrlist.h"
#include "foundation/string/qelstring.h"
#include "platform/win/unknown.h"

#include <vector>

class CZorBaseSlide;
class CZorHandoutMaster;
class CZorNotesMaster;
class CZorSlideLayout;
class CZorSlideMaster;
class CZorSlidePage;
struct CommentAuthor;
struct CustomRuzu;
struct SlideSizeRecord;
class IZorShapeScan;

namespace Qel::Shape {
class Form;
class Forms;
} // namespace Qel::Shape

class IZorPresentation : public IUnknown
{
public:
    // The lists of the presentation; an empty list without a presentation.
    virtual const Qel::Memory::SharePtrList<CZorSlideMaster>& GetMasterList() = 0;
    virtual int AddMaster(const Qel::Memory::SharePtr<CZorSlideMaster>& master) = 0;
    virtual int InsertMaster(const Qel::Memory::SharePtr<CZorSlideMaster>& master, int index) = 0;
    // The removed master; empty when the index holds none.
    virtual Qel::Memory::SharePtr<CZorSlideMaster> RemoveMasterAt(int index) = 0;
    // The removed master; empty when it is not listed.
    virtual Qel::Memory::SharePtr<CZorSlideMaster>
    RemoveMaster(const Qel::Memory::SharePtr<CZorSlideMaster>& master) = 0;
    virtual int InsertLayout(const Qel::Memory::SharePtr<CZorSlideLayout>& layout, int index,
                             CZorSlideMaster* master) = 0;
    virtual int SetSlideVisible(CZorSlidePage* slide, int flag) = 0;
    virtual const Qel::Memory::SharePtrList<CZorSlidePage>& GetSlideList() = 0;
    virtual int InsertSlide(const Qel::Memory::SharePtr<CZorSlidePage>& slide, int index) = 0;
    virtual int InsertSlides(const std::vector<Qel::Memory::SharePtr<CZorSlidePage>>& slides, int index) = 0;
    // The removed slide; empty when it is not listed.
    virtual Qel::Memory::SharePtr<CZorSlidePage>
    RemoveSlide(const Qel::Memory::SharePtr<CZorSlidePage>& slide) = 0;
    virtual int InsertSlidePlain(const Qel::Memory::SharePtr<CZorSlidePage>& slide, int index) = 0;
    // A new slide on the layout carrying a copy of the source's content;
    // null when it cannot be made.
    virtual std::unique_ptr<CZorSlidePage> CreateSlideFromSlide(CZorSlidePage* source,
                                                                CZorSlideLayout* layout, int flag) = 0;
    virtual int CopySlideContent(CZorSlidePage* target, CZorSlidePage* source, int flag) = 0;
    virtual const Qel::Memory::SharePtrList<CZorNotesMaster>& GetNotesMasterList() = 0;
    virtual const Qel::Memory::SharePtrList<CZorHandoutMaster>& GetHandoutMasterList() = 0;
    virtual int GetSlideSize(SlideSizeRecord& out) = 0;
    // The sizes are stored as given, each one undo step; their undo lays the
    // pages out again from the size set to the one before, so a caller lays
    // the pages out for the new size itself (as the page setup does).
    virtual int SetSlideSize(const SlideSizeRecord& size) = 0;
    virtual int GetNotesSize(SlideSizeRecord& out) = 0;
    virtual int SetNotesSize(const SlideSizeRecord& size) = 0;
    virtual int GetFirstSlideNumber() = 0;
    virtual int SetFirstSlideNumber(int number) = 0;
    virtual int GetRuzuSpecialPlaceholders() = 0;
    virtual int SetRuzuSpecialPlaceholders(int flag) = 0;
    // -1 without a presentation.
    virtual int GetCommentAuthorId(const CQelStringW& name, const CQelStringW& initials) = 0;
    virtual CommentAuthor* FindCommentAuthor(int id) = 0;
    // Empty without a presentation.
    virtual const std::vector<Qel::Memory::SharePtr<CustomRuzu>>& GetCustomRuzuList() = 0;

protected:
    ~IZorPresentation() = default;
};

// Shape ids before and after a renumbering: kDroppedShapeId for a shape that
// went away.
using ZorShapeIdMap = ShapeIdMap;

class IZorShapeAnimationActor : public IUnknown
{
public:
    virtual int AddShapeAnimation(CZorSlidePage* slide, int shapeId, int optionValue, int newGroup,
                                  int startValue) = 0;
    virtual int CopyShapeAnimations(CZorSlidePage* target, CZorSlidePage* source,
                                    const std::vector<int>& newIds, const std::vector<int>& oldIds) = 0;
    virtual int IsShapeRepeating(int shapeId) = 0;
    virtual int SetShapeRepeating(int shapeId, int flag) = 0;
    virtual int HasWithPreviousAnimation(int shapeId) = 0;
    virtual int HasOwnClickTrigger(int shapeId) = 0;
    virtual int SetMediaAutoPlay(int shapeId) = 0;
    virtual int SetMediaClickPlay(int shapeId) = 0;
    virtual int RemapShapeIds(CZorSlidePage* slide, const ZorShapeIdMap& map) = 0;
    virtual int RemoveAnimationsOfForms(CZorSlidePage* slide, const Qel::Shape::Forms& forms) = 0;
    virtual int RemoveAnimationsOfShape(CZorSlidePage* slide, Qel::Shape::Form* shape) = 0;
    virtual int RemoveAnimationsOfSelection(CZorSlidePage* slide, IZorShapeScan* selection) = 0;

protected:
    ~IZorShapeAnimationActor() = default;
};

class IZorTakeOffDocumentManager : public IUnknown
{
public:
    virtual void SetMode(int mode) = 0;
    virtual int GetMode() = 0;
    virtual int AddTakeOffAnimation(CZorSlidePage* slide, Qel::Shape::Form* shape) = 0;

protected:
    ~IZorTakeOffDocumentManager() = default;
};
