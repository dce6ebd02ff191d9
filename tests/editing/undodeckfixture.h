// A deck opened into a marker with an editing view, for the undo item
// tests: every page is read, so that saves write them from the model, and
// ExpectExactUndo checks that an item's undo and redo give back the saved
// deck before and after its edit.
#pragma once

#include "document/pages/baseslide.h"
#include "document/pages/document.h"
#include "document/pages/presentation.h"
#include "document/pages/slidemaster.h"
#include "editing/undo/undoitem.h"
#include "editing/undo/undomanager.h"
#include "tests/editing/editingview.h"
#include "tests/formats/testengine.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace EditingTest {

class UndoDeckFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        history().ApplyLimitFromOptions();
        marker->SetSite(&view);
        folder = std::filesystem::temp_directory_path() /
                 ("undodeck-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder);
    }
    void TearDown() override
    {
        history().Clear(-1);
        marker->SetSite(nullptr);
        std::filesystem::remove_all(folder);
    }

    // Opens a sample deck and reads every page.
    void Open(const char* name)
    {
        ASSERT_TRUE(OpenDeck(*marker, std::string(QEL_TEST_DATA_DIR) + "/../../samples/" + name, format));
        presentation().LoadPendingSlides();
        presentation().LoadPendingLayouts();
        for (const auto& master : presentation().GetMasters().GetItems())
            CZorBaseSlide::FinishLoading(*master);
    }

    CZorUndoManager& history() { return *marker->GetUndoManager(); }
    PresentationModel& presentation() { return *document->GetPresentation(); }
    std::map<std::string, std::string> Save()
    {
        return SaveDeckParts(*marker, (folder / ("s" + std::to_string(++saves) + ".pptx")).string(), format);
    }

    // The names of the parts that differ (or are only in one of them).
    static std::vector<std::string> Differences(const std::map<std::string, std::string>& a,
                                                const std::map<std::string, std::string>& b)
    {
        std::vector<std::string> out;
        for (const auto& [name, text] : a)
            if (auto it = b.find(name); it == b.end() || it->second != text) out.push_back(name);
        for (const auto& [name, text] : b)
            if (!a.count(name)) out.push_back(name);
        return out;
    }

    // Records the item, makes the edit, then checks that undo, redo and undo
    // again give the deck before, after and before the edit. `deck`, when
    // given, carries the saved deck from one check to the next where nothing
    // changes the deck between them: saved here when empty, taken as the deck
    // before the edit otherwise, and left as saved after the last undo.
    void ExpectExactUndo(QelRefHolder<IZorUndoItem> item, const std::function<void()>& edit,
                         std::map<std::string, std::string>* deck = nullptr)
    {
        ASSERT_NE(item, nullptr);
        const auto original = deck && !deck->empty() ? *deck : Save();
        ASSERT_FALSE(original.empty());
        ASSERT_EQ(history().Add(std::move(item), marker.get()), 1);
        edit();
        const auto changed = Save();
        ASSERT_FALSE(Differences(changed, original).empty());
        const std::vector<std::string> none;
        EXPECT_EQ(history().Undo(marker.get(), 1), 1);
        EXPECT_EQ(Differences(Save(), original), none);
        EXPECT_EQ(history().Redo(marker.get(), 1), 1);
        EXPECT_EQ(Differences(Save(), changed), none);
        EXPECT_EQ(history().Undo(marker.get(), 1), 1);
        const auto undone = Save();
        EXPECT_EQ(Differences(undone, original), none);
        if (deck) *deck = undone;
    }

    FormatsTest::TestEngine engine;
    DeckFilters filters;
    CZorDocumentPtr document = CreateDocument();
    MarkerPtr marker{CZorMarker::Create(document.get())};
    EditingView view{1};
    std::filesystem::path folder;
    std::u16string format;
    int saves = 0;
};

} // namespace EditingTest
