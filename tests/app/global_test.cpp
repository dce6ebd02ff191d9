/*
 * Runs the program's settings object, CZorGlobal, against settings files that belong to the test.
 * A test usually fills the user's or the machine's file, builds a CZorGlobal, which loads its
 * options from there, reads or changes values through the accessors, and looks at the user's keys
 * again after SaveOptions. The stores must therefore be ready before the object is built. Other
 * tests cover values remembered in memory, and the services the object offers the document model
 * and the undo items while it lives. Those registrations and the engine pointer are shared by the
 * whole process, so the tests check or restore them at their end.
 */
#include "app/settings/global.h"
#include "app/settings/optiongroups.h"
#include "app/settings/registrypaths.h"
#include "apptestsupport.h"
#include "document/model/docglobals.h"
#include "document/model/docsummary.h"
#include "document/model/doctextbody.h"
#include "document/model/textservices.h"
#include "document/operations/pageoperations.h"
#include "editing/marker/marker.h"
#include "editing/undo/settingundoitems.h"
#include "editing/undo/undoitem.h"
#include "editing/undo/undomanager.h"
#include "formats/engine/zorengine.h"
#include "platform/base/baselibrary.h"
#include "text/fonts/scriptclass.h"
#include "text/model/docbodyprops.h"
#include "text/model/doctextprops.h"
#include "text/model/doctextruns.h"

#include <sys/stat.h>

namespace GlobalTest {

// Groups the options have not: the one after the last and one further on.
constexpr DWORD kGroupAfterLast = kOptionGroupOther + 1;
constexpr DWORD kNoSuchGroup = kOptionGroupOther + 5;

// One option with the value and the item type it must have when nothing is stored. The type is
// checked as well because other code reads the options as a parameter set, where a wrong type
// would not show in the number.
struct Default
{
    DWORD group;
    DWORD item;
    LONG value;
    WORD type;
};

// On and off switches have type 6 and counts type 8; the document format alone has type 9. A new
// option needs its row here, or its default goes unchecked.
const Default kDefaults[] = {
    {kOptionGroupEdit, ZorEditOption::UndoCount, 20, 8},
    {kOptionGroupEdit, ZorEditOption::RecentCount, 9, 8},
    {kOptionGroupEdit, ZorEditOption::DrawResize, 0, 6},
    {kOptionGroupEdit, ZorEditOption::AutoTitle, 1, 6},
    {kOptionGroupEdit, ZorEditOption::AutoBody, 1, 6},
    {kOptionGroupEdit, ZorEditOption::SmartTag, 1, 6},
    {kOptionGroupEdit, ZorEditOption::RuzuTempDoc, 1, 6},
    {kOptionGroupFile, ZorFileOption::AutoSave, 1, 6},
    {kOptionGroupFile, ZorFileOption::AutoSaveMinutes, 10, 8},
    {kOptionGroupFile, ZorFileOption::IdleAutoSave, 1, 6},
    {kOptionGroupFile, ZorFileOption::IdleAutoSaveSeconds, 30, 8},
    {kOptionGroupFile, ZorFileOption::Compress, 1, 6},
    {kOptionGroupFile, ZorFileOption::Backup, 0, 6},
    {kOptionGroupFile, ZorFileOption::SavePassword, 0, 6},
    {kOptionGroupFile, ZorFileOption::WarnTempFolder, 0, 6},
    {kOptionGroupFile, ZorFileOption::Resolution, 0, 6},
    {kOptionGroupFile, ZorFileOption::ResolutionValue, 1, 8},
    {kOptionGroupFile, ZorFileOption::DocumentFormat, 0, 9},
    {kOptionGroupFont, ZorFontOption::Preview, 1, 6},
    {kOptionGroupFont, ZorFontOption::Recent, 1, 6},
    {kOptionGroupFont, ZorFontOption::RecentCount, 5, 8},
    {kOptionGroupFont, ZorFontOption::UseCategory, 0, 6},
    {kOptionGroupOther, ZorOtherOption::RuzuDialog, 1, 6},
    {kOptionGroupOther, ZorOtherOption::RuzuLivePreview, 1, 6},
    {kOptionGroupOther, ZorOtherOption::LobbyStyle, 0, 6},
};

// GetOptionInt gives only the number, so the type is found by copying all options into a fresh set
// and looking in the group's subset. A missing group or item gives 0, which matches no type in the
// table.
WORD TypeOf(CZorGlobal& global, DWORD group, DWORD item)
{
    CQelParameterSet options;
    options.Attach(CreateParameterSet(0));
    global.GetOptions(options.Get());
    IQelParameterSet* set = options->GetSubSet(group);
    ParameterItem value;
    return set && set->GetItem(item, &value) ? value.type : WORD(0);
}

// The expected user name is asked of the system at run time, since it differs between machines. A
// failed lookup gives an empty name.
std::u16string LoginName()
{
    WCHAR name[261] = {};
    DWORD size = 261;
    if (!QelGetUserName(name, &size)) return {};
    return name;
}

// A value of the machine's settings file.
std::string MachineValue(const char* key, const char* name, DWORD value)
{
    // The fixed parts take 18 characters, so a name of up to 45 fits beside the terminator. A
    // longer one would be cut by snprintf and lose its line end, which would spoil the settings
    // text.
    char line[64];
    std::snprintf(line, sizeof line, "\"%s\"=dword:%08X\n", name, unsigned(value));
    return std::string("[") + key + "]\n" + line;
}

// 0xDEAD stands for a value that is not there. It is returned explicitly on failure, so the answer
// does not depend on what a failed read leaves in the variable. No test may store 0xDEAD itself.
DWORD UserDword(int row, const WCHAR* name)
{
    CQelRegistry key(ZorRegPath(row), HKEY_CURRENT_USER);
    DWORD value = 0xDEAD;
    return key.GetDwordValue(nullptr, name, &value) ? value : 0xDEAD;
}

// ASSERT_TRUE returns from the function it stands in, so this helper must return void, and a
// failed write ends the helper but not the calling test.
void SetUserDword(int row, const WCHAR* name, DWORD value)
{
    CQelRegistry key(ZorRegPath(row), HKEY_CURRENT_USER);
    ASSERT_TRUE(key.WriteDwordValue(nullptr, name, value));
}

class Global : public SettingsFiles
{};

TEST_F(Global, AnEmptyStoreAnswersEveryDefaultAndSavingWritesThem)
{
    CZorGlobal global;
    for (const Default& d : kDefaults) {
        // No default is -99, so an accessor that reports success without writing the value is
        // caught.
        LONG value = -99;
        EXPECT_EQ(global.GetOptionInt(d.group, d.item, &value), 1);
        EXPECT_EQ(value, d.value) << std::hex << d.group << " " << d.item;
        EXPECT_EQ(TypeOf(global, d.group, d.item), d.type) << std::hex << d.group << " " << d.item;
    }
    std::u16string text;
    const std::u16string login = LoginName();
    global.GetOptionString(kOptionGroupUser, ZorUserOption::UserName, &text);
    EXPECT_EQ(text, login);
    global.GetOptionString(kOptionGroupUser, ZorUserOption::UserInitial, &text);
    // The login is not known beforehand, so the expected initial comes from the same rule; fixed
    // names are tried in UserInformationDefaults.
    EXPECT_EQ(text, DefaultUserInitial(login));
    // The company has a source of its own in the machine's file, the registered organization, but
    // here that holds nothing either.
    for (DWORD item : {ZorUserOption::DivisionName, ZorUserOption::AdminName, ZorUserOption::CompanyName}) {
        global.GetOptionString(kOptionGroupUser, item, &text);
        EXPECT_EQ(text, u"") << item;
    }
    EXPECT_EQ(TypeOf(global, kOptionGroupOther, ZorOtherOption::RunText), PARAM_STRING);
    EXPECT_EQ(global.GetFontPreview(), 1);
    EXPECT_EQ(global.GetFontRecentCount(), 5);

    // Nothing was changed, yet saving writes the defaults, because there is no file to preserve. A
    // damaged file is treated differently in a later test.
    global.SaveOptions();
    EXPECT_EQ(UserDword(kRegRowFonts, u"OptionFontUseCategory"), 0u);
    EXPECT_EQ(UserDword(kRegRowAppState, u"SaveDocumenFormat"), 0u);
    EXPECT_EQ(UserDword(kRegRowProgram, u"OptionFileCompress"), 1u);
    EXPECT_EQ(UserDword(kRegRowProgram, u"OptionEditUndoCount"), 20u);
    EXPECT_EQ(UserDword(kRegRowProgram, u"OptionEtcLobbyStyle"), 0u);
    EXPECT_EQ(UserDword(kRegRowProgramPolicy, u"OptionFileAutoSave"), 0xDEADu); // never the policy keys
    CQelRegistry program(ZorRegPath(kRegRowProgram), HKEY_CURRENT_USER);
    ASSERT_TRUE(program.GetStringValue(nullptr, u"UserName", text));
    EXPECT_EQ(text, login);
}

TEST_F(Global, PoliciesComeFirstMachineWideBeforeTheUsers)
{
    const char* machinePolicy = "Software\\Policies\\Marrowdell\\PellimoreViewer\\Program";
    const char* machineValue = "Software\\Brimvale\\PellimoreViewer\\Program";
    struct Case
    {
        // The first four fields say where a value is stored, with -1 for nowhere. The loop only
        // tests their sign and writes the literals 1 to 4 itself, so a changed number in the table
        // needs the same change below.
        LONG machinePolicy, userPolicy, userValue, machineDefault, expected;
    };
    // Each row removes the strongest source of the row before. In the second, the user's policy 2
    // wins over the user's value 3 and the machine's 4; in the last, nothing is stored and the
    // built-in 10 minutes remain.
    const Case cases[] = {
        {1, 2, 3, 4, 1}, {-1, 2, 3, 4, 2}, {-1, -1, 3, 4, 3}, {-1, -1, -1, 4, 4}, {-1, -1, -1, -1, 10},
    };
    for (const Case& c : cases) {
        // The expected value is different in every row and so serves as a suffix for a fresh pair
        // of files. With shared files, the user's policy written for the second row would still
        // win in the third.
        QelRegistrySetFiles(user + std::to_string(c.expected), machine + std::to_string(c.expected));
        std::string machineText;
        if (c.machinePolicy >= 0) machineText += MachineValue(machinePolicy, "OptionFileAutoSaveMinute", 1);
        if (c.machineDefault >= 0) machineText += MachineValue(machineValue, "OptionFileAutoSaveMinute", 4);
        WriteText(machine + std::to_string(c.expected), machineText);
        if (c.userPolicy >= 0) SetUserDword(kRegRowProgramPolicy, u"OptionFileAutoSaveMinute", 2);
        if (c.userValue >= 0) SetUserDword(kRegRowProgram, u"OptionFileAutoSaveMinute", 3);
        // Built only now, after both files are filled, because the options are loaded on
        // construction.
        CZorGlobal global;
        LONG value = 0;
        global.GetOptionInt(kOptionGroupFile, ZorFileOption::AutoSaveMinutes, &value);
        EXPECT_EQ(value, c.expected);
    }

    // The policy wins at every start, over what the user's key holds, and
    // saving writes the value in force to the user's key.
    QelRegistrySetFiles(user, machine);
    // The two values must differ, and neither may be the default 10, so that the 5 read below can
    // only come from the policy.
    SetUserDword(kRegRowProgramPolicy, u"OptionFileAutoSaveMinute", 5);
    SetUserDword(kRegRowProgram, u"OptionFileAutoSaveMinute", 15);
    {
        CZorGlobal global;
        LONG value = 0;
        global.GetOptionInt(kOptionGroupFile, ZorFileOption::AutoSaveMinutes, &value);
        EXPECT_EQ(value, 5);
        global.SaveOptions();
    }
    EXPECT_EQ(UserDword(kRegRowProgram, u"OptionFileAutoSaveMinute"), 5u);

    // The document format: the frame's policy and value.
    WriteText(
        machine,
        MachineValue("Software\\Policies\\Marrowdell\\PellimoreViewer\\8.0\\PellimoreViewerFrame\\AppState",
                     "SaveDocumenFormat", 3) +
            MachineValue(machineValue, "OptionFileCompress", 0));
    // The user's 2 has to lose against the 3 of the machine's policy written above.
    SetUserDword(kRegRowAppState, u"SaveDocumenFormat", 2);
    CZorGlobal global;
    LONG value = 0;
    global.GetOptionInt(kOptionGroupFile, ZorFileOption::DocumentFormat, &value);
    EXPECT_EQ(value, 3);
    // An option without a policy is the user's only: the machine's value is
    // not read.
    global.GetOptionInt(kOptionGroupFile, ZorFileOption::Compress, &value);
    // The default 1 is the answer although the machine's file holds 0 for this option.
    EXPECT_EQ(value, 1);
}

TEST_F(Global, EveryOptionThatIsSavedIsLoaded)
{
    // The stored values all differ from the defaults 0, 5 and 0, so an option that is saved but
    // never loaded would show up here.
    SetUserDword(kRegRowFonts, u"OptionFontUseCategory", 1);
    SetUserDword(kRegRowFonts, u"OptionFontRecentCount", 8);
    SetUserDword(kRegRowProgram, u"OptionEtcLobbyStyle", 1);
    CZorGlobal global;
    LONG value = 0;
    global.GetOptionInt(kOptionGroupFont, ZorFontOption::UseCategory, &value);
    EXPECT_EQ(value, 1);
    EXPECT_EQ(global.GetFontRecentCount(), 8);
    global.GetOptionInt(kOptionGroupOther, ZorOtherOption::LobbyStyle, &value);
    EXPECT_EQ(value, 1);
}

TEST_F(Global, AValueWrittenIsReadBackByTheNextRun)
{
    {
        // The block ends this object before the next is built, so the values can reach the second
        // one only through the settings file.
        CZorGlobal first;
        EXPECT_EQ(first.SetOptionNumber(kOptionGroupEdit, ZorEditOption::UndoCount, 50), 1);
        EXPECT_EQ(first.SetOptionString(kOptionGroupUser, ZorUserOption::UserName, u"Ada"), 1);
        EXPECT_EQ(first.SetFontPreview(0), 1);
        first.SaveOptions();
    }
    CZorGlobal next;
    LONG value = 0;
    next.GetOptionInt(kOptionGroupEdit, ZorEditOption::UndoCount, &value);
    EXPECT_EQ(value, 50);
    std::u16string text;
    next.GetOptionString(kOptionGroupUser, ZorUserOption::UserName, &text);
    EXPECT_EQ(text, u"Ada");
    EXPECT_EQ(next.GetFontPreview(), 0);
}

TEST_F(Global, ADamagedSettingsFileGivesDefaultsAndStaysUntilASettingChanges)
{
    // The text mixes a line that is no setting, a valid section, a number that cannot be parsed
    // and a good one. The E is written as \x45 because a plain E after \x7f would be taken as
    // another hex digit of the same escape.
    const std::string damaged =
        "\x7f\x45LF garbage\n[Software\\Brimvale\\PellimoreViewer\\Program]\n"
        "\"OptionEditUndoCount\"=dword:zz\n\"OptionEditRecentCount\"=dword:00000004\n";
    WriteText(user, damaged);
    // Capturing starts before the object is built, since the warning, which has to name the file,
    // comes while it loads.
    testing::internal::CaptureStderr();
    {
        CZorGlobal global;
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find("warning"), std::string::npos) << log;
        EXPECT_NE(log.find(user), std::string::npos) << log;
        LONG value = 0;
        global.GetOptionInt(kOptionGroupEdit, ZorEditOption::UndoCount, &value);
        EXPECT_EQ(value, 20); // the damaged value: its default
        global.GetOptionInt(kOptionGroupEdit, ZorEditOption::RecentCount, &value);
        EXPECT_EQ(value, 4); // what could be read is kept
        // No setting has changed since loading, so the damaged text must stay byte for byte, and
        // what a user could still rescue from it is not overwritten by defaults.
        global.SaveOptions();
        EXPECT_EQ(ReadText(user), damaged);
        // The user changes a setting: now the file is written.
        global.SetOptionFlag(kOptionGroupEdit, ZorEditOption::DrawResize, 1);
        global.SaveOptions();
    }
    EXPECT_NE(ReadText(user), damaged);
    EXPECT_EQ(UserDword(kRegRowProgram, u"OptionEditDrawResize"), 1u);
    // The count rescued from the damaged file is carried into the new one.
    EXPECT_EQ(UserDword(kRegRowProgram, u"OptionEditRecentCount"), 4u);
    EXPECT_EQ(QelRegistryGetFileState(HKEY_CURRENT_USER), QelSettingsFileState::Good);
}

TEST_F(Global, AnUnreadableSettingsFileGivesDefaultsAndIsLeftAlone)
{
    const std::string blocked = folder + "/blocked";
    // A directory in place of the file cannot be read as a file by any user, root included, which
    // permission bits alone would not ensure.
    ASSERT_EQ(::mkdir(blocked.c_str(), 0700), 0);
    QelRegistrySetFiles(blocked, machine);
    testing::internal::CaptureStderr();
    CZorGlobal global;
    EXPECT_NE(testing::internal::GetCapturedStderr().find("cannot be read"), std::string::npos);
    LONG value = 0;
    global.GetOptionInt(kOptionGroupFile, ZorFileOption::IdleAutoSaveSeconds, &value);
    EXPECT_EQ(value, 30);
    global.SaveOptions();
    // A changed setting is what makes the next save try to write, and so makes it report the
    // failure.
    global.SetOptionFlag(kOptionGroupEdit, ZorEditOption::DrawResize, 1);
    testing::internal::CaptureStderr();
    global.SaveOptions();
    EXPECT_NE(testing::internal::GetCapturedStderr().find("could not be saved"), std::string::npos);
    // The failed save must not have replaced the directory by a file.
    struct stat st;
    ASSERT_EQ(::stat(blocked.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
}

TEST_F(Global, UserInformationDefaults)
{
    // The plain Latin login is cut to its first letter. The names that begin with a Hangul
    // syllable or an accented letter come back whole, and an empty name stays empty.
    EXPECT_EQ(DefaultUserInitial(u"jsmith"), u"j");
    EXPECT_EQ(DefaultUserInitial(u"\uAE40\uCCA0\uC218"), u"\uAE40\uCCA0\uC218");
    EXPECT_EQ(DefaultUserInitial(u"\u00e9mile"), u"\u00e9mile");
    EXPECT_EQ(DefaultUserInitial(u""), u"");

    // The company's default is read from the machine's registered organization, here stored as a
    // string in hex form.
    WriteText(machine,
              "[System\\CurrentVersion]\n\"RegisteredOrganization\"=hex(1):41,00,63,00,6D,00,65,00,00,00\n");
    CQelRegistry program(ZorRegPath(kRegRowProgram), HKEY_CURRENT_USER);
    // A stored initial must win over the one derived from the login name.
    ASSERT_TRUE(program.WriteStringValue(nullptr, u"UserInitial", u"Q"));
    CZorGlobal global;
    std::u16string text;
    global.GetOptionString(kOptionGroupUser, ZorUserOption::CompanyName, &text);
    EXPECT_EQ(text, u"Acme");
    global.GetOptionString(kOptionGroupUser, ZorUserOption::UserInitial, &text);
    EXPECT_EQ(text, u"Q");

    CQelParameterSet info;
    info.Attach(CreateParameterSet(1));
    global.GetUserInfo(info.Get());
    // The set was created with id 1; filling it also gives it the id of the user information.
    EXPECT_EQ(info->GetSetId(), 12435u);
    // Changing one item in the set just filled and handing it back leaves the other user values as
    // they were.
    ParamSetString(info, ZorUserOption::DivisionName, u"Research");
    global.SetUserInfo(info.Get());
    global.GetOptionString(kOptionGroupUser, ZorUserOption::DivisionName, &text);
    EXPECT_EQ(text, u"Research");
}

// The settings serve the document model while they live: the user's name,
// manager and company in a new document's summary and the name in a saved
// one, and the text body of a new shape or text box.
TEST_F(Global, TheDocumentModelTakesTheUserAndTheDefaultTextFromTheSettings)
{
    // The provider of the document globals is shared by the process. Building the settings
    // replaces it and destroying them must bring back this one, hence the inner block.
    IZorDocGlobals* before = GetDocGlobals();
    {
        CZorGlobal global;
        ASSERT_NE(GetDocGlobals(), nullptr);
        ASSERT_NE(GetDocGlobals(), before);
        CQelParameterSet info;
        info.Attach(CreateParameterSet(1));
        global.GetUserInfo(info.Get());
        ParamSetString(info, ZorUserOption::UserName, u"Ada");
        ParamSetString(info, ZorUserOption::AdminName, u"Lin");
        ParamSetString(info, ZorUserOption::CompanyName, u"Looms");
        global.SetUserInfo(info.Get());

        const std::unique_ptr<DocumentSummary> summary = NewDocumentSummary();
        EXPECT_EQ(summary->creator, CQelStringW(u"Ada"));
        EXPECT_EQ(summary->GetManager(), CQelStringW(u"Lin"));
        EXPECT_EQ(summary->GetCompany(), CQelStringW(u"Looms"));
        DocumentSummary saved;
        // A new summary takes its creator on creation, while the last author is entered only when
        // a save is stamped.
        saved.StampSave(false);
        EXPECT_EQ(saved.lastModifiedBy, CQelStringW(u"Ada"));

        // A text box fits its shape to its text; a shape centres its text.
        const std::unique_ptr<DocTextBody> box = BuildDefaultText(true, {}, {});
        ASSERT_NE(box, nullptr);
        const auto* boxProperties = dynamic_cast<const CZorDocTextBodyProperties*>(box->GetBodyProperties());
        ASSERT_NE(boxProperties, nullptr);
        ASSERT_NE(boxProperties->GetAutofit().Get(), nullptr);
        EXPECT_EQ(boxProperties->GetAutofit()->kind, 2);
        EXPECT_EQ(ParamGetInt(boxProperties->GetAttributes(), DocBodyKey::RtlCol), 0);
        ASSERT_EQ(box->GetParagraphs().size(), 1u);
        // The language sits on the paragraph's end properties, as the new text has no typed run to
        // carry it yet. It follows the input language of the moment, so it is compared with that
        // and not with a fixed name.
        const DocTextRunProperties* end = box->GetParagraphs()[0]->GetEndProperties().Get();
        ASSERT_NE(end, nullptr);
        EXPECT_EQ(std::u16string(ParamGetString(end->GetAttributes(), DocRunKey::Lang)),
                  std::u16string(CurrentInputLanguage().GetString()));
        const std::unique_ptr<DocTextBody> shape = BuildDefaultText(false, {}, {});
        ASSERT_NE(shape, nullptr);
        const auto* shapeProperties =
            dynamic_cast<const CZorDocTextBodyProperties*>(shape->GetBodyProperties());
        ASSERT_NE(shapeProperties, nullptr);
        EXPECT_EQ(ParamGetInt(shapeProperties->GetAttributes(), DocBodyKey::Anchor), 1);
        const DocTextParagraphProperties* centred = shape->GetParagraphs()[0]->GetProperties().Get();
        ASSERT_NE(centred, nullptr);
        EXPECT_EQ(ParamGetInt(centred->GetAttributes(), DocParaKey::Algn), 1);
    }
    EXPECT_EQ(GetDocGlobals(), before);
}

TEST_F(Global, OptionAccessors)
{
    CZorGlobal global;
    LONG value = 7;
    // A missing group still counts as answered and gives -1. GetOptionIntIfPresent below returns 0
    // instead and leaves the caller's 7 alone, so it is the one that tells a missing option from a
    // stored number.
    EXPECT_EQ(global.GetOptionInt(kGroupAfterLast, ZorEditOption::UndoCount, &value), 1);
    EXPECT_EQ(value, -1);
    value = 7;
    EXPECT_EQ(global.GetOptionIntIfPresent(kGroupAfterLast, ZorEditOption::UndoCount, &value), 0);
    EXPECT_EQ(value, 7);
    EXPECT_EQ(global.GetOptionInt(kOptionGroupEdit, ZorEditOption::UndoCount, nullptr), 0);
    // In a group that exists, an unknown item reads as 0 and not as -1.
    EXPECT_EQ(global.GetOptionInt(kOptionGroupEdit, 0x7999, &value), 1);
    EXPECT_EQ(value, 0);
    std::u16string text = u"x";
    EXPECT_EQ(global.GetOptionString(kOptionGroupEdit, ZorEditOption::UndoCount, &text), 1); // a number: ""
    EXPECT_EQ(text, u"");
    EXPECT_EQ(global.SetOptionNumber(kGroupAfterLast, ZorEditOption::UndoCount, 1), 0);
    // SetOptionNumber picks the type by the option: the switch stays type 6 and the count type 8.
    EXPECT_EQ(global.SetOptionNumber(kOptionGroupFont, ZorFontOption::UseCategory, 1), 1);
    EXPECT_EQ(TypeOf(global, kOptionGroupFont, ZorFontOption::UseCategory), 6);
    EXPECT_EQ(global.SetOptionNumber(kOptionGroupFont, ZorFontOption::RecentCount, 3), 1);
    EXPECT_EQ(TypeOf(global, kOptionGroupFont, ZorFontOption::RecentCount), 8);
    // SetOptionFlag stores the switch type whatever the option was, so the undo count turns from
    // type 8 to type 6.
    EXPECT_EQ(global.SetOptionFlag(kOptionGroupEdit, ZorEditOption::UndoCount, 3), 1);
    EXPECT_EQ(TypeOf(global, kOptionGroupEdit, ZorEditOption::UndoCount), 6);
    LONG formats = 0;
    EXPECT_TRUE(global.GetOption(kOptionGroupFile, ZorFileOption::ResolutionValue,
                                 &formats)); // the file formats' view
    EXPECT_EQ(formats, 1);
    // This view reports a missing group as false, where GetOptionInt would succeed with -1.
    EXPECT_FALSE(global.GetOption(kNoSuchGroup, ZorEditOption::UndoCount, &formats));

    // The whole set out and back in.
    CQelParameterSet copy;
    copy.Attach(CreateParameterSet(1));
    EXPECT_EQ(global.GetParameters(copy.Get()), 1);
    EXPECT_EQ(copy->GetSetId(), 12431u);
    // The edit goes into the subset of the copy; the settings take it over only through
    // SetParameters.
    ParamSetInt(CQelParameterSet(copy->GetSubSet(kOptionGroupEdit)), ZorEditOption::RecentCount, 2,
                PARAM_UINT32);
    EXPECT_EQ(global.SetParameters(copy.Get()), 1);
    global.GetOptionInt(kOptionGroupEdit, ZorEditOption::RecentCount, &value);
    EXPECT_EQ(value, 2);
}

TEST_F(Global, RememberedValuesOfTheRun)
{
    CZorGlobal global;
    // Adding a text again moves it to the end: b, a, c and then a once more leaves b, c, a.
    global.AddToStringList(1, u"b").AddToStringList(1, u"a").AddToStringList(1, u"c").AddToStringList(1,
                                                                                                      u"a");
    std::vector<std::u16string> list;
    global.GetStringList(1, list);
    EXPECT_EQ(list, (std::vector<std::u16string>{u"b", u"c", u"a"}));
    // Texts are compared with case, so A is an entry of its own beside a.
    global.AddToStringList(1, u"A");
    global.GetStringList(1, list);
    EXPECT_EQ(list, (std::vector<std::u16string>{u"b", u"c", u"a", u"A"}));
    // A list never added to clears the caller's vector, which still holds the four texts of list
    // 1.
    global.GetStringList(2, list);
    EXPECT_TRUE(list.empty());

    // Each call pushes a pair to the front, so counting down from 9 leaves the first values 0 to 9
    // in order, paired with 100 to 109.
    for (int i = 9; i >= 0; --i)
        global.PromoteRecentValues(1, i, 100 + i, 0, 1);
    EXPECT_EQ(global.GetRecentValue(1, 3, 0), 3);
    // Without the push flag, the entry at position 3 is dropped and the new pair goes to the
    // front: 0, 1, 2, 3, 4 becomes 7, 0, 1, 2, 4. The list is not searched for equal values, so
    // the older 7 stays and 7 appears twice.
    global.PromoteRecentValues(1, 7, 8, 3, 0);
    std::vector<int> first;
    for (int i = 0; i < global.GetRecentValueCount(1); ++i)
        first.push_back(global.GetRecentValue(1, i, 0));
    EXPECT_EQ(first, (std::vector<int>{7, 0, 1, 2, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(global.GetRecentValue(1, 0, 1), 8);
    // Both halves of a pair move together: position 3 now holds the pair 2 and 102.
    EXPECT_EQ(global.GetRecentValue(1, 3, 1), 102);
    global.PromoteRecentValues(1, 5, 5, 10, 0); // outside the list: nothing
    EXPECT_EQ(global.GetRecentValue(1, 0, 0), 7);
    global.PromoteRecentValues(1, 5, 5, 0, 1); // push: the last drops out
    EXPECT_EQ(global.GetRecentValue(1, 0, 0), 5);
    // The 9 has dropped out, which leaves 8 last and the count at ten.
    EXPECT_EQ(global.GetRecentValue(1, 9, 0), 8);
    EXPECT_EQ(global.GetRecentValueCount(1), 10);
    EXPECT_EQ(global.GetRecentValue(1, 10, 0), -1);
    EXPECT_EQ(global.GetRecentValue(1, -1, 0), -1);
    // Position 0 of a list never filled gives 0, whereas a position outside the list gives -1.
    EXPECT_EQ(global.GetRecentValue(2, 0, 0), 0);

    CQelParameterSet set;
    set.Attach(CreateParameterSet(1));
    ParamSetInt(set, ZorIntPairKey::First, 4, PARAM_INT32);
    ParamSetInt(set, ZorIntPairKey::Second, 9, PARAM_INT32);
    global.SetIntPair(set.Get(), 1);
    CQelParameterSet out;
    out.Attach(CreateParameterSet(1));
    // A pair never stored adds no items, so the caller can tell it from a pair of zeros.
    global.GetIntPair(out.Get(), 3);
    EXPECT_EQ(out->GetCount(), 0);
    global.GetIntPair(out.Get(), 1);
    EXPECT_EQ(ParamGetInt(out, ZorIntPairKey::First), 4);
    EXPECT_EQ(ParamGetInt(out, ZorIntPairKey::Second), 9);

    EXPECT_EQ(global.GetStampSetting(2).kind, 2);
    EXPECT_EQ(global.GetStampSetting(1).width, -1);
    // 255 is pure red, as COLORREF holds red in the low byte.
    EXPECT_EQ(global.GetRuzuColor(), 255u);
    EXPECT_FLOAT_EQ(global.GetFontSize(), 18.0f);
    EXPECT_EQ(global.GetTextSetting(1), u"*");
    GUID id{};
    global.GetDefaultTableStyleId(&id);
    EXPECT_EQ(id.Data1, 0x01A66EDDu);
    EXPECT_EQ(global.GetFillColor()->GetColor()->GetKind(), Qel::Shape::Color::kScheme);
    EXPECT_EQ(global.GetTablePenColor()->GetColor()->GetIndex(), Qel::Shape::Color::kTx1);

    // The document engine's shut-down takes the shape values only.
    EXPECT_TRUE(global.GetFontColorBrush()->IsSet());
    // A picture of its own is stored first, so that the check after the release can tell a kept
    // stamp from one reset to its defaults.
    global.SetStampSetting(1, {u"/pictures/mine.png", 10, 40, 30, 0});
    global.ReleaseShapeValues();
    EXPECT_FALSE(global.GetFontColorBrush()->IsSet());
    EXPECT_EQ(global.GetStampSetting(1).path, u"/pictures/mine.png");
    EXPECT_NE(global.GetFillColor()->GetColor(), nullptr);
}

TEST_F(Global, FurtherSetsExistOnlyOnceStoredAndHandOverTheirItems)
{
    constexpr DWORD kOtherItem = 0x7001; // an item the sets carry along
    CZorGlobal global;
    CQelParameterSet out;
    out.Attach(CreateParameterSet(7));
    // The id 7 and this one item make any write to the caller's set visible below.
    ParamSetInt(out, kOtherItem, 3, PARAM_UINT16);
    // None exists yet: nothing goes over and the caller's set is untouched.
    EXPECT_EQ(global.GetRuzuSettingsSet(), nullptr);
    EXPECT_EQ(global.GetExtraItem(out.Get()), 0);
    EXPECT_EQ(global.GetExtraSetB(out.Get()), 0);
    EXPECT_EQ(out->GetSetId(), 7u);
    EXPECT_EQ(out->GetCount(), 1);

    // The show settings: reset to their own id, merged, both marks set.
    CQelParameterSet in;
    in.Attach(CreateParameterSet(99));
    ParamSetInt(in, kOtherItem, 5, PARAM_UINT16);
    // First goes in as 0 and must come out as 1: the settings set both marks themselves, whatever
    // the caller sends.
    ParamSetInt(in, ZorRuzuSettingsKey::First, 0, PARAM_UINT8);
    ASSERT_EQ(global.SetRuzuSettingsSet(in.Get()), 1);
    IQelParameterSet* ruzu = global.GetRuzuSettingsSet();
    ASSERT_NE(ruzu, nullptr);
    EXPECT_EQ(ruzu->GetSetId(), ZorGlobalSetId::RuzuSettings);
    EXPECT_EQ(ParamGetInt(CQelParameterSet(ruzu), kOtherItem), 5);
    EXPECT_EQ(ParamGetInt(CQelParameterSet(ruzu), ZorRuzuSettingsKey::First), 1);
    EXPECT_EQ(ParamGetInt(CQelParameterSet(ruzu), ZorRuzuSettingsKey::Second), 1);

    // The extra item: any integer kind is stored as an 8-bit item; another
    // kind stores 0; a set without the item changes nothing.
    struct Case
    {
        bool asText;
        LONG value;
        LONG stored;
    };
    // The text 12 is not converted to a number but stored as 0. The value in that row is not used.
    for (const Case c : {Case{false, 9, 9}, Case{true, 0, 0}}) {
        // Reset empties the set as well, so the item of the previous case cannot stay behind.
        in->Reset(1);
        if (c.asText)
            ParamSetString(in, ZorExtraSetKey::Item, u"12");
        else
            ParamSetInt(in, ZorExtraSetKey::Item, c.value, PARAM_LONG);
        EXPECT_EQ(global.SetExtraItem(in.Get()), 1);
        out->Reset(1);
        ASSERT_EQ(global.GetExtraItem(out.Get()), 1);
        ParameterItem item;
        ASSERT_TRUE(out->GetItem(ZorExtraSetKey::Item, &item));
        EXPECT_EQ(item.type, PARAM_UINT8);
        EXPECT_EQ(item.GetInt(), c.stored);
    }
    in->Reset(1);
    EXPECT_EQ(global.SetExtraItem(in.Get()), 0);

    // The second set: a copy, handed out under set id 533.
    ParamSetInt(in, kOtherItem, 4, PARAM_UINT16);
    ASSERT_EQ(global.SetExtraSetB(in.Get()), 1);
    // Changed after the set was handed over: the 4 read back shows that the settings keep a copy
    // and not the caller's set.
    ParamSetInt(in, kOtherItem, 6, PARAM_UINT16);
    out->Reset(7);
    ASSERT_EQ(global.GetExtraSetB(out.Get()), 1);
    EXPECT_EQ(out->GetSetId(), ZorGlobalSetId::ExtraB);
    EXPECT_EQ(ParamGetInt(out, kOtherItem), 4);
}

// An engine whose options are the program's settings.
class SettingsEngine final : public IZorEngine
{
public:
    // Registers itself for the whole process, and the destructor clears the pointer instead of
    // restoring an earlier engine. It keeps only a reference, so the settings must be declared
    // before it and outlive it.
    explicit SettingsEngine(CZorGlobal& global) : m_global(global) { SetZorEngine(this); }
    ~SettingsEngine() { SetZorEngine(nullptr); }
    IZorGlobal* GetGlobal() override { return &m_global; }
    IZorEngineSite* GetSite() override { return nullptr; }
    int IsActionPreviewRunning() override { return 0; }
    int ConfirmCommand(int, IZorMarker*, IQelParameterSet*) override { return 0; }

private:
    CZorGlobal& m_global;
};

TEST_F(Global, TheUndoHistoryKeepsAsManyStepsAsTheSettingsSay)
{
    struct Case
    {
        bool stored;
        DWORD value;
        int kept; // of 30 steps
    };
    // Absent: 20; 0: none; above 256 (negatives too): every step.
    const Case cases[] = {{false, 0, 20},  {true, 3, 3},    {true, 0, 0},
                          {true, 256, 30}, {true, 300, 30}, {true, 0xFFFFFFFBu, 30}};
    for (const Case& c : cases) {
        // The stored value stays in the user's file for the cases that follow, so the case without
        // one has to come first.
        if (c.stored) SetUserDword(kRegRowProgram, u"OptionEditUndoCount", c.value);
        CZorGlobal global;
        SettingsEngine engine(global);
        CZorMarker* marker = CZorMarker::Create(nullptr).release();
        CZorUndoManager* history = marker->GetUndoManager();
        // The limit is read through the registered engine, so the engine must exist before this
        // call, and the call must come before the steps are added.
        history->ApplyLimitFromOptions();
        // Thirty steps are more than the default limit of 20, so the case without a stored value
        // shows a cut too.
        for (int i = 0; i < 30; ++i)
            history->Add(CZorUndoItemNull::Create(i), marker);
        EXPECT_EQ(history->CountUndoGroups(), c.kept) << c.value;
        // The marker was released from its smart pointer, so its reference is given back by hand,
        // while the engine and the settings still live.
        marker->Release();
    }
    SetZorEngine(nullptr);
    CZorMarker* marker = CZorMarker::Create(nullptr).release();
    marker->GetUndoManager()->ApplyLimitFromOptions(); // back to no engine for other tests
    marker->Release();
}

// The settings offer their fifteen show options to the show-setup undo item
// while they live: each number and text reads back as written and lands in
// the value it stands for; the provider before them comes back when they go.
TEST_F(Global, ShowOptionsAreOfferedToTheSetupUndoItem)
{
    // Kept to compare at the end, since the settings put themselves in its place while they live.
    IZorRuzuOptions* before = GetZorRuzuOptions();
    {
        CZorGlobal global;
        IZorRuzuOptions* options = GetZorRuzuOptions();
        ASSERT_NE(options, nullptr);
        ASSERT_NE(options, before);
        // Every slot gets a different number, so two slots wired to each other's value would be
        // noticed. The checks below follow from it: slot 3 holds 43, the monitor index, and slot
        // 12 holds 52, the height of stamp 2.
        for (int i = 0; i < IZorRuzuOptions::kNumbers; ++i) {
            options->SetNumber(i, 40 + i);
            EXPECT_EQ(options->GetNumber(i), 40 + i) << i;
        }
        options->SetText(0, u"/pictures/one.png");
        options->SetText(1, u"/pictures/two.png");
        EXPECT_EQ(options->GetText(1), CQelStringW(u"/pictures/two.png"));
        EXPECT_EQ(global.GetNumber(ZorGlobalNumber::RuzuSettingA), 40);
        EXPECT_EQ(global.GetRuzuMonitorIndex(), 43);
        EXPECT_EQ(global.GetRuzuColor(), COLORREF(45));
        EXPECT_EQ(global.GetStampSetting(1).kind, 47);
        EXPECT_EQ(global.GetStampSetting(2).height, 52);
        EXPECT_EQ(global.GetStampSetting(1).path, u"/pictures/one.png");
    }
    EXPECT_EQ(GetZorRuzuOptions(), before);
}

} // namespace GlobalTest
