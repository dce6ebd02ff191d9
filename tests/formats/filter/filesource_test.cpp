// The source a file is read through on the open road: opened once, probed
// once, and what happens to the file between the detection and the import.
#include "ooxml/filesource.h"

#include "document/pages/document.h"
#include "document/pages/presentation.h"
#include "document/pages/slidemaster.h"
#include "formats/filter/filtermanager.h"
#include "formats/filter/slideitem.h"
#include "ooxml/ooxmlpackage.h"
#include "ooxml/sdinfo.h"
#include "platform/base/convert.h"
#include "platform/base/error.h"
#include "platform/ui/ui.h"
#include "tests/formats/ooxml/package/testdeck.h"
#include "tests/formats/ooxml/package/testreaders.h"
#include "tests/formats/packagefixtures.h"
#include "tests/formats/testengine.h"
#include "tests/formats/testmarker.h"
#include "tests/support/messageboxes.h"

#include <cstdio>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace FileSourceTest {

using namespace FormatsTest;

std::u16string Wide(const std::string& text)
{
    return QelUtf8ToUtf16(text);
}

size_t SlideCount(CZorDocument* document)
{
    PresentationModel* presentation = document->GetPresentation();
    return presentation ? presentation->GetSlides().GetCount() : 0;
}

class FileSource : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QelUiSetHeadless(true);
        QelSetError(0);
    }
    void TearDown() override { QelSetError(0); }

    OOXMLTest::TempDir m_dir;
    TestEngine m_engine;
    TestReaders m_readers;
};

TEST_F(FileSource, ReadsTheFileItOpenedAndProbesItOnce)
{
    const std::string path = m_dir.File("deck.pptx");
    ASSERT_TRUE(OOXMLTest::WriteZip(path, RichDeck(true)));
    CZorFileSource source(Wide(path).c_str());
    sd::CSDInfo first, second;
    ASSERT_TRUE(GetSDDocInfo(source, &first));
    EXPECT_EQ(first.docType, sd::SD_DOCTYPE_PRESENTATION);
    // Gone from its folder: the source reads the file it opened, and the
    // second probe is the first one's record.
    ASSERT_TRUE(std::filesystem::remove(path));
    ASSERT_TRUE(GetSDDocInfo(source, &second));
    EXPECT_EQ(second.docType, first.docType);
    EXPECT_EQ(second.mainPart.Compare(first.mainPart.GetString()), 0);
    char head[2] = {};
    EXPECT_EQ(source.ReadAt(0, head, 2), 2u);
    EXPECT_EQ(std::string(head, 2), "PK");
    EXPECT_TRUE(source.IsUnchanged());

    // A damaged archive: the probe's error is kept with its record.
    const std::string damaged = m_dir.File("damaged.pptx");
    ASSERT_TRUE(OOXMLTest::WriteFile(damaged, "PK\x03\x04" + std::string(100, 'x')));
    CZorFileSource broken(Wide(damaged).c_str());
    EXPECT_FALSE(GetSDDocInfo(broken, &first));
    EXPECT_EQ(QelGetError(), sd::kSDDamagedPackage);
    QelSetError(0);
    EXPECT_FALSE(GetSDDocInfo(broken, &first));
    EXPECT_EQ(QelGetError(), sd::kSDDamagedPackage);

    // No file, a folder, a pipe no one writes to (no wait for a writer), no
    // path: nothing opens, nothing is read.
    const std::string pipe = m_dir.File("pipe.pptx");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    for (const std::string& name : {m_dir.File("missing.pptx"), m_dir.File(""), pipe}) {
        CZorFileSource none(Wide(name).c_str());
        EXPECT_FALSE(none.Open()) << name;
        EXPECT_EQ(none.ReadAt(0, head, 2), 0u);
        EXPECT_FALSE(none.IsUnchanged());
        EXPECT_FALSE(GetSDDocInfo(none, &first));
    }
    CZorFileSource empty(nullptr);
    EXPECT_FALSE(empty.Open());
    EXPECT_STREQ(reinterpret_cast<const char*>(QelUtf16ToUtf8(empty.GetPath()).c_str()), "");
}

// The first package opened from a probed source takes over the package the
// probe opened: it holds what a package read afresh from the file holds,
// and is its own. Later packages from the source read their own.
TEST_F(FileSource, TheFirstPackageOpenedAfterTheProbeTakesOverItsPackage)
{
    const std::string path = m_dir.File("deck.pptx");
    ASSERT_TRUE(OOXMLTest::WriteZip(path, RichDeck(true)));
    CZorFileSource source(Wide(path).c_str());
    sd::CSDInfo info;
    ASSERT_TRUE(GetSDDocInfo(source, &info));
    OOXML::COOXMLPackage fresh, taken, again;
    ASSERT_EQ(fresh.OpenUtf8(path), S_OK);
    ASSERT_EQ(taken.Open(source), S_OK);
    ASSERT_EQ(again.Open(source), S_OK);
    for (OOXML::COOXMLPackage* package : {&taken, &again}) {
        SCOPED_TRACE(package == &taken ? "taken over" : "read again");
        EXPECT_EQ(package->GetFilePathUtf8(), fresh.GetFilePathUtf8());
        EXPECT_EQ(package->GetRootPart()->GetPackage(), package);
        EXPECT_EQ(package->GetRootPart()->GetRelationshipCount(),
                  fresh.GetRootPart()->GetRelationshipCount());
        ASSERT_EQ(package->GetPartCount(), fresh.GetPartCount());
        for (int i = 0; i < fresh.GetPartCount(); ++i) {
            OOXML::COOXMLPart* want = fresh.GetPartAt(i);
            OOXML::COOXMLPart* got = package->GetPartUtf8(want->GetNameUtf8());
            ASSERT_NE(got, nullptr) << want->GetNameUtf8();
            EXPECT_EQ(got->GetPackage(), package);
            EXPECT_EQ(got->GetContentType().Compare(want->GetContentType().GetString()), 0);
            EXPECT_EQ(got->GetRelationshipCount(), want->GetRelationshipCount());
            std::string gotBytes, wantBytes;
            EXPECT_EQ(got->ReadData(gotBytes), want->ReadData(wantBytes));
            EXPECT_TRUE(gotBytes == wantBytes) << want->GetNameUtf8();
        }
    }
    ASSERT_NE(taken.CreatePartUtf8("/ppt/extra.xml", "application/xml"), nullptr);
    EXPECT_EQ(again.GetPartUtf8("/ppt/extra.xml"), nullptr);
}

// Between the detection and the import the file is written over in place,
// removed, or replaced by another under its name. The import reads the file
// the detection opened: a removed or replaced file opens as it was
// detected, whole; one written over in place is refused with a message,
// and the document is left without a presentation.
TEST_F(FileSource, WhatHappensToTheFileBetweenDetectionAndImport)
{
    const std::string detectedBytes = [&] {
        const std::string path = m_dir.File("original.pptx");
        EXPECT_TRUE(OOXMLTest::WriteZip(path, RichDeck(true)));
        return OOXMLTest::ReadFile(path);
    }();
    const std::string otherPath = m_dir.File("other.pptx");
    ASSERT_TRUE(OOXMLTest::WriteZip(otherPath, OOXMLTest::MinimalPresentation(1)));
    const size_t detectedSlides = 3;

    const struct
    {
        const char* name;
        std::function<void(const std::string&)> change;
        bool opens;
    } cases[] = {
        {"untouched", [](const std::string&) {}, true},
        {"removed", [](const std::string& path) { std::filesystem::remove(path); }, true},
        {"replaced",
         [&](const std::string& path) {
             std::filesystem::copy_file(otherPath, path + ".new");
             std::filesystem::rename(path + ".new", path);
         },
         true},
        {"cut in place",
         [&](const std::string& path) { std::filesystem::resize_file(path, detectedBytes.size() / 2); },
         false},
        {"emptied in place", [](const std::string& path) { std::filesystem::resize_file(path, 0); }, false},
        {"written over in place",
         [&](const std::string& path) {
             ASSERT_TRUE(OOXMLTest::WriteFile(path, OOXMLTest::ReadFile(otherPath)));
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Through the filter manager: a presentation and a theme.
        for (const char* extension : {".pptx", ".thmx"}) {
            const bool theme = std::string(extension) == ".thmx";
            const std::string path = m_dir.File(std::string("deck") + extension);
            std::filesystem::remove(path);
            ASSERT_TRUE(theme ? OOXMLTest::WriteZip(path, ThemeManagerPackage())
                              : OOXMLTest::WriteFile(path, detectedBytes));
            CZorFilterManager manager;
            CZorFileSource source(Wide(path).c_str());
            WCHAR format[32] = {};
            ASSERT_EQ(manager.DetectFormatEx(source, format, 32), 1) << extension;
            c.change(path);
            CZorDocumentPtr document = CreateDocument();
            TestMarker marker(document.get());
            m_engine.errorReported = 0;
            testing::internal::CaptureStderr();
            const int read = manager.ImportEx(&marker, source, format, nullptr, 0);
            const std::string messages = testing::internal::GetCapturedStderr();
            EXPECT_EQ(read != 0, c.opens) << extension;
            EXPECT_EQ(QelTest::CountMessageBoxes(messages) > 0, !c.opens) << extension << messages;
            if (!c.opens) {
                EXPECT_EQ(m_engine.errorReported, 1) << extension;
            }
            if (theme) {
                EXPECT_EQ(document->GetPresentation() != nullptr, c.opens) << extension;
            } else {
                EXPECT_EQ(SlideCount(document.get()), c.opens ? detectedSlides : 0u);
            }
        }
        // The program's own package, through its item.
        const std::string native = m_dir.File("deck.tolv");
        std::filesystem::remove(native);
        ASSERT_TRUE(OOXMLTest::WriteFile(native, detectedBytes));
        CZorFileSource source(Wide(native).c_str());
        CZorFilterItemSlide item;
        ASSERT_EQ(item.Probe(source), 1);
        c.change(native);
        CZorDocumentPtr document = CreateDocument();
        TestMarker marker(document.get());
        ASSERT_EQ(item.Prepare(source, &marker, nullptr), 1);
        EXPECT_EQ(item.Import(&marker, source) != 0, c.opens);
        EXPECT_EQ(SlideCount(document.get()), c.opens ? detectedSlides : 0u);
    }
}

} // namespace FileSourceTest
