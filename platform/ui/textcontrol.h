// The controls that take typed text on the frame's bars and pop-ups: a
// one-line edit box, a combo box with an edit part and a list, and a
// multi-line text box with a vertical scroll bar. Each is a real GTK widget
// (GtkEntry, GtkComboBoxText with an entry, GtkTextView in a scrolled
// window) placed on the control layer above its host window's drawing area
// at a rectangle of the host's client coordinates, so typing, selection,
// input methods and the clipboard are the toolkit's.
//
// The control keeps its own state (text, list, selection, focus, enabled)
// and mirrors it into the widget; without a display (or before it has a
// host) it has no widget and the same state answers, so the logic above it
// runs in tests as it does on screen. The widget's signals come back through
// the same entry points a test calls: Type, Key, ChooseEntry and Focus.
//
// Keys: Enter commits the text (the sink hears it, the focus goes back to
// the host's area); Escape puts back the text last set or committed and
// hands the focus back; Up and Down (Page Up and Page Down ten times)
// ask the sink to step the value when the control steps; Tab and Shift+Tab
// let the sink move the focus to its neighbour. A multi-line control keeps
// Enter and the arrows for itself and only reports Escape.
#pragma once

#include "platform/base/wintypes.h"

#include <memory>
#include <string>
#include <vector>

enum class QelTextControlKind
{
    Edit,
    Combo,
    Multiline,
};

class IQelTextControlSink
{
public:
    // Enter in the edit part, or an entry chosen from the list: the text
    // shown is now the committed one.
    virtual void OnTextCommit() = 0;
    // Escape: the committed text is back.
    virtual void OnTextRevert() {}
    // Escape in a multi-line control, which keeps its text: the sink
    // decides (it may destroy the control).
    virtual void OnTextEscape() {}
    // The user changed the text (typing, pasting).
    virtual void OnTextEdited() {}
    // A step of the value (Up +1, Down -1, Page Up +10, Page Down -10, the
    // wheel); false when the sink does not step.
    virtual bool OnTextStep(int delta)
    {
        (void)delta;
        return false;
    }
    // The control gained (true) or lost the keyboard focus.
    virtual void OnTextFocus(bool focus) { (void)focus; }
    // A click on the unit button of a combo box with spin buttons.
    virtual void OnUnitButton() {}
    // A combo box's list dropped down (true) or closed.
    virtual void OnTextDropDown(bool shown) { (void)shown; }
    // Tab (back: Shift+Tab): the sink may hand the focus to the next
    // control of its group; false leaves the key to the toolkit.
    virtual bool OnTextTab(bool back)
    {
        (void)back;
        return false;
    }

protected:
    ~IQelTextControlSink() = default;
};

class CQelTextControl
{
public:
    CQelTextControl(QelTextControlKind kind, IQelTextControlSink* sink);
    ~CQelTextControl();
    CQelTextControl(const CQelTextControl&) = delete;
    CQelTextControl& operator=(const CQelTextControl&) = delete;

    QelTextControlKind GetKind() const { return m_kind; }
    bool HasWidget() const { return m_widget != nullptr; }

    // The window whose drawing area the control floats over (null: none);
    // with a display the widget moves onto that window's control layer.
    void SetHost(HWND host);
    HWND GetHost() const { return m_host; }
    // The control's rectangle in the host's client coordinates.
    void SetRect(const RECT& rect);
    RECT GetRect() const { return m_rect; }
    // Shown while its item is on screen; hidden controls take no input.
    void Show(bool show);
    bool IsShown() const { return m_shown; }
    void Enable(bool enable);
    bool IsEnabled() const { return m_enabled; }
    void SetReadOnly(bool readOnly);
    bool IsReadOnly() const { return m_readOnly; }
    // A multi-line control's vertical scroll bar (shown when the text does
    // not fit, hidden for good when false).
    void SetScrollBar(bool shown);
    bool HasScrollBar() const { return m_scrollBar; }
    // The background colour of a multi-line control (0x00BBGGRR).
    void SetBackground(COLORREF color);
    // A combo box's spin buttons: an up and a down arrow after the box
    // and, while a unit label is set, a unit button showing it after them.
    // They take the right end of the control's rectangle.
    void SetSpinButtons(bool shown);
    bool HasSpinButtons() const { return m_spin; }
    void SetUnitLabel(const std::u16string& label);
    const std::u16string& GetUnitLabel() const { return m_unitLabel; }
    // The width the spin buttons take (0 without them).
    int GetSpinButtonsWidth() const;

    // The text shown. SetText also makes it the committed text that Escape
    // puts back.
    void SetText(const std::u16string& text);
    const std::u16string& GetText() const { return m_text; }
    const std::u16string& GetCommittedText() const { return m_committed; }
    // Shows the text without making it the committed one (a value
    // normalised while typing).
    void ReplaceText(const std::u16string& text);
    // The selection in UTF-16 units; end -1 up to the end.
    void SetSel(int start, int end);
    void GetSel(int* start, int* end) const;
    // The caret to the start, nothing selected.
    void MoveCaretHome() { SetSel(0, 0); }
    void SelectAll() { SetSel(0, -1); }

    // The control's own history of the user's changes (typing, cutting,
    // pasting; a run of typed characters is one step up to the next space
    // or line break): Undo takes the last step back, Redo makes it again.
    // Text set by the program starts the history afresh. False when there
    // is nothing to take back (make again) or the control is read-only.
    bool Undo();
    bool Redo();
    bool CanUndo() const { return !m_readOnly && !m_undo.empty(); }
    bool CanRedo() const { return !m_readOnly && !m_redo.empty(); }
    // The clipboard: the selection is copied as text (and removed by Cut);
    // Paste puts the clipboard's text in place of the selection. With a
    // widget the toolkit's text view does it; without one the process's
    // clipboard. Cut and Paste change nothing in a read-only control.
    void Cut();
    void Copy();
    void Paste();

    // The list of a combo box.
    int GetCount() const { return int(m_entries.size()); }
    // Inserts before index (-1 or past the end: appends) with the entry's
    // image (-1: none); the index taken.
    int InsertString(int index, const std::u16string& text, int image = -1);
    int AddString(const std::u16string& text) { return InsertString(-1, text); }
    // False for an index outside the list.
    bool DeleteString(int index);
    void ResetContent();
    // The entry's text; empty for an index outside the list.
    std::u16string GetString(int index) const;
    // The entry whose text equals text (case folded), searched after
    // start (-1: from the first); -1 when none.
    int FindStringExact(int start, const std::u16string& text) const;
    // The images of a combo box: cells `width` wide of a strip (not owned:
    // it outlives the control or is replaced first; null: none). An entry
    // shows the cell of its image index beside its text (-1: none); the
    // edit part shows the cell of the edit image.
    void SetImageStrip(HBITMAP strip, int width);
    HBITMAP GetImageStrip() const { return m_imageStrip; }
    int GetImageWidth() const { return m_imageWidth; }
    bool SetEntryImage(int index, int image);
    // -1 for an index outside the list or an entry without an image.
    int GetEntryImage(int index) const;
    void SetEditImage(int image);
    int GetEditImage() const { return m_editImage; }

    // The selected entry (-1 none); selecting shows its text (committed).
    int GetCurSel() const { return m_curSel; }
    bool SetCurSel(int index);
    bool IsDroppedDown() const;

    // The keyboard focus.
    bool HasFocus() const { return m_focus; }
    void SetFocus();
    // Gives the focus back to the host's area.
    void KillFocus();

    // Input, as the widget reports it (tests call these directly).
    // The user typed: the text becomes the shown text.
    void Type(const std::u16string& text);
    // A key (VK_RETURN, VK_ESCAPE, VK_UP, VK_DOWN, VK_PRIOR, VK_NEXT); true
    // when the control used it.
    bool Key(int virtualKey);
    // Tab or Shift+Tab (back); true when the sink moved the focus on.
    bool Tab(bool back) { return m_sink && m_sink->OnTextTab(back); }
    // The user chose an entry of the list.
    void ChooseEntry(int index);
    void Focus(bool focus);
    // A click on the up (+1) or down (-1) spin arrow: the sink steps the
    // value; false when there are no spin buttons or the sink did not step.
    bool PressSpin(int delta);
    // A click on the unit button; false when there is none.
    bool PressUnitButton();
    // The list of a combo box dropped down or closed.
    void DropDown(bool shown);

    // The widget itself (a GtkWidget), for the layer's own signal handlers.
    void* GetWidget() const { return m_widget; }

private:
    void MakeWidget();
    void DropWidget();
    void PlaceWidget();
    void PushText();
    void PushList();
    // The history's step before a change of the text by the user.
    void NoteUserChange(const std::u16string& before, const std::u16string& after);
    // The text (and its caret) that undo or redo brings back.
    void RestoreState(const std::u16string& text, int selStart, int selEnd);
    // The headless clipboard: the selected text in and out.
    void CopySelection();
    void PasteText(const std::u16string& text);

    struct TextState
    {
        std::u16string text;
        int selStart = 0;
        int selEnd = 0;
    };

    QelTextControlKind m_kind;
    IQelTextControlSink* m_sink;
    HWND m_host = nullptr;
    RECT m_rect{};
    bool m_shown = false;
    bool m_enabled = true;
    bool m_readOnly = false;
    bool m_scrollBar = true;
    bool m_focus = false;
    COLORREF m_background = 0xFFFFFF;
    std::u16string m_text;
    std::u16string m_committed;
    int m_selStart = 0;
    int m_selEnd = 0;
    std::vector<std::u16string> m_entries;
    std::vector<int> m_entryImages;
    HBITMAP m_imageStrip = nullptr;
    int m_imageWidth = 0;
    int m_editImage = -1;
    // The list's image renderer (a GtkCellRenderer), made with the strip.
    void* m_imageRenderer = nullptr;
    int m_curSel = -1;
    std::vector<TextState> m_undo;
    std::vector<TextState> m_redo;
    // The last step was typing that the next typed character continues.
    bool m_typing = false;
    int m_typingEnd = -1;
    bool m_spin = false;
    std::u16string m_unitLabel;
    // Set while the layer itself writes into the widget (its signals are
    // then no user input).
    int m_pushing = 0;
    bool m_fromWidget = false;
    // GtkWidget*: the outer widget (placed on the layer) and the one that
    // holds the text; null without a display.
    void* m_widget = nullptr;
    void* m_textWidget = nullptr;
    // The spin buttons' box and its unit button (GtkWidget*), placed beside
    // the outer widget.
    void* m_spinWidget = nullptr;
    void* m_unitWidget = nullptr;
    struct Signals;
    friend struct Signals;

    // The widget's half, defined by the toolkit that makes the widgets (the
    // GTK back end) and called only through it.
    friend class CQelGtkToolkit;
    void GtkMake();
    void GtkDrop();
    void GtkPlace();
    void GtkPushText();
    void GtkPushList();
    void GtkEnable();
    void GtkSetReadOnly();
    void GtkSetScrollBar();
    void GtkSetBackground();
    void GtkSetSel();
    void GtkGetSel(int* start, int* end) const;
    void GtkInsert(int index);
    void GtkRemove(int index);
    void GtkSetActive();
    bool GtkIsDroppedDown() const;
    void GtkFocus();
    // The text view's (entry's) own clipboard operations; kind 0 cut, 1
    // copy, 2 paste.
    void GtkClipboard(int kind);
};

// The font families the text system offers, sorted (case folded) and each
// once; empty when it offers none.
std::vector<std::u16string> QelListFontFamilies();
// The resolution of the screen in dots per inch (96 without a display or
// when the desktop gives none).
double QelGetScreenDpi();
// Whether the user's locale measures in inches (else in centimetres).
bool QelLocaleMeasuresInInches();
