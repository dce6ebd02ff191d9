// The add-in dialogs: the add-in dialog lists the add-in modules of the
// applications, registers new ones, changes and removes them and writes the
// list back only on OK; the register dialog edits one module, as a new one
// (register mode) or a listed one (change mode), and checks its library
// before it takes it.
#pragma once

#include "frame/core/dialogtemplates.h"
#include "frame/manager/addins/addinlist.h"

#include <string>

constexpr int kQelAddInList = 22273;
constexpr int kQelAddInAdd = 22220;
constexpr int kQelAddInChange = 22221;
constexpr int kQelAddInRemove = 22222;
constexpr int kQelAddInHeader = 22287;

constexpr int kQelRegisterKindCombo = 22285;
constexpr int kQelRegisterNameEdit = 22283;
constexpr int kQelRegisterPathEdit = 22212;
constexpr int kQelRegisterBrowse = 22220;
constexpr int kQelRegisterGroupText = 22284;
constexpr int kQelRegisterInUse = 22276;
constexpr int kQelRegisterNotInUse = 22275;
constexpr int kQelRegisterOK = 22204;
constexpr int kQelRegisterCancel = 22206;
constexpr int kQelRegisterKindLabel = 22290;

// The application code of a window class: 1, 2 and 3 for the three
// applications' main windows, 0 for any other.
int QelAddInApplicationCode(const std::u16string& windowClass);
// The application's name by code (0 to 6).
std::u16string QelAddInApplicationName(int code);
// Kinds 4 and 5 belong to the control application (codes 1-3 become 4-6),
// kinds 0 to 3 to the base application; the group follows the kind.
void QelNormalizeAddIn(int kind, int& application, int& group);

class CQelAddInDlg final : public TZorDialogEx
{
public:
    // activeWindowClass: the class of the window the dialog opens over.
    CQelAddInDlg(const std::u16string& activeWindowClass, bool readList = true);
    std::u16string GetCLSID() const override;
    std::u16string GetHelpTopicPath() const override;
    const QelHelpIdPair* GetHelpIdMap() const override;

    int GetApplicationCode() const { return m_application; }
    CQelAddInModuleList& GetList() { return m_list; }
    // The entry of a row of the list (null: none).
    const QelAddInModule* GetRowEntry(int row) const;
    void FillList();

protected:
    BOOL OnInitDialog() override;
    void OnCommand(int id, int code) override;
    void OnOK() override;

private:
    void UpdateButtons();
    // The one selected row; -1 (after the message) when none or several.
    int SingleSelection();
    void OnAdd();
    void OnChange();
    void OnRemove();

    int m_application = 0;
    CQelAddInModuleList m_list;
};

class CQelAddInRegisterDlg final : public TZorDialogEx
{
public:
    // registerMode: a new module; otherwise the entry changed.
    CQelAddInRegisterDlg(CQelAddInDlg* owner, bool registerMode, const QelAddInModule& entry);
    std::u16string GetCLSID() const override;
    std::u16string GetHelpTopicPath() const override;
    const QelHelpIdPair* GetHelpIdMap() const override;
    const QelAddInModule& GetValues() const { return m_values; }

protected:
    BOOL OnInitDialog() override;
    void OnCommand(int id, int code) override;

private:
    void Normalize();
    void UpdateOK();
    void OnBrowse();
    void OnRegister();

    CQelAddInDlg* m_owner;
    bool m_register;
    QelAddInModule m_changed; // the entry as listed (change mode)
    QelAddInModule m_values;  // the working values
};
