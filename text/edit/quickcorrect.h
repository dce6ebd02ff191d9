// The quick correct manager: the process-wide autocorrect object. It keeps
// the keystrokes of a word typed in the wrong input mode (to replay them in
// the other mode) and finds web and e-mail addresses in typed text.
//
// Replaying keystrokes through the input method needs an input method that
// converts keys under program control; the desktop input methods here offer
// no such control, so Replay answers 0 and changes nothing.
#pragma once

#include "platform/base/wintypes.h"

// The autocorrect interface, in its slot order.
class IAutoCorrect
{
public:
    // Forwards to the operations of an optional autocorrect library; 0 when
    // none is registered.
    virtual LONG_PTR Forward2(LONG_PTR a, LONG_PTR b) = 0;
    virtual LONG_PTR Forward9(LONG_PTR a, LONG_PTR b, LONG_PTR c, LONG_PTR d, LONG_PTR e, LONG_PTR f,
                              LONG_PTR g, LONG_PTR h, LONG_PTR i) = 0;
    virtual LONG_PTR Forward6(LONG_PTR a, LONG_PTR b, LONG_PTR c, LONG_PTR d, LONG_PTR e, LONG_PTR f) = 0;
    // Records a virtual-key code with the Shift state; ignored once the list
    // holds kMaxKeys keys.
    virtual void PushKey(int key) = 0;
    // Appends to the text buffer (at most kMaxChars characters are kept).
    virtual void AppendText(const WCHAR* text) = 0;
    virtual void Reset() = 0;
    // Replays the recorded keys through the window's input method in the
    // other input mode; the number of characters stored in the target.
    virtual int Replay(HWND window, WCHAR* target, int capacity) = 0;
    // Copies the text buffer into the target (at most capacity characters
    // and a terminator); the number copied.
    virtual int GetText(WCHAR* target, int capacity) = 0;
    // 0 none, 1 a web address, 2 an e-mail address; the span in start and
    // count.
    virtual int FindAddress(const WCHAR* text, int length, int& start, int& count) = 0;
    virtual ~IAutoCorrect() = default;

    static constexpr int kMaxKeys = 260;
    static constexpr int kMaxChars = 260;
};

class CQCorrectMan final : public IAutoCorrect
{
public:
    using Function2 = LONG_PTR (*)(LONG_PTR, LONG_PTR);
    using Function6 = LONG_PTR (*)(LONG_PTR, LONG_PTR, LONG_PTR, LONG_PTR, LONG_PTR, LONG_PTR);
    using Function9 = LONG_PTR (*)(LONG_PTR, LONG_PTR, LONG_PTR, LONG_PTR, LONG_PTR, LONG_PTR, LONG_PTR,
                                   LONG_PTR, LONG_PTR);

    CQCorrectMan() = default;
    ~CQCorrectMan() override;
    CQCorrectMan(const CQCorrectMan&) = delete;
    CQCorrectMan& operator=(const CQCorrectMan&) = delete;

    // The one instance of the process.
    static CQCorrectMan& Instance();

    LONG_PTR Forward2(LONG_PTR a, LONG_PTR b) override;
    LONG_PTR Forward9(LONG_PTR a, LONG_PTR b, LONG_PTR c, LONG_PTR d, LONG_PTR e, LONG_PTR f, LONG_PTR g,
                      LONG_PTR h, LONG_PTR i) override;
    LONG_PTR Forward6(LONG_PTR a, LONG_PTR b, LONG_PTR c, LONG_PTR d, LONG_PTR e, LONG_PTR f) override;
    void PushKey(int key) override;
    void AppendText(const WCHAR* text) override;
    void Reset() override;
    int Replay(HWND window, WCHAR* target, int capacity) override;
    int GetText(WCHAR* target, int capacity) override;
    int FindAddress(const WCHAR* text, int length, int& start, int& count) override;

    // Switches the window's input mode between native and alphanumeric; the
    // mode switched to (1 native, 2 alphanumeric), 0 when the input mode
    // cannot be controlled (always here).
    static int ToggleImeMode(HWND window);

    int GetKeyCount() const { return m_keyCount; }
    int GetKey(int index) const { return index >= 0 && index < m_keyCount ? m_keys[index] : 0; }
    bool GetShift(int index) const { return index >= 0 && index < m_keyCount && m_shift[index]; }

    // The optional library's operations; nothing registers them.
    static Function6 s_function6;
    static Function9 s_function9;
    static Function2 s_function2;

private:
    HMODULE m_module = nullptr;
    int m_keys[kMaxKeys] = {};
    bool m_shift[kMaxKeys] = {};
    WCHAR m_text[kMaxChars + 1] = {};
    int m_keyCount = 0;
};
