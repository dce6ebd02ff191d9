#include "formats/ooxml/base/importhelper.h"
#include "formats/ooxml/base/partbase.h"
#include "ooxml/ooxmlids.h"

#include "../../testelements.h"

#include <gtest/gtest.h>

#include <string>

using namespace OOXML;
using FormatsTest::Parse;

namespace {

std::string Name(const CSDObject* e)
{
    const CQelStringW n = e->GetLocalName();
    return std::string(n.GetString(), n.GetString() + n.GetLength());
}

// Reads the shapes of a shape tree; the shape named "bad" fails. Logs every
// handler call as "kind:name".
class TreeImporter : public CSDImportHelper<TreeImporter>
{
public:
    TreeImporter(CSDObject* source, CPartBase* part, std::string& log)
        : CSDImportHelper(source, part), m_log(log)
    {}
    void RegisterHandlers() override
    {
        ++registrations;
        AddChildHandler(El::p_sp, &TreeImporter::OnShape);
        AddChildHandler(El::p_sp, &TreeImporter::OnShapeSecond); // the first registration wins
        AddChildHandler(El::p_nvGrpSpPr, &TreeImporter::IgnoreChild);
    }
    int OnShape(CSDObject* child)
    {
        const CSDObject* nv = child->GetFirstChild(El::p_nvSpPr);
        const CSDObject* c = nv ? nv->GetFirstChild(El::p_cNvPr) : nullptr;
        const CQelStringW name = c ? c->GetString(At::name) : CQelStringW();
        const std::string n(name.GetString(), name.GetString() + name.GetLength());
        m_log += "sp:" + n + " ";
        return n == "bad" ? 0 : 1;
    }
    int OnShapeSecond(CSDObject*)
    {
        m_log += "second ";
        return 1;
    }
    static inline int registrations = 0;

private:
    std::string& m_log;
};

// A master: colour map and text styles before the other children, the
// shape tree's importer nested in the common slide data.
class MasterImporter : public CSDImportHelper<MasterImporter>
{
public:
    MasterImporter(CSDObject* source, CPartBase* part, std::string& log)
        : CSDImportHelper(source, part), m_log(log)
    {}
    void RegisterHandlers() override
    {
        AddBeforeHandler(El::p_clrMap, &MasterImporter::OnAny);
        AddBeforeHandler(El::p_txStyles, &MasterImporter::OnAny);
        AddChildHandler(El::p_cSld, &MasterImporter::OnCommonData);
        AddAfterHandler(El::p_extLst, &MasterImporter::OnAny);
    }
    int OnAny(CSDObject* child)
    {
        m_log += Name(child) + " ";
        return 1;
    }
    // A failed shape tree loses that element only: the part's status is
    // raised and this handler still succeeds.
    int OnCommonData(CSDObject* child)
    {
        m_log += "cSld ";
        TreeImporter tree(child->GetFirstChild(El::p_spTree), GetPart(), m_log);
        ImportChildElement(tree);
        return 1;
    }

private:
    std::string& m_log;
};

const char* const kShape = "<p:sp><p:nvSpPr><p:cNvPr id=\"2\" name=\"%s\"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr>"
                           "<p:spPr/></p:sp>";

std::string ShapeXml(const std::string& name)
{
    std::string s = kShape;
    s.replace(s.find("%s"), 2, name);
    return s;
}

std::string ImportHelperTree(const std::string& shapes)
{
    return "<p:spTree><p:nvGrpSpPr><p:cNvPr id=\"1\" name=\"\"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr>"
           "<p:grpSpPr/>" +
           shapes + "<p:extLst/></p:spTree>";
}

} // namespace

TEST(ImportHelper, NoSourceSucceedsWithoutRegistering)
{
    std::string log;
    TreeImporter importer(nullptr, nullptr, log);
    const int before = TreeImporter::registrations;
    EXPECT_EQ(importer.Import(), 1);
    EXPECT_EQ(TreeImporter::registrations, before);
}

TEST(ImportHelper, WalkHandlesKnownChildrenSkipsOthersAndFinishesAfterAFailure)
{
    std::string log;
    auto empty = Parse(El::p_spTree, "<p:spTree/>");
    TreeImporter emptyImporter(empty.get(), nullptr, log);
    EXPECT_EQ(emptyImporter.Import(), 1);
    EXPECT_TRUE(TreeImporter::IsRegistered());

    // Unregistered children (grpSpPr, extLst) are skipped; the first shape
    // fails and the next two are still read.
    auto tree = Parse(El::p_spTree, ImportHelperTree(ShapeXml("bad") + ShapeXml("two") + ShapeXml("three")));
    CPartBase part(PartKindSlide, nullptr);
    TreeImporter importer(tree.get(), &part, log);
    log.clear();
    EXPECT_EQ(importer.Import(), 0);
    EXPECT_EQ(log, "sp:bad sp:two sp:three ");
    // A walk does not raise the status by itself.
    EXPECT_EQ(part.GetLoadStatus(), PartLoadClean);

    auto good = Parse(El::p_spTree, ImportHelperTree(ShapeXml("one") + ShapeXml("two")));
    TreeImporter goodImporter(good.get(), &part, log);
    EXPECT_EQ(goodImporter.Import(), 1);
}

TEST(ImportHelper, BeforeAndAfterListsRunAroundTheWalkWhateverTheirPlace)
{
    auto master =
        Parse(El::p_sldMaster, "<p:sldMaster><p:extLst/><p:cSld>" + ImportHelperTree(ShapeXml("a")) +
                                   "</p:cSld><p:txStyles/><p:clrMap bg1=\"lt1\"/></p:sldMaster>");
    std::string log;
    MasterImporter importer(master.get(), nullptr, log);
    EXPECT_EQ(importer.Import(), 1);
    EXPECT_EQ(log, "clrMap txStyles cSld sp:a extLst ");
}

TEST(ImportHelper, AnElementLossRaisesTheStatusToOneAndKeepsTheRestOfThePart)
{
    auto master = Parse(El::p_sldMaster, "<p:sldMaster><p:cSld>" +
                                             ImportHelperTree(ShapeXml("bad") + ShapeXml("kept")) +
                                             "</p:cSld><p:clrMap bg1=\"lt1\"/></p:sldMaster>");
    std::string log;
    CPartBase part(PartKindSlideMaster, nullptr);
    MasterImporter importer(master.get(), &part, log);
    EXPECT_EQ(ImportPartRoot(part, importer), 1);
    EXPECT_EQ(part.GetLoadStatus(), PartLoadChildFailed);
    EXPECT_NE(log.find("sp:kept"), std::string::npos);

    // A root walk that fails raises 1 too; only a part without a root fails whole.
    auto tree = Parse(El::p_spTree, ImportHelperTree(ShapeXml("bad")));
    CPartBase slide(PartKindSlide, nullptr);
    TreeImporter root(tree.get(), &slide, log);
    EXPECT_EQ(ImportPartRoot(slide, root), 0);
    EXPECT_EQ(slide.GetLoadStatus(), PartLoadChildFailed);

    CPartBase unreadable(PartKindSlide, nullptr);
    TreeImporter none(nullptr, &unreadable, log);
    EXPECT_EQ(ImportPartRoot(unreadable, none), 0);
    EXPECT_EQ(unreadable.GetLoadStatus(), PartLoadPartFailed);
}

TEST(ImportHelper, StatusOnlyGrows)
{
    CPartBase part(PartKindSlide, nullptr);
    part.RaiseLoadStatus(PartLoadPartFailed);
    part.RaiseLoadStatus(PartLoadChildFailed);
    EXPECT_EQ(part.GetLoadStatus(), PartLoadPartFailed);
    part.RaiseLoadStatus(PartLoadTimingFailed);
    EXPECT_EQ(part.GetLoadStatus(), PartLoadTimingFailed);
    EXPECT_EQ(part.shapeIdCounter, 2u);
}
