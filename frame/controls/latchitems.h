// Latch buttons: a toolbar button with two commands. A click runs the
// item's own command; a double click latches the button pressed and checked
// and its release sends the second command (the descriptor's first
// parameter word) to the host window; the next press unlatches it. The
// text variant takes its caption from the string resource of the
// descriptor's second parameter word, and is the base of every container
// item.
#pragma once

#include "frame/controls/ctrlitem.h"

class CQelLatchButtonItem : public CQelFrameCtrlItem
{
public:
    explicit CQelLatchButtonItem(const CQelCommandInfo& info) : CQelFrameCtrlItem(info) {}

    bool Execute(const CQelFrameItemMsg& msg) override;
    bool OnMouseButton(const CQelFrameItemMsg& msg) override;
    bool IsLatched() const { return m_latched; }

protected:
    // The latched command id (0: the item is a plain button).
    int GetLatchedCommand() const;

private:
    bool m_latched = false;
};

class CQelLatchTextButtonItem : public CQelLatchButtonItem
{
public:
    explicit CQelLatchTextButtonItem(const CQelCommandInfo& info);
};
