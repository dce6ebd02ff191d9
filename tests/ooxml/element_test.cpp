#include "tests/support/fixturedecks.h"

#include "ooxml/elementaccess.h"
#include "ooxml/ooxmlerror.h"
#include "ooxml/ooxmlpackage.h"
#include "ooxml/saxreader.h"
#include "ooxml/sdobject.h"
#include "platform/base/xmlcheck.h"

#include <gtest/gtest.h>

using namespace OOXML;
using namespace OOXMLTest;

namespace {

std::string Utf8(const CQelStringW& s)
{
    std::string out;
    for (int i = 0; i < s.GetLength(); ++i)
        out += s[i] < 0x80 ? static_cast<char>(s[i]) : '?';
    return out;
}

const char* kNs = "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
                  "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
                  "xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\"";

// A package with one XML part holding the given text; the root element of that part.
class ElementTest : public ::testing::Test
{
protected:
    CSDObject* Load(const std::string& xml, const std::string& name = "ppt/slides/slide1.xml")
    {
        std::vector<Entry> entries = MinimalPresentation();
        for (Entry& e : entries)
            if (e.name == name) e.data = xml;
        m_path = m_dir.File("t.pptx");
        EXPECT_TRUE(WriteZip(m_path, entries));
        m_pkg = std::make_unique<COOXMLPackage>();
        EXPECT_EQ(m_pkg->OpenUtf8(m_path), S_OK);
        m_part = m_pkg->GetPartUtf8("/" + name);
        return m_part ? m_part->GetRootElement() : nullptr;
    }

    // Saves, reopens and answers the root element and the saved XML of the part.
    CSDObject* Reload(std::string* xml = nullptr)
    {
        std::string out = m_dir.File("saved.pptx");
        EXPECT_EQ(m_pkg->SaveUtf8(out), S_OK) << m_pkg->GetErrorText();
        std::string name = m_part->GetNameUtf8();
        m_pkg = std::make_unique<COOXMLPackage>();
        EXPECT_EQ(m_pkg->OpenUtf8(out), S_OK);
        m_part = m_pkg->GetPartUtf8(name);
        if (xml) {
            EXPECT_EQ(m_part->ReadData(*xml), S_OK);
        }
        return m_part->GetRootElement();
    }

    TempDir m_dir;
    std::string m_path;
    std::unique_ptr<COOXMLPackage> m_pkg;
    COOXMLPart* m_part = nullptr;
};

} // namespace

TEST_F(ElementTest, TreeOfTypedElements)
{
    CSDObject* sld = Load(SlideXml(1, 3));
    ASSERT_NE(sld, nullptr);
    EXPECT_EQ(Utf8(sld->GetName()), "p:sld");
    CSDObject* tree = sld->GetFirstChild(El::p_cSld)->GetFirstChild(El::p_spTree);
    ASSERT_NE(tree, nullptr);
    // Children in document order, children of one kind, the first of a kind.
    ASSERT_EQ(tree->GetChildCount(), 6u);
    EXPECT_EQ(tree->GetChildAt(0)->GetType(), El::p_nvGrpSpPr);
    EXPECT_EQ(tree->GetChildAt(1)->GetType(), El::p_grpSpPr);
    CSDObjectList shapes;
    EXPECT_EQ(tree->GetChildren(El::p_sp, shapes), 4u);
    EXPECT_EQ(shapes[0], tree->GetFirstChild(El::p_sp));
    EXPECT_EQ(shapes[0]->GetParent(), tree);

    CSDObject* sp = shapes[1];
    CSDObject* cNvPr = sp->GetFirstChild(El::p_nvSpPr)->GetFirstChild(El::p_cNvPr);
    EXPECT_EQ(cNvPr->GetUInt(At::id), 3u);
    EXPECT_EQ(Utf8(cNvPr->GetString(At::name)), "Rectangle 1");
    // Absent attributes give the schema default; the out forms report absence.
    EXPECT_FALSE(cNvPr->GetBool(At::hidden));
    BOOL hidden = 7;
    EXPECT_FALSE(cNvPr->GetBool(At::hidden, &hidden));
    EXPECT_EQ(hidden, 7);
    EXPECT_TRUE(sld->GetBool(At::show));
    EXPECT_TRUE(sld->GetBool(At::showMasterSp));

    CSDObject* spPr = sp->GetFirstChild(El::p_spPr);
    CSDObject* xfrm = spPr->GetFirstChild(El::a_xfrm);
    EXPECT_EQ(xfrm->GetInt(At::rot), 5400000);
    EXPECT_FALSE(xfrm->GetBool(At::flipH));
    // a:ext here is a size (cx, cy) in 64-bit EMU.
    CSDObject* ext = xfrm->GetFirstChild(El::a_ext);
    EXPECT_EQ(ext->GetLong(At::cx), 8229600);
    EXPECT_EQ(ext->GetLong(At::cy), 1143000);
    // Enumerations in schema order.
    EXPECT_EQ(spPr->GetFirstChild(El::a_prstGeom)->GetEnum(At::prst), ST_ShapeType::rect);
    CSDObject* scheme = spPr->GetFirstChild(El::a_solidFill)->GetFirstChild(El::a_schemeClr);
    EXPECT_EQ(scheme->GetEnum(At::val), ST_SchemeColorVal::accent1);
    EXPECT_EQ(scheme->GetFirstChild(El::a_lumMod)->GetInt(At::val), 75000);
    EXPECT_EQ(spPr->GetFirstChild(El::a_ln)
                  ->GetFirstChild(El::a_solidFill)
                  ->GetFirstChild(El::a_srgbClr)
                  ->GetUInt(At::val),
              0xFF0000u);
    CSDObject* txBody = sp->GetFirstChild(El::p_txBody);
    EXPECT_EQ(txBody->GetFirstChild(El::a_bodyPr)->GetEnum(At::anchor), ST_TextAnchoringType::ctr);
    CSDObject* run = txBody->GetFirstChild(El::a_p)->GetFirstChild(El::a_r);
    EXPECT_EQ(Utf8(run->GetFirstChild(El::a_t)->GetText()), "Shape text");
    CSDObject* rPr = run->GetFirstChild(El::a_rPr);
    EXPECT_EQ(rPr->GetInt(At::sz), 2400);
    EXPECT_TRUE(rPr->GetBool(At::b));
    CQelStringW lang;
    EXPECT_TRUE(rPr->GetString(At::lang, &lang));
    EXPECT_EQ(Utf8(lang), "en-US");
    EXPECT_FALSE(rPr->GetString(At::altLang, &lang));
    EXPECT_FALSE(m_part->IsModified());
}

TEST_F(ElementTest, ValueForms)
{
    CSDObject* sld =
        Load(std::string("<p:sld ") + kNs +
             "><p:cSld><p:spTree><p:sp><p:spPr><a:xfrm><a:off x=\"2.54cm\" y=\"72pt\"/></a:xfrm>"
             "<a:custGeom><a:gdLst><a:gd name=\"g\" fmla=\"val 5\"/></a:gdLst><a:pathLst><a:path>"
             "<a:moveTo><a:pt x=\"g\" y=\"12700\"/></a:moveTo><a:arcTo wR=\"w\" hR=\"10\" stAng=\"cd4\" "
             "swAng=\"5400000\"/></a:path></a:pathLst></a:custGeom></p:spPr></p:sp></p:spTree></p:cSld>"
             "<p:timing><p:tnLst><p:par><p:cTn id=\"1\" dur=\"indefinite\" spd=\"50%\" "
             "nodeType=\"tmRoot\" presetSubtype=\"bad\"/></p:par></p:tnLst></p:timing></p:sld>");
    ASSERT_NE(sld, nullptr);
    CSDObject* spPr = sld->GetFirstChild(El::p_cSld)
                          ->GetFirstChild(El::p_spTree)
                          ->GetFirstChild(El::p_sp)
                          ->GetFirstChild(El::p_spPr);
    CSDObject* off = spPr->GetFirstChild(El::a_xfrm)->GetFirstChild(El::a_off);
    EXPECT_EQ(off->GetLong(At::x), 914400); // universal measures become EMU
    EXPECT_EQ(off->GetLong(At::y), 914400);
    CSDObject* path =
        spPr->GetFirstChild(El::a_custGeom)->GetFirstChild(El::a_pathLst)->GetFirstChild(El::a_path);
    CST_AdjCoordinate x, y;
    ASSERT_TRUE(path->GetFirstChild(El::a_moveTo)->GetFirstChild(El::a_pt)->GetAdjCoordinate(At::x, &x));
    ASSERT_TRUE(path->GetFirstChild(El::a_moveTo)->GetFirstChild(El::a_pt)->GetAdjCoordinate(At::y, &y));
    EXPECT_TRUE(x.IsGuide());
    EXPECT_EQ(Utf8(x.GetGuide()), "g");
    EXPECT_FALSE(y.IsGuide());
    EXPECT_EQ(y.GetLiteral(), 12700);
    CST_AdjAngle st, sw;
    CSDObject* arc = path->GetFirstChild(El::a_arcTo);
    ASSERT_TRUE(arc->GetAdjAngle(At::stAng, &st));
    ASSERT_TRUE(arc->GetAdjAngle(At::swAng, &sw));
    EXPECT_TRUE(st.IsGuide());
    EXPECT_EQ(sw.GetLiteral(), 5400000);
    EXPECT_EQ(path->GetBool(At::stroke), TRUE);

    CSDObject* cTn = sld->GetFirstChild(El::p_timing)
                         ->GetFirstChild(El::p_tnLst)
                         ->GetFirstChild(El::p_par)
                         ->GetFirstChild(El::p_cTn);
    CST_TLTime dur, repeat;
    ASSERT_TRUE(cTn->GetTLTime(At::dur, &dur));
    EXPECT_EQ(dur.GetType(), 2);
    EXPECT_FALSE(cTn->GetTLTime(At::repeatCount, &repeat)); // absent: the default, reported absent
    EXPECT_EQ(repeat.GetType(), 1);
    EXPECT_EQ(repeat.GetunsignedInt(), 1000u);
    EXPECT_EQ(cTn->GetInt(At::spd), 50000);                           // "50%" in thousandths
    EXPECT_EQ(cTn->GetInt(At::accel), 0);                             // default "0%"
    EXPECT_EQ(cTn->GetEnum(At::nodeType), ST_TLTimeNodeType::tmRoot); // 8
    EXPECT_EQ(cTn->GetEnum(At::fill), -1);                            // absent, no default
    LONG subtype = -5;
    EXPECT_FALSE(cTn->GetInt(At::presetSubtype, &subtype)); // unreadable counts as absent
    EXPECT_EQ(subtype, -5);

    // Writing values back.
    CST_TLTime t;
    t.SetunsignedInt(500);
    EXPECT_TRUE(cTn->SetTLTime(At::dur, t));
    EXPECT_TRUE(cTn->SetEnum(At::fill, ST_TLTimeNodeFillType::hold));
    EXPECT_FALSE(cTn->SetEnum(At::fill, 99));
    EXPECT_FALSE(cTn->SetInt(At::cx, 1)); // not an attribute of p:cTn
    EXPECT_TRUE(cTn->SetInt(At::zp_presetID, 17));
    CST_AdjCoordinate guide;
    guide.SetGuide(u"h");
    EXPECT_TRUE(arc->SetAdjCoordinate(At::hR, guide));
    EXPECT_TRUE(m_part->IsModified());

    std::string xml;
    CSDObject* again = Reload(&xml);
    ASSERT_NE(again, nullptr);
    cTn = again->GetFirstChild(El::p_timing)
              ->GetFirstChild(El::p_tnLst)
              ->GetFirstChild(El::p_par)
              ->GetFirstChild(El::p_cTn);
    EXPECT_EQ(cTn->GetEnum(At::fill), 2);
    ASSERT_TRUE(cTn->GetTLTime(At::dur, &t));
    EXPECT_EQ(t.GetunsignedInt(), 500u);
    EXPECT_EQ(cTn->GetInt(At::zp_presetID), 17);
    // The program's own namespace is declared and marked ignorable.
    EXPECT_NE(xml.find("xmlns:zp=\"urn:pellimore-viewer:ooxml:2010:main\""), std::string::npos);
    EXPECT_NE(xml.find("mc:Ignorable=\"zp\""), std::string::npos);
    EXPECT_NE(xml.find("zp:presetID=\"17\""), std::string::npos);
}

TEST_F(ElementTest, ChildrenGoToTheirPlaceInTheContentOrder)
{
    CSDObject* sld = Load(SlideXml(1, 0));
    ASSERT_NE(sld, nullptr);
    // timing before transition in call order; the schema puts transition first.
    CSDObject* timing = sld->SetChild(El::p_timing);
    CSDObject* transition = sld->SetChild(El::p_transition);
    ASSERT_NE(timing, nullptr);
    ASSERT_NE(transition, nullptr);
    const auto kids = sld->GetChildList();
    ASSERT_EQ(kids.size(), 4u);
    EXPECT_EQ(kids[0]->GetType(), El::p_cSld);
    EXPECT_EQ(kids[1]->GetType(), El::p_clrMapOvr);
    EXPECT_EQ(kids[2]->GetType(), El::p_transition);
    EXPECT_EQ(kids[3]->GetType(), El::p_timing);
    // A single child is replaced, not added.
    CSDObject* second = sld->SetChild(El::p_transition);
    EXPECT_EQ(sld->GetChildCount(), 4u);
    EXPECT_EQ(sld->GetChildAt(2), second);
    // A member of a choice that holds one member replaces the other members.
    CSDObject* spPr = sld->GetFirstChild(El::p_cSld)
                          ->GetFirstChild(El::p_spTree)
                          ->GetFirstChild(El::p_sp)
                          ->GetFirstChild(El::p_spPr);
    spPr->SetChild(El::a_noFill);
    EXPECT_EQ(spPr->GetFirstChild(El::a_solidFill), nullptr);
    ASSERT_NE(spPr->GetFirstChild(El::a_noFill), nullptr);
    EXPECT_EQ(spPr->GetChildAt(2)->GetType(), El::a_noFill); // after xfrm and prstGeom, before ln
    // Lists grow at the end of their run.
    CSDObject* tnLst = timing->SetChild(El::p_tnLst);
    CSDObject* p1 = tnLst->SetChild(El::p_par);
    CSDObject* p2 = tnLst->AddChild(El::p_seq);
    CSDObject* p3 = tnLst->SetChild(El::p_par); // unbounded choice: one more
    ASSERT_EQ(tnLst->GetChildCount(), 3u);
    EXPECT_EQ(tnLst->GetChildAt(0), p1);
    EXPECT_EQ(tnLst->GetChildAt(1), p2);
    EXPECT_EQ(tnLst->GetChildAt(2), p3);
    // A child of a kind the table does not know is refused.
    EXPECT_EQ(sld->SetChild(0x0A7FFFFF), nullptr);
    // a:ext under a transform is a size; under an extension list an extension.
    CSDObject* xfrm = spPr->GetFirstChild(El::a_xfrm);
    EXPECT_TRUE(xfrm->SetChild(El::a_ext)->SetLong(At::cx, 5000000000LL));
    CSDObject* extLst = spPr->SetChild(El::a_extLst);
    CSDObject* ext = extLst->AddChild(El::a_ext);
    EXPECT_FALSE(ext->SetLong(At::cx, 1));
    EXPECT_TRUE(ext->SetString(At::uri, u"{X}"));
    EXPECT_EQ(xfrm->GetFirstChild(El::a_ext)->GetLong(At::cx), 5000000000LL);
}

TEST_F(ElementTest, FreeStandingElementsAndAlternateContent)
{
    CSDObject* sld = Load(SlideXml(1, 0));
    ASSERT_NE(sld, nullptr);
    // The timing generators build a free-standing node and copy it in.
    const CSDObjectPtr par = CSDObject::Create(El::p_par);
    ASSERT_NE(par, nullptr);
    EXPECT_EQ(par->GetPart(), nullptr);
    par->SetChild(El::p_cTn)->SetEnum(At::presetClass, ST_TLTimeNodePresetClassType::entr);
    par->SetValue(1, 42); // the generator's effect id travels with the node, not into the file
    LONG effect = 0;
    EXPECT_TRUE(par->GetValue(1, &effect));
    EXPECT_EQ(effect, 42);
    EXPECT_FALSE(par->GetValue(2, &effect));
    CSDObject* tnLst = sld->SetChild(El::p_timing)->SetChild(El::p_tnLst);
    ASSERT_TRUE(tnLst->AppendChild(par->Clone()));
    ASSERT_EQ(tnLst->GetChildCount(), 1u);
    EXPECT_EQ(tnLst->GetChildAt(0)->GetPart(), m_part);
    EXPECT_EQ(tnLst->GetChildAt(0)->GetFirstChild(El::p_cTn)->GetEnum(At::presetClass), 0);

    // An extended transition with a standard fallback.
    CSDObjectPtr ac = CSDObject::Create(El::mc_AlternateContent);
    CSDObject* choice = ac->SetChild(El::mc_Choice);
    choice->SetString(At::Requires, u"zp");
    choice->SetChild(El::p_transition)->SetChild(El::zp_qelExtTransition)->SetString(At::type, u"ripple");
    ac->SetChild(El::mc_Fallback)
        ->SetChild(El::p_transition)
        ->SetChild(El::p_fade)
        ->SetBool(At::thruBlk, FALSE);
    CSDObject* const placed = sld->AppendChild(std::move(ac));
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(ac, nullptr); // the tree holds it now
    EXPECT_EQ(placed->GetParent(), sld);
    // A tree cannot become a child of one of its own elements: its owner keeps it.
    CSDObjectPtr loop = CSDObject::Create(El::p_par);
    CSDObject* inner = loop->SetChild(El::p_cTn)->SetChild(El::p_childTnLst);
    EXPECT_EQ(inner->AppendChild(std::move(loop)), nullptr);
    ASSERT_NE(loop, nullptr);
    EXPECT_EQ(loop->GetParent(), nullptr);
    EXPECT_EQ(loop->GetFirstChild(El::p_cTn)->GetFirstChild(El::p_childTnLst), inner);
    EXPECT_EQ(inner->AppendChild(nullptr), nullptr);

    std::string xml;
    CSDObject* again = Reload(&xml);
    ASSERT_NE(again, nullptr);
    EXPECT_NE(xml.find("<mc:AlternateContent><mc:Choice Requires=\"zp\">"), std::string::npos);
    EXPECT_NE(xml.find("xmlns:mc="), std::string::npos);
    EXPECT_NE(xml.find("xmlns:zp="), std::string::npos);
    // Read back, the choice this model understands is taken.
    CSDObject* transition = again->GetFirstChild(El::p_transition);
    ASSERT_NE(transition, nullptr);
    EXPECT_EQ(again->GetFirstChild(El::mc_AlternateContent), nullptr);
    ASSERT_NE(transition->GetFirstChild(El::zp_qelExtTransition), nullptr);
    EXPECT_EQ(Utf8(transition->GetFirstChild(El::zp_qelExtTransition)->GetString(At::type)), "ripple");
}

TEST_F(ElementTest, MarkupCompatibilityOnRead)
{
    std::string xml =
        std::string("<p:sld ") + kNs +
        " xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\""
        " xmlns:p14=\"http://schemas.microsoft.com/office/powerpoint/2010/main\""
        " xmlns:x15=\"urn:unknown:x15\" mc:Ignorable=\"p14\" p14:foo=\"1\" x15:bar=\"2\">"
        "<p:cSld><p:spTree/></p:cSld>"
        "<p14:ignored><p:bogus/></p14:ignored>"
        "<mc:AlternateContent xmlns:p15=\"http://schemas.microsoft.com/office/powerpoint/2012/main\">"
        "<mc:Choice Requires=\"p14\"><p:transition spd=\"slow\"><p14:prism/></p:transition></mc:Choice>"
        "<mc:Choice Requires=\"p15 p14\"><p:transition spd=\"med\"/></mc:Choice>"
        "<mc:Fallback><p:transition spd=\"fast\"><p:fade/></p:transition></mc:Fallback>"
        "</mc:AlternateContent>"
        "<x15:kept a=\"1\"><x15:inner>t</x15:inner></x15:kept>"
        "</p:sld>";
    CSDObject* sld = Load(xml);
    ASSERT_NE(sld, nullptr);
    // The fallback: neither p14 nor p15 is understood.
    CSDObject* transition = sld->GetFirstChild(El::p_transition);
    ASSERT_NE(transition, nullptr);
    EXPECT_EQ(transition->GetEnum(At::spd), ST_TransitionSpeed::fast);
    EXPECT_NE(transition->GetFirstChild(El::p_fade), nullptr);
    // The element read from the block keeps the whole block, standing alone
    // (the prefixes declared further up, those a choice requires among
    // them, declared on it).
    ASSERT_NE(transition->GetAlternateBlock(), nullptr);
    const std::string block = *transition->GetAlternateBlock();
    EXPECT_EQ(block.rfind("<mc:AlternateContent xmlns:p15=", 0), 0u) << block;
    for (const char* part : {"xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\"",
                             "xmlns:p14=\"http://schemas.microsoft.com/office/powerpoint/2010/main\"",
                             "<mc:Choice Requires=\"p15 p14\"><p:transition spd=\"med\"/></mc:Choice>",
                             "<p:fade/></p:transition></mc:Fallback></mc:AlternateContent>"})
        EXPECT_NE(block.find(part), std::string::npos) << part << "\n" << block;
    EXPECT_TRUE(IsWellFormedFragment(block)) << block;
    // Ignorable content is dropped, unknown content that is not ignorable is kept.
    ASSERT_EQ(sld->GetChildCount(), 3u);
    CSDObject* kept = sld->GetChildAt(2);
    EXPECT_EQ(kept->GetType(), 0u);
    EXPECT_EQ(Utf8(kept->GetLocalName()), "kept");
    EXPECT_EQ(Utf8(kept->GetNamespaceURI()), "urn:unknown:x15");
    EXPECT_EQ(Utf8(kept->GetChildAt(0)->GetText()), "t");

    std::string saved;
    sld->SetBool(At::show, FALSE);
    ASSERT_NE(Reload(&saved), nullptr);
    EXPECT_EQ(saved.find("p14"), std::string::npos);
    EXPECT_NE(saved.find("x15:bar=\"2\""), std::string::npos);
    EXPECT_NE(saved.find("<x15:kept a=\"1\"><x15:inner>t</x15:inner></x15:kept>"), std::string::npos);
    EXPECT_NE(saved.find("xmlns:x15=\"urn:unknown:x15\""), std::string::npos);

    // Unless asked, the block is not written; when asked, in the element's
    // place, and read back the same way.
    transition = m_part->GetRootElement()->GetFirstChild(El::p_transition);
    ASSERT_NE(transition, nullptr);
    EXPECT_EQ(transition->GetAlternateBlock(), nullptr);
    transition->WriteAsAlternateBlock(block);
    CSDObject* written = Reload(&saved);
    ASSERT_NE(written, nullptr);
    EXPECT_NE(saved.find(block), std::string::npos) << saved;
    ASSERT_NE(written->GetFirstChild(El::p_transition), nullptr);
    EXPECT_EQ(written->GetFirstChild(El::p_transition)->GetEnum(At::spd), ST_TransitionSpeed::fast);
}

TEST_F(ElementTest, UninterpretedExtensionsStayText)
{
    std::string ext = "<a14:hiddenFill xmlns:a14=\"http://schemas.microsoft.com/office/drawing/2010/main\">"
                      "<a:solidFill><a:srgbClr val=\"FFFFFF\"/></a:solidFill></a14:hiddenFill>";
    std::string xml = std::string("<p:sld ") + kNs +
                      "><p:cSld><p:spTree><p:sp><p:spPr><a:extLst><a:ext uri=\"{909E8E84}\">" + ext +
                      "</a:ext></a:extLst></p:spPr></p:sp></p:spTree></p:cSld><p:extLst>"
                      "<p:ext uri=\"4E2CAFE9-79F3-46ef-8B4E-3D505A737EB8\"><zp:qelCCL "
                      "xmlns:zp=\"urn:pellimore-viewer:ooxml:2010:main\" cclDoc=\"1\" com=\"7\"/></p:ext>"
                      "</p:extLst></p:sld>";
    CSDObject* sld = Load(xml);
    ASSERT_NE(sld, nullptr);
    CSDObject* aExt = sld->GetFirstChild(El::p_cSld)
                          ->GetFirstChild(El::p_spTree)
                          ->GetFirstChild(El::p_sp)
                          ->GetFirstChild(El::p_spPr)
                          ->GetFirstChild(El::a_extLst)
                          ->GetFirstChild(El::a_ext);
    ASSERT_NE(aExt, nullptr);
    EXPECT_EQ(Utf8(aExt->GetString(At::uri)), "{909E8E84}");
    ASSERT_TRUE(aExt->HasMaintainData());
    EXPECT_EQ(aExt->GetChildCount(), 0u);
    // The fragment stands alone: the a prefix declared further up comes with it.
    std::string kept = Utf8(aExt->GetMaintainData());
    EXPECT_NE(kept.find("xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\""),
              std::string::npos);
    EXPECT_NE(kept.find("<a:srgbClr val=\"FFFFFF\"/>"), std::string::npos);

    // The program's own extension is read as elements.
    CSDObject* pExt = sld->GetFirstChild(El::p_extLst)->GetFirstChild(El::p_ext);
    EXPECT_FALSE(pExt->HasMaintainData());
    CSDObject* ccl = pExt->GetFirstChild(El::zp_qelCCL);
    ASSERT_NE(ccl, nullptr);
    EXPECT_TRUE(ccl->GetBool(At::cclDoc));
    EXPECT_EQ(ccl->GetInt(At::com), 7);

    // Detached and attached again, the text is written back unchanged.
    CQelStringW data = aExt->DetachMaintainElementList();
    EXPECT_FALSE(aExt->HasMaintainData());
    EXPECT_FALSE(aExt->AttachMaintainData(u"<unclosed>"));
    ASSERT_TRUE(aExt->AttachMaintainData(data));
    std::string saved;
    ASSERT_NE(Reload(&saved), nullptr);
    EXPECT_NE(saved.find(kept), std::string::npos);
}

TEST_F(ElementTest, TextAndEscapes)
{
    CSDObject* core =
        Load(std::string("<cp:coreProperties xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/"
                         "metadata/core-properties\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\">"
                         "<dc:title>A &amp; B</dc:title><cp:keywords> </cp:keywords>"
                         "</cp:coreProperties>"),
             "docProps/core.xml");
    ASSERT_NE(core, nullptr);
    EXPECT_EQ(core->GetType(), El::cp_coreProperties);
    EXPECT_EQ(core->GetType(), 0x16000004u);
    CSDObject* title = core->GetFirstChild(El::dc_title);
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->GetType(), 0x1A000006u);
    EXPECT_EQ(Utf8(title->GetText()), "A & B");
    EXPECT_EQ(Utf8(core->GetFirstChild(El::cp_keywords)->GetText()), " ");
    title->SetText(u"<x> & \"q\"\x01");
    std::string saved;
    CSDObject* again = Reload(&saved);
    ASSERT_NE(again, nullptr);
    EXPECT_NE(saved.find("<dc:title>&lt;x&gt; &amp; \"q\"_x0001_</dc:title>"), std::string::npos);
    EXPECT_EQ(Utf8(again->GetFirstChild(El::dc_title)->GetText()), "<x> & \"q\"_x0001_");
}

TEST(ElementIdTest, IdsCarryTheirNamespace)
{
    EXPECT_EQ(El::p_transition, 0x0A00006Du);
    EXPECT_EQ(El::p_par, 0x0A0000B1u);
    EXPECT_EQ(El::zp_qelExtTransition, 0x0A000201u);
    EXPECT_EQ(El::mc_AlternateContent, 0x1F000001u);
    EXPECT_EQ(El::ep_TotalTime, 0x18000027u);
    EXPECT_EQ(El::a_solidFill >> 24, 0x01u);
    EXPECT_EQ(El::p_sld >> 24, 0x0Au);
    EXPECT_EQ(El::v_shape >> 24, 0x0Du);
    EXPECT_EQ(ST_SlideSizeType::custom, 6);
    EXPECT_EQ(ST_TLTriggerEvent::onNext, 8);
    EXPECT_EQ(ST_ShapeType::chartPlus, 186);
    EXPECT_EQ(ST_PresetColorVal::yellowGreen, 139);
    // Free-standing elements of every kind the generators use.
    for (DWORD type : {El::p_par, El::mc_AlternateContent, El::mc_Choice, El::mc_Fallback, El::a_graphic}) {
        const CSDObjectPtr e = CSDObject::Create(type);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->GetType(), type);
    }
    EXPECT_EQ(CSDObject::Create(0x0A7FFFFF), nullptr);
}

// An alternate content at the top of a part whose chosen branch holds more
// than one element: the first is the root, the others are not read (they
// were once deleted while still being filled).
TEST_F(ElementTest, OnlyTheFirstTopLevelElementOfAChoiceBecomesTheRoot)
{
    const std::string second = "<p:sld " + std::string(kNs) +
                               " show=\"0\"><p:cSld name=\"two\"><p:spTree/></p:cSld><p:clrMapOvr/></p:sld>";
    const std::string xml =
        "<mc:AlternateContent xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\" " +
        std::string(kNs) + "><mc:Fallback><p:sld><p:cSld name=\"one\"/></p:sld>" + second + second +
        "<x:unknown xmlns:x=\"urn:x\" a=\"1\">text<x:child/></x:unknown></mc:Fallback></mc:AlternateContent>";
    CSDObject* sld = Load(xml);
    ASSERT_NE(sld, nullptr);
    EXPECT_EQ(m_part->GetStatus(), S_OK);
    EXPECT_EQ(sld->GetType(), El::p_sld);
    EXPECT_EQ(sld->GetChildCount(), 1u);
    EXPECT_EQ(Utf8(sld->GetFirstChild(El::p_cSld)->GetString(At::name)), "one");
    EXPECT_FALSE(sld->HasAttribute(At::show));

    // The standalone reader goes the same way.
    COOXMLSaxReader reader;
    const CSDObjectPtr target = CSDObject::Create(El::p_sld);
    ASSERT_TRUE(reader.ParseMemory(xml.data(), xml.size(), target.get()));
    EXPECT_EQ(target->GetChildCount(), 1u);
}

// Names that XML allows but namespaces do not (":", "a:", ":b", "a:b:c"), and
// attributes that would be written twice, are left out on read with a status,
// so that a save always writes XML that reads back.
TEST_F(ElementTest, InvalidNamesAreLeftOutAndSavesStayReadable)
{
    struct Case
    {
        const char* body; // inside p:sld
        size_t children;  // of p:sld as read
        size_t attributes;
    } cases[] = {
        {"<p:cSld/><:/>", 1, 0},
        {"<p:cSld/><p:/>", 1, 0},
        {"<p:cSld/><:cSld/>", 1, 0},
        {"<p:cSld/><p:a:b><p:cSld/></p:a:b>", 1, 0},
        {"<p:cSld/><x:a:b xmlns:x=\"urn:x\"/>", 1, 0},
        {"<p:cSld :show=\"1\" p:=\"2\" name=\"n\"/>", 1, 1},
        {"<p:cSld name=\"n\" name=\"m\"/>", 1, 1},
        // Without its undeclared (or wrongly declared) prefix the attribute
        // would come back as another one.
        {"<p:cSld name=\"n\" u:name=\"m\"/>", 1, 1},
        {"<p:cSld xmlns:u=\"\" u:name=\"m\"/>", 1, 0},
        {"<p:cSld/><x:e xmlns:x=\"urn:x\" xmlns:y=\"urn:x\" x:a=\"1\" y:a=\"2\"/>", 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        CSDObject* sld = Load("<p:sld " + std::string(kNs) + ">" + c.body + "</p:sld>");
        ASSERT_NE(sld, nullptr) << std::hex << m_part->GetStatus();
        EXPECT_EQ(m_part->GetStatus(), OOXML_S_NAMESDROPPED);
        ASSERT_EQ(sld->GetChildCount(), c.children);
        CSDObject* cSld = sld->GetChildAt(0);
        EXPECT_EQ(cSld->GetType(), El::p_cSld);
        EXPECT_EQ(cSld->HasAttribute(At::name) ? 1u : 0u, c.attributes);
        m_part->MarkModified();
        std::string saved;
        CSDObject* again = Reload(&saved);
        ASSERT_NE(again, nullptr) << saved;
        EXPECT_EQ(m_part->GetStatus(), S_OK) << saved;
        EXPECT_EQ(again->GetChildCount(), c.children);
    }

    // Extension content kept as text loses the fragments it could not write
    // back: bad names, attributes twice, prefixes declared nowhere.
    CSDObject* sld = Load("<p:sld " + std::string(kNs) +
                          "><p:cSld/><p:extLst><p:ext uri=\"u\"><x:a xmlns:x=\"urn:x\"/><x:b "
                          "xmlns:x=\"urn:x\" k=\"1\" k=\"2\"/><x:c xmlns:x=\"urn:x\"><x:/></x:c>"
                          "<x:d xmlns:x=\"urn:x\" y:k=\"1\"/><z:e/><x:f xmlns:x=\"urn:x\" "
                          "xmlns:w=\"urn:x\" x:k=\"1\" w:k=\"2\"/>"
                          "</p:ext></p:extLst></p:sld>");
    ASSERT_NE(sld, nullptr);
    EXPECT_EQ(m_part->GetStatus(), OOXML_S_NAMESDROPPED);
    CSDObject* ext = sld->GetFirstChild(El::p_extLst)->GetFirstChild(El::p_ext);
    ASSERT_TRUE(ext->HasMaintainData());
    EXPECT_EQ(Utf8(ext->GetMaintainData()), "<x:a xmlns:x=\"urn:x\"/>");

    // A root element of such a name leaves the part unreadable.
    EXPECT_EQ(Load("<:sld/>"), nullptr);
    EXPECT_EQ(m_part->GetStatus(), OOXML_E_BADXML);
}

// The reader's handling of XML itself: references, line ends, white space,
// CDATA sections, comments and processing instructions, encodings, and
// text that is not well-formed.
TEST(XmlReadingTest, CharacterDataAndEncodings)
{
    const std::string open = "<dc:title xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
                             "xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/"
                             "core-properties\"";
    struct Case
    {
        std::string xml;
        const char* text; // of dc:title
    } cases[] = {
        {open + ">A &amp; B &lt;&gt;&quot;&apos; &#x41;&#66; &unknown; &#0;</dc:title>",
         "A & B <>\"' AB &unknown; &#0;"},
        // Numeric references of each length in UTF-8.
        {open + ">&#x7F;&#xE9;&#x20AC;&#xACE0;&#x1F600;&#1114111;</dc:title>",
         "\x7F\xC3\xA9\xE2\x82\xAC\xEA\xB3\xA0\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF"},
        {open + ">one\r\ntwo\rthree</dc:title>", "one\ntwo\nthree"},
        {open + "> </dc:title>", " "}, // white space alone is kept
        {open + "><!-- c --> <?pi x?>text<![CDATA[<b>&amp;\r\n]]></dc:title>", "text<b>&amp;\n"},
        {"\xEF\xBB\xBF<?xml version=\"1.0\"?>\r\n<!-- first --><!DOCTYPE t [<!ENTITY e \"x\">]>" + open +
             ">&e;</dc:title>",
         "&e;"},
        {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" + open + ">caf\xE9</dc:title>", "caf\xC3\xA9"},
    };
    COOXMLSaxReader reader;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        const CSDObjectPtr title = CSDObject::Create(El::dc_title);
        ASSERT_TRUE(reader.ParseMemory(c.xml.data(), c.xml.size(), title.get()));
        EXPECT_EQ(title->GetTextUtf8(), c.text);
    }

    // UTF-16 either way round, with a byte order mark.
    const std::string ascii = open + ">x\xE2\x82\xAC</dc:title>";
    for (bool big : {false, true}) {
        std::string wide = big ? "\xFE\xFF" : "\xFF\xFE";
        for (size_t i = 0; i < ascii.size(); ++i) {
            unsigned char c = static_cast<unsigned char>(ascii[i]);
            char16_t u = c;
            if (c == 0xE2) { // the euro sign, written out as one unit
                u = 0x20AC;
                i += 2;
            }
            wide += big ? char(u >> 8) : char(u & 0xFF);
            wide += big ? char(u & 0xFF) : char(u >> 8);
        }
        const CSDObjectPtr title = CSDObject::Create(El::dc_title);
        ASSERT_TRUE(reader.ParseMemory(wide.data(), wide.size(), title.get())) << big;
        EXPECT_EQ(title->GetTextUtf8(), "x\xE2\x82\xAC");
    }

    // Attribute values: quotes either way, references, white space as spaces.
    const std::string attrs =
        "<p:cSld xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\" "
        "name='a\tb\r\nc&#10;d &quot;e&quot; x<y'/>";
    const CSDObjectPtr cSld = CSDObject::Create(El::p_cSld);
    ASSERT_TRUE(reader.ParseMemory(attrs.data(), attrs.size(), cSld.get()));
    EXPECT_STREQ(cSld->GetAttributeText(At::name), "a b c\nd \"e\" x<y");

    // Text that is not well-formed fails as a whole.
    static const char kNulInValue[] = " a=\"x\0y\">z</dc:title>";
    for (const std::string& bad :
         {open + ">x</dc:titl>", open + ">x</dc:title", open + " a=\"1\"b=\"2\">x</dc:title>",
          open + " a=1>x</dc:title>", open + ">x<!-- open</dc:title>", open + " a=\"1", std::string("   "),
          std::string("text"), open + std::string(kNulInValue, sizeof kNulInValue - 1),
          open + "><![CDATA[x</dc:title>"}) {
        SCOPED_TRACE(bad);
        const CSDObjectPtr title = CSDObject::Create(El::dc_title);
        EXPECT_FALSE(reader.ParseMemory(bad.data(), bad.size(), title.get()));
        EXPECT_EQ(reader.GetLastError(), OOXML_E_BADXML);
    }
}

// The first element of a type under an element (or itself), depth first.
CSDObject* FindFirst(CSDObject* e, DWORD type)
{
    if (e->GetType() == type) return e;
    for (CSDObject* c : e->GetChildList())
        if (CSDObject* found = FindFirst(c, type)) return found;
    return nullptr;
}

std::string FirstText(CSDObject* e)
{
    const CSDObject* t = FindFirst(e, El::a_t);
    return t ? t->GetTextUtf8() : std::string();
}

// A tree read from a part ends at once with its memory; elements taken out
// of it or copied from it outlive it, and what is added to it after the
// reading (texts, kept numbers, many children) goes with it.
TEST_F(ElementTest, ReadTreesEndWithTheirPartAndKeepWhatWasTakenOut)
{
    CSDObject* sld = Load(SlideXml(1, 3));
    ASSERT_NE(sld, nullptr);
    CSDObject* spTree = sld->GetFirstChild(El::p_cSld)->GetFirstChild(El::p_spTree);
    ASSERT_NE(spTree, nullptr);
    CSDObjectList shapes;
    ASSERT_EQ(spTree->GetChildren(El::p_sp, shapes), 4u);
    const CSDObjectPtr taken = spTree->DetachChild(shapes[1]);
    const CSDObjectPtr copy = shapes[2]->Clone();
    m_pkg.reset();
    EXPECT_EQ(FirstText(taken.get()), "Shape text");
    EXPECT_EQ(FirstText(copy.get()), "Shape text");

    // Unchanged in shape, but with texts and numbers that hold memory of their own.
    sld = Load(SlideXml(1, 2));
    ASSERT_NE(sld, nullptr);
    sld->SetValue(3, 7);
    CSDObject* t = FindFirst(sld, El::a_t);
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(t->SetTextUtf8(std::string(200, 'x')));
    m_pkg.reset();

    // Many children added, some removed: the order holds and survives a save.
    sld = Load(SlideXml(1, 0));
    ASSERT_NE(sld, nullptr);
    spTree = sld->GetFirstChild(El::p_cSld)->GetFirstChild(El::p_spTree);
    const size_t before = spTree->GetChildCount();
    std::vector<CSDObject*> added;
    for (int i = 0; i < 40; ++i) {
        added.push_back(spTree->AddChild(El::p_sp));
        added.back()->SetChild(El::p_nvSpPr)->SetChild(El::p_cNvPr)->SetUInt(At::id, ULONG(100 + i));
    }
    ASSERT_TRUE(spTree->RemoveChild(added[0]));
    ASSERT_TRUE(spTree->RemoveChild(added[20]));
    ASSERT_EQ(spTree->GetChildCount(), before + 38);
    CSDObject* again = Reload();
    ASSERT_NE(again, nullptr);
    spTree = again->GetFirstChild(El::p_cSld)->GetFirstChild(El::p_spTree);
    ASSERT_EQ(spTree->GetChildCount(), before + 38);
    std::vector<ULONG> ids;
    for (size_t i = before; i < spTree->GetChildCount(); ++i)
        ids.push_back(
            spTree->GetChildAt(i)->GetFirstChild(El::p_nvSpPr)->GetFirstChild(El::p_cNvPr)->GetUInt(At::id));
    std::vector<ULONG> expected;
    for (int i = 1; i < 40; ++i)
        if (i != 20) expected.push_back(ULONG(100 + i));
    EXPECT_EQ(ids, expected);
}

// Names that begin alike (the same first eight characters and length) stay
// apart, in either order: known elements and attributes and unknown ones.
TEST(XmlReadingTest, NamesThatBeginAlikeStayApart)
{
    const std::string xml =
        "<p:spPr xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\" "
        "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\">"
        "<a:solidFilX/><a:solidFill/><a:solidFilX/><a:bodyPr anchorCtX=\"0\" anchorCtr=\"1\"/>"
        "<a:bodyPr anchorCtr=\"1\" anchorCtX=\"0\"/></p:spPr>";
    COOXMLSaxReader reader;
    const CSDObjectPtr spPr = CSDObject::Create(El::p_spPr);
    ASSERT_TRUE(reader.ParseMemory(xml.data(), xml.size(), spPr.get()));
    ASSERT_EQ(spPr->GetChildCount(), 5u);
    for (size_t i : {0u, 2u}) {
        EXPECT_EQ(spPr->GetChildAt(i)->GetType(), 0u);
        EXPECT_EQ(Utf8(spPr->GetChildAt(i)->GetLocalName()), "solidFilX");
    }
    EXPECT_EQ(spPr->GetChildAt(1)->GetType(), El::a_solidFill);
    for (size_t i : {3u, 4u}) {
        EXPECT_EQ(spPr->GetChildAt(i)->GetType(), El::a_bodyPr);
        EXPECT_STREQ(spPr->GetChildAt(i)->GetAttributeText(At::anchorCtr), "1");
    }
}

TEST_F(ElementTest, AnAlternateContentBlockDeclaresEachNamespaceOnce)
{
    const std::string mc = "xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\"";
    const std::string p14 = "xmlns:p14=\"http://schemas.microsoft.com/office/powerpoint/2010/main\"";
    const std::string choice = "<p:transition spd=\"slow\" p14:dur=\"2000\"><p14:prism/></p:transition>";
    const std::string fallback = "<mc:Fallback><p:transition "
                                 "spd=\"slow\"><p:fade/></p:transition></mc:Fallback></mc:AlternateContent>";
    struct Case
    {
        const char* what;
        std::string root; // declarations of the part's root beside the usual ones
        std::string block;
    };
    const Case cases[] = {
        {"declared on the block", "",
         "<mc:AlternateContent " + mc + " " + p14 + "><mc:Choice Requires=\"p14\">" + choice +
             "</mc:Choice>" + fallback},
        {"declared on the block and the root", " " + mc + " " + p14,
         "<mc:AlternateContent " + mc + " " + p14 + "><mc:Choice Requires=\"p14\">" + choice +
             "</mc:Choice>" + fallback},
        {"declared on the root", " " + mc + " " + p14,
         "<mc:AlternateContent><mc:Choice Requires=\"p14\">" + choice + "</mc:Choice>" + fallback},
        {"declared on the choice", "",
         "<mc:AlternateContent " + mc + "><mc:Choice " + p14 + " Requires=\"p14\">" + choice +
             "</mc:Choice>" + fallback},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CSDObject* sld = Load(std::string("<p:sld ") + kNs + c.root + "><p:cSld><p:spTree/></p:cSld>" +
                              c.block + "</p:sld>");
        ASSERT_NE(sld, nullptr);
        CSDObject* transition = sld->GetFirstChild(El::p_transition);
        ASSERT_NE(transition, nullptr);
        ASSERT_NE(transition->GetAlternateBlock(), nullptr);
        const std::string block = *transition->GetAlternateBlock();
        const std::string head = block.substr(0, block.find('>'));
        for (const char* prefix : {"xmlns:mc=", "xmlns:p14=", "xmlns:p="}) {
            size_t count = 0;
            for (size_t at = head.find(prefix); at != std::string::npos; at = head.find(prefix, at + 1))
                ++count;
            EXPECT_LE(count, 1u) << prefix << " in " << head;
        }
        EXPECT_TRUE(QelXmlIsStrictlyWellFormed(block)) << block;
        // Written back in the element's place, the part is XML a strict
        // reader takes, and reads back to the same block.
        transition->WriteAsAlternateBlock(block);
        sld->SetBool(At::show, FALSE);
        std::string saved;
        CSDObject* again = Reload(&saved);
        ASSERT_NE(again, nullptr);
        std::string why;
        EXPECT_TRUE(QelXmlIsStrictlyWellFormed(saved, &why)) << why << "\n" << saved;
        ASSERT_NE(again->GetFirstChild(El::p_transition), nullptr);
        ASSERT_NE(again->GetFirstChild(El::p_transition)->GetAlternateBlock(), nullptr);
        EXPECT_EQ(*again->GetFirstChild(El::p_transition)->GetAlternateBlock(), block);
    }
    // A block handed to the writer with an attribute twice is written with
    // it once.
    CSDObject* sld = m_part->GetRootElement();
    CSDObject* transition = sld->GetFirstChild(El::p_transition);
    ASSERT_NE(transition, nullptr);
    transition->WriteAsAlternateBlock("<mc:AlternateContent " + mc + " " + p14 + " " + p14 + " " + mc +
                                      "><mc:Choice Requires=\"p14\">" + choice + "</mc:Choice>" + fallback);
    std::string saved;
    ASSERT_NE(Reload(&saved), nullptr);
    std::string why;
    EXPECT_TRUE(QelXmlIsStrictlyWellFormed(saved, &why)) << why << "\n" << saved;
    EXPECT_NE(saved.find("<mc:AlternateContent " + mc + " " + p14 + "><mc:Choice"), std::string::npos)
        << saved;
}
