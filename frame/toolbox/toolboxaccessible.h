// The accessible objects of the toolbox bar: the bar (a grouping of the left
// scroll button, the toolbox set and the right scroll button) and the set
// (a tool bar of the toolbox's entries).
#pragma once

#include "frame/core/frameaccessible.h"

class CQelToolBox;

class CQelToolBoxSetAccessible final : public CQelFrameAccessible
{
public:
    explicit CQelToolBoxSetAccessible(CQelToolBox* bar) : m_bar(bar) {}

    int GetChildCount() override;
    HRESULT GetChildAccessible(int child, CQelFrameAccessible** out) override;
    HRESULT GetName(CQelStringW* name) override;
    HRESULT GetRole(int* role) override;

private:
    CQelToolBox* m_bar;
};

class CQelToolBoxBarAccessible final : public CQelFrameAccessible
{
public:
    explicit CQelToolBoxBarAccessible(CQelToolBox* bar) : m_bar(bar), m_set(bar) {}

    int GetChildCount() override;
    HRESULT GetChildAccessible(int child, CQelFrameAccessible** out) override;
    HRESULT GetName(CQelStringW* name) override;
    HRESULT GetChildName(int child, CQelStringW* name) override;
    HRESULT GetRole(int* role) override;
    HRESULT GetChildRole(int child, int* role) override;

private:
    enum class Child
    {
        None,
        LeftButton,
        Set,
        RightButton
    };
    Child ChildAt(int child);

    CQelToolBox* m_bar;
    CQelToolBoxSetAccessible m_set;
};
