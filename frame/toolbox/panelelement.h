// The elements of a command panel: one per element row of a panel layout
// table (QelPanelLayoutRecord). The base element is empty (size 0 by 0); a
// spacer is a fixed gap; a label shows an image and a one-line text; a
// separator is a vertical line; an item element wraps the control item of a
// command (made by the control-item factory) and hands it drawing, sizing,
// mouse input and state changes. Elements are laid out and owned by the
// command panel.
#pragma once

#include "frame/toolbox/toolboxdata.h"

#include <memory>
#include <string>
#include <vector>

class CHDrawCtx;
class CQelCommandPanel;
class CQelFrameCtrlItem;
class IQelFrameBar;
class IQelItemVisitor;
struct IQelGroupPickItem;
struct CQelFrameItemMsg;

class CQelPanelElement
{
public:
    CQelPanelElement() = default;
    virtual ~CQelPanelElement();
    CQelPanelElement(const CQelPanelElement&) = delete;
    CQelPanelElement& operator=(const CQelPanelElement&) = delete;

    // The bar that shows the panel: the owner bar of the element's item.
    // Set before Init.
    void SetHostBar(IQelFrameBar* bar) { m_hostBar = bar; }
    IQelFrameBar* GetHostBar() const { return m_hostBar; }
    // The command panel that holds the element (null: none); set before
    // Init.
    void SetPanel(CQelCommandPanel* panel) { m_panel = panel; }
    CQelCommandPanel* GetPanel() const { return m_panel; }
    // The kind of the layout group the element belongs to (2 large
    // buttons, 3 to 5 small rows, 8 separator); set before Init.
    void SetGroupKind(int kind) { m_groupKind = kind; }

    virtual void Draw(CHDrawCtx& ctx);
    virtual void Init(const QelPanelLayoutRecord& record);
    virtual SIZE CalcSize();
    // Whether the element is ready for its full width (an element that
    // still loads its content answers false).
    virtual bool IsReady() { return true; }
    virtual void SetRect(const RECT& rect) { m_rect = rect; }
    RECT GetRect() const { return m_rect; }
    // Offered extra width: the element widens by what it can use and
    // answers what is left (an element of a fixed width leaves it all).
    virtual int FitWidth(int width) { return width; }
    // Whether the element has reached its largest width.
    virtual bool IsAtMaxColumns() { return true; }
    virtual void VisitItems(int code, IQelItemVisitor* visitor);
    // Whether the element took the message.
    virtual bool OnMouseMessage(const CQelFrameItemMsg& msg);
    virtual void ClearHot() {}
    // Appends the element's item when its command id is id.
    virtual void CollectItemsById(int id, std::vector<CQelFrameCtrlItem*>& out);
    virtual void SetParentItem(CQelFrameCtrlItem* item);
    virtual void OnValueChanged(void* source, int value);
    virtual void ResetState(bool reset);
    // A query the panel passes to every element (ForwardToElements); the
    // elements answer 0.
    virtual int QueryElement(int a, int b)
    {
        (void)a, (void)b;
        return 0;
    }
    // The wrapped item (null for elements without one).
    virtual CQelFrameCtrlItem* GetItem() { return nullptr; }

    const QelPanelLayoutRecord& GetRecord() const { return m_record; }
    // The one-time preparation before the first layout.
    bool IsPrepared() const { return m_prepared; }
    void SetPrepared() { m_prepared = true; }

protected:
    QelPanelLayoutRecord m_record{};
    RECT m_rect{};
    IQelFrameBar* m_hostBar = nullptr;
    CQelCommandPanel* m_panel = nullptr;
    int m_groupKind = 0;
    bool m_prepared = false;
};

// Kind 1: a gap of `id` by `stringId` pixels.
class CQelPanelSpacer final : public CQelPanelElement
{
public:
    SIZE CalcSize() override;
};

// Kind 7: an image (the `id`'s image) and a one-line text.
class CQelPanelLabel final : public CQelPanelElement
{
public:
    void Init(const QelPanelLayoutRecord& record) override;
    SIZE CalcSize() override;
    void Draw(CHDrawCtx& ctx) override;
    const std::u16string& GetText() const { return m_text; }

private:
    bool GetImage(struct QelStripImage& image) const;
    std::u16string m_text;
    int m_imageId = 0;
    bool m_ruzuText = false;
    bool m_ruzuImage = false;
};

// Kind 8: a vertical separator line, 12 by 94.
class CQelPanelSeparator final : public CQelPanelElement
{
public:
    SIZE CalcSize() override;
    void Draw(CHDrawCtx& ctx) override;
    // The state of the command its host shows (0 without one).
    int GetCommandState() const;
};

class CQelImageTileGallery;

// Kind 11: the image-tile gallery of a gallery command and its picker (the
// row's id, its stringId the picker command, setStyle and clearStyle the
// least and most columns, extra the flags).
class CQelPanelGalleryElement final : public CQelPanelElement
{
public:
    CQelPanelGalleryElement();
    ~CQelPanelGalleryElement() override;

    void Init(const QelPanelLayoutRecord& record) override;
    SIZE CalcSize() override;
    void Draw(CHDrawCtx& ctx) override;
    void SetRect(const RECT& rect) override;
    bool OnMouseMessage(const CQelFrameItemMsg& msg) override;
    void ClearHot() override;
    int FitWidth(int width) override;
    bool IsAtMaxColumns() override;
    // The command-state pass meets the gallery as its facade.
    void VisitItems(int code, IQelItemVisitor* visitor) override;
    // Handed on to the picker command's item.
    void SetParentItem(CQelFrameCtrlItem* item) override;
    // The gallery's facade, asked for under the command face's id.
    IQelGroupPickItem* QueryFacade();
    CQelImageTileGallery* GetGallery() { return m_gallery.get(); }

private:
    class Host;
    std::unique_ptr<Host> m_host;
    std::unique_ptr<CQelImageTileGallery> m_gallery;
};

// Kinds 9, 10, 12 and the item kinds: the control item of a command.
class CQelPanelItemElement final : public CQelPanelElement
{
public:
    CQelPanelItemElement();
    ~CQelPanelItemElement() override;

    void Init(const QelPanelLayoutRecord& record) override;
    SIZE CalcSize() override;
    void Draw(CHDrawCtx& ctx) override;
    void SetRect(const RECT& rect) override;
    void VisitItems(int code, IQelItemVisitor* visitor) override;
    bool OnMouseMessage(const CQelFrameItemMsg& msg) override;
    void ClearHot() override;
    void CollectItemsById(int id, std::vector<CQelFrameCtrlItem*>& out) override;
    void SetParentItem(CQelFrameCtrlItem* item) override;
    void OnValueChanged(void* source, int value) override;
    void ResetState(bool reset) override;
    CQelFrameCtrlItem* GetItem() override { return m_item.get(); }

private:
    std::unique_ptr<CQelFrameCtrlItem> m_item;
};

// The element of a row kind; null when it cannot be made.
std::unique_ptr<CQelPanelElement> CreatePanelElement(int kind);

// The caption an element shows: cut where a mnemonic marker ("(&X)" or a
// lone '&') or an ellipsis of three dots begins.
std::u16string QelCutPanelCaption(const std::u16string& text);
// The text of a string resource of the program with its Unicode escapes
// expanded; empty for an id without text.
std::u16string QelLoadPanelString(int id);
