// Undo items: one recorded change of a document that can be taken back and
// made again. IZorUndoItem is what the undo manager keeps and calls;
// CZorUndoItem gives the common behaviour (counting, interface queries, the
// undo and redo frame around the class's Apply); CZorUndoItemNull changes
// nothing and serves as a step's label and as a separator.
//
// Most items exchange the state they keep with the document's, so undo and
// redo run the same exchange and the next call reverses the last one.
#pragma once

#include "foundation/string/qelstring.h"
#include "foundation/type/shortpair.h"
#include "platform/base/wintypes.h"
#include "platform/win/refcounted.h"
#include "platform/win/unknown.h"

class CZorDocument;
class IZorMarker;
struct IZorDocument;

// {91784A04-F114-495E-92E8-F274008BC9C3}
constexpr IID IID_IZorUndoItem = {
    0x91784A04, 0xF114, 0x495E, {0x92, 0xE8, 0xF2, 0x74, 0x00, 0x8B, 0xC9, 0xC3}};

class IZorUndoItem : public IUnknown
{
public:
    // The kind of edit.
    virtual int GetCode() = 0;
    // Copies the description, terminated, into a buffer of capacity units (an
    // empty text when it does not fit); 1 (0 for the null item).
    virtual int GetDescription(WCHAR* buffer, int capacity) = 0;
    // Called on the stored item with a newcomer; non-zero when it absorbed it.
    virtual int Merge(IZorDocument* owner, IZorUndoItem* item) = 0;
    // 1 when the change was taken back (made again); 0 when it could not run.
    virtual int Undo(IZorMarker* marker) = 0;
    virtual int Redo(IZorMarker* marker) = 0;
    // Called once when the manager stores the item with a marker.
    virtual void OnRecorded(IZorMarker* marker) = 0;

protected:
    virtual ~IZorUndoItem() = default;
};

// The in-place text editor's caret and selection as it saves them: the
// anchor of the selection in words 0 and 1, the caret in words 2 and 3.
struct ZorCaretRecord
{
    uint16_t words[4] = {};
    int32_t value = 0;

    // Whether the record holds a selected range: its anchor and its caret
    // differ in either of their two values.
    bool HoldsRange() const
    {
        return Qel::Type::ShortPairDiffers({SHORT(words[0]), SHORT(words[1])},
                                           {SHORT(words[2]), SHORT(words[3])});
    }
};

// Counted with the shared atomic count: a recorded step can be released on
// another thread than the one that made it.
class CZorUndoItem : public CQelRefCounted<IZorUndoItem>
{
public:
    [[nodiscard]] HRESULT QueryInterface(REFIID iid, void** out) override;
    int Merge(IZorDocument* owner, IZorUndoItem* item) override;
    int Undo(IZorMarker* marker) override { return Run(marker, 1); }
    int Redo(IZorMarker* marker) override { return Run(marker, 0); }
    void OnRecorded(IZorMarker*) override {}

    // A hook before Apply; nothing in every class so far.
    virtual void BeforeApply(IZorMarker*, int) {}
    // The class's own undo (flag 1) or redo (flag 0); non-zero when done.
    virtual int Apply(IZorMarker* marker, int undo) = 0;
    // No item absorbs another.
    virtual int MergeWith(CZorDocument*, CZorUndoItem*) { return 0; }

    int GetEditFlag() const { return m_editFlag; }
    const ZorCaretRecord& GetCaretRecord() const { return m_caret; }
    void SetEditState(int flag, const ZorCaretRecord& caret)
    {
        m_editFlag = flag;
        m_caret = caret;
    }
    // The view's in-place text editing as the change is recorded: whether a
    // text is edited and, when one is, its caret and selection. Both stay 0
    // without an editing view.
    void CaptureEditState(IZorMarker* marker);
    // The last step of an Apply: when a text was edited at record time the
    // editing comes back. A view that no longer edits begins editing again
    // on the one selected shape's text; then an editor with its window shown
    // is updated, any other takes the caret and selection recorded.
    void RestoreEditState(IZorMarker* marker) const;

    // Brings the view back to the view mode an item recorded (1 to 6) by
    // running the view command through the engine's actions; nothing when
    // the site shows it already or the mode is outside 1 to 6. The command
    // runner is registered by the command layer (null: none).
    static void EnsureViewMode(IZorMarker* marker, int mode);
    using ViewCommandRunner = void (*)(int command, IZorMarker* marker);
    static void SetViewCommandRunner(ViewCommandRunner runner);
    // Runs a command of the views with the marker through that runner.
    static void RunViewCommand(int command, IZorMarker* marker);
    // The command that switches to a view mode; 0 outside 1 to 6.
    static int ViewCommandOf(int mode);

protected:
    CZorUndoItem() { QelModuleLock(); }
    ~CZorUndoItem() override { QelModuleUnlock(); }

    static int CopyDescription(const CQelStringW& text, WCHAR* buffer, int capacity);

private:
    int Run(IZorMarker* marker, int undo);

    int m_editFlag = 0;
    ZorCaretRecord m_caret;
};

// Changes nothing; code 114 refreshes every page and view on both undo and
// redo.
class CZorUndoItemNull final : public CZorUndoItem
{
public:
    // A new item with one reference.
    [[nodiscard]] static QelRefHolder<CZorUndoItemNull>
    Create(int code = 0, const CQelStringW& description = CQelStringW());

    int GetCode() override { return m_code; }
    int GetDescription(WCHAR* buffer, int capacity) override;
    int Apply(IZorMarker* marker, int undo) override;

    void SetCode(int code) { m_code = code; }
    void SetDescription(const CQelStringW& description) { m_description = description; }

private:
    CZorUndoItemNull() = default;
    int m_code = 0;
    CQelStringW m_description;
};
