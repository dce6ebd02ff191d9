// CZorPresentationActor: the marker's editing face on the presentation. It
// adds, inserts, removes and moves slide masters, layouts and slides, builds
// a slide on a layout as a copy of another slide and reads and changes the
// presentation-wide settings. It keeps no state: every call reads the
// document's presentation through the marker and does nothing (answering 0,
// an empty pointer, an empty list or -1) when there is none.
#pragma once

#include "document/pages/presentation.h"
#include "formats/marker/izoractors.h"
#include "platform/win/refcounted.h"

class IZorMarkerEdits;
class CZorUndoRecorder;

class CZorPresentationActor final : public CQelNotCounted<IZorPresentation>
{
public:
    explicit CZorPresentationActor(IZorMarkerEdits* marker);
    ~CZorPresentationActor();

    [[nodiscard]] HRESULT QueryInterface(REFIID iid, void** out) override;

    const Qel::Memory::SharePtrList<CZorSlideMaster>& GetMasterList() override;
    int AddMaster(const Qel::Memory::SharePtr<CZorSlideMaster>& master) override;
    int InsertMaster(const Qel::Memory::SharePtr<CZorSlideMaster>& master, int index) override;
    Qel::Memory::SharePtr<CZorSlideMaster> RemoveMasterAt(int index) override;
    Qel::Memory::SharePtr<CZorSlideMaster>
    RemoveMaster(const Qel::Memory::SharePtr<CZorSlideMaster>& master) override;
    int InsertLayout(const Qel::Memory::SharePtr<CZorSlideLayout>& layout, int index,
                     CZorSlideMaster* master) override;
    int SetSlideVisible(CZorSlidePage* slide, int flag) override;
    const Qel::Memory::SharePtrList<CZorSlidePage>& GetSlideList() override;
    int InsertSlide(const Qel::Memory::SharePtr<CZorSlidePage>& slide, int index) override;
    int InsertSlides(const std::vector<Qel::Memory::SharePtr<CZorSlidePage>>& slides, int index) override;
    Qel::Memory::SharePtr<CZorSlidePage>
    RemoveSlide(const Qel::Memory::SharePtr<CZorSlidePage>& slide) override;
    int InsertSlidePlain(const Qel::Memory::SharePtr<CZorSlidePage>& slide, int index) override;
    [[nodiscard]] std::unique_ptr<CZorSlidePage>
    CreateSlideFromSlide(CZorSlidePage* source, CZorSlideLayout* layout, int flag) override;
    int CopySlideContent(CZorSlidePage* target, CZorSlidePage* source, int flag) override;
    const Qel::Memory::SharePtrList<CZorNotesMaster>& GetNotesMasterList() override;
    const Qel::Memory::SharePtrList<CZorHandoutMaster>& GetHandoutMasterList() override;
    int GetSlideSize(SlideSizeRecord& out) override;
    int SetSlideSize(const SlideSizeRecord& size) override;
    int GetNotesSize(SlideSizeRecord& out) override;
    int SetNotesSize(const SlideSizeRecord& size) override;
    int GetFirstSlideNumber() override;
    int SetFirstSlideNumber(int number) override;
    int GetRuzuSpecialPlaceholders() override;
    int SetRuzuSpecialPlaceholders(int flag) override;
    int GetCommentAuthorId(const CQelStringW& name, const CQelStringW& initials) override;
    CommentAuthor* FindCommentAuthor(int id) override;
    const std::vector<Qel::Memory::SharePtr<CustomRuzu>>& GetCustomRuzuList() override;

private:
    PresentationModel* Presentation() const;
    void NotifySite() const;
    // Where each change is recorded before it is made (null: nowhere).
    CZorUndoRecorder* Recorder() const;
    // Removes the header and footer placeholders of a slide on its master's
    // first layout when the presentation hides them on title slides.
    void PrepareTitleSlide(CZorSlidePage& slide);
    // The placement of an inserted slide: placeholders refreshed, comments
    // rebuilt against this presentation's authors.
    void FinishInsertedSlide(CZorSlidePage& slide);

    IZorMarkerEdits* m_marker;
    // What the list getters answer without a presentation.
    const Qel::Memory::SharePtrList<CZorSlideMaster> m_noMasters;
    const Qel::Memory::SharePtrList<CZorSlidePage> m_noSlides;
    const Qel::Memory::SharePtrList<CZorNotesMaster> m_noNotesMasters;
    const Qel::Memory::SharePtrList<CZorHandoutMaster> m_noHandoutMasters;
    const std::vector<Qel::Memory::SharePtr<CustomRuzu>> m_noCustomShows;
};
