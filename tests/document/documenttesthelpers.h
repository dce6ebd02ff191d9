// Fixtures of the document tests: decks built in code (a master with a
// layout and slides), shapes and placeholders placed in document units, part
// loaders that succeed or fail, and a text model stand-in that records what
// the pages ask of shape text.
#pragma once

#include "document/model/textservices.h"
#include "document/pages/baseslide.h"
#include "document/pages/pageplaceholders.h"
#include "document/pages/presentation.h"
#include "document/pages/slidelayout.h"
#include "document/pages/slidemaster.h"
#include "document/pages/slidepage.h"
#include "document/shapes/placeholder.h"
#include "document/shapes/shapefactory.h"
#include "document/shapes/zorshape.h"
#include "shape/form/shape.h"
#include "shape/render/pathmodel.h"
#include "shape/style/solidbrush.h"
#include "tests/shape/form/formtesthelpers.h"

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace DocTest {

using Qel::Memory::SharePtr;
using Qel::Memory::UniquePtr;

constexpr float kInch = 914400.0f;

// The form tests' solid brush: a test that brings in both helper namespaces
// (or shares a unity batch with one that does) finds one function.
using FormTest::Solid;

// A rectangle geometry of the frame's size.
inline void GiveRectangle(Qel::Shape::Shape& shape)
{
    const Qel::Shape::OptRectF& frame = shape.GetShapeProperties().transformation.frame;
    shape.GetShapeProperties().geometry = Qel::Shape::ShapeGeometry(Qel::Shape::PathList::CreateWith(
        Qel::Shape::PathCommandListPtr::Adopt(Qel::Shape::PathCommandList::CreateRect(
            Qel::Shape::OptRectF{1, 0.0f, 0.0f, frame.width, frame.height}))));
}

// A library rectangle at the frame (document units) with a solid fill and
// no line.
inline SharePtr<Qel::Shape::Form> LibraryRect(const Qel::Shape::OptRectF& frame,
                                              const UniquePtr<Qel::Shape::Brush>& fill)
{
    auto shape = std::make_unique<Qel::Shape::Shape>(
        frame, fill, UniquePtr<Qel::Shape::Pen>(), UniquePtr<Qel::Shape::Effects>(),
        UniquePtr<Qel::Shape::Scene3D>(), UniquePtr<Qel::Shape::Sp3D>());
    GiveRectangle(*shape);
    return SharePtr<Qel::Shape::Form>::Adopt(std::move(shape));
}

// A slide shape on such a rectangle.
inline SharePtr<Qel::Shape::Form> ZorRect(const Qel::Shape::OptRectF& frame,
                                          const UniquePtr<Qel::Shape::Brush>& fill)
{
    return SharePtr<Qel::Shape::Form>::Adopt(NewZorShape(LibraryRect(frame, fill)));
}

// A placeholder of the record; with a frame it has an own placement and a
// rectangle geometry, without one it inherits both.
inline SharePtr<Qel::Shape::Form> Placeholder(int32_t type, uint32_t idx,
                                              const Qel::Shape::OptRectF* frame = nullptr,
                                              const UniquePtr<Qel::Shape::Brush>& fill = {})
{
    PlaceholderRecord record;
    record.type = type;
    record.idx = idx;
    auto placeholder = std::make_unique<CZorPlaceholder>(record);
    auto* shape = static_cast<Qel::Shape::Shape*>(placeholder->GetLibraryForm());
    if (frame) {
        shape->GetShapeProperties().transformation =
            Qel::Shape::Transformation(0, *frame, Qel::Util::Degree(0.0f));
        GiveRectangle(*shape);
    }
    if (fill.Get()) shape->GetShapeProperties().fill = fill;
    return SharePtr<Qel::Shape::Form>::Adopt(std::unique_ptr<Qel::Shape::Form>(std::move(placeholder)));
}

// Adds a form to a page (linking a placeholder) and returns the placeholder
// (null for other forms).
inline CZorPlaceholder* Add(CZorBaseSlide& page, const SharePtr<Qel::Shape::Form>& form)
{
    AddFormToSlide(form, page, Qel::Shape::IdPolicy::AssignTop);
    return AsPlaceholder(form.Get());
}

// The library shape of a placeholder.
inline Qel::Shape::Shape* LibraryShapeOf(CZorPlaceholder* placeholder)
{
    return static_cast<Qel::Shape::Shape*>(placeholder->GetLibraryForm());
}

// A presentation with one master (default theme) and one layout.
struct Deck
{
    Deck()
    {
        presentation = SharePtr<PresentationModel>::Adopt(std::make_unique<PresentationModel>());
        master = SharePtr<CZorSlideMaster>::Adopt(std::make_unique<CZorSlideMaster>());
        layout = NewLayout();
        presentation->AddMaster(master);
    }

    SharePtr<CZorSlideLayout> NewLayout()
    {
        auto l = SharePtr<CZorSlideLayout>::Adopt(std::make_unique<CZorSlideLayout>(master.Get()));
        master->AddLayout(l);
        return l;
    }

    SharePtr<CZorSlidePage> NewSlide(CZorSlideLayout* on = nullptr)
    {
        return SharePtr<CZorSlidePage>::Adopt(std::make_unique<CZorSlidePage>(on ? on : layout.Get()));
    }

    SharePtr<CZorSlidePage> AddSlide(CZorSlideLayout* on = nullptr)
    {
        SharePtr<CZorSlidePage> slide = NewSlide(on);
        presentation->AddSlide(slide);
        return slide;
    }

    SharePtr<PresentationModel> presentation;
    SharePtr<CZorSlideMaster> master;
    SharePtr<CZorSlideLayout> layout;
};

// A loader that runs an action when asked and reports the given result.
class TestLoader final : public CZorSerializeHandler
{
public:
    TestLoader(bool result, int* calls, std::function<void()> action = {})
        : m_result(result), m_calls(calls), m_action(std::move(action))
    {}
    bool LoadNow() override
    {
        if (m_calls) ++*m_calls;
        if (m_action) m_action();
        return m_result;
    }

private:
    bool m_result;
    int* m_calls;
    std::function<void()> m_action;
};

// List styles whose level records are sets holding the level under item 1;
// a style can be made to answer only once bound to its master.
class LevelStyles final : public IZorTextStyles
{
public:
    explicit LevelStyles(LONG mark, bool needsBinding = false) : m_mark(mark), m_bound(!needsBinding) {}
    std::unique_ptr<IZorTextStyles> Clone() const override { return std::make_unique<LevelStyles>(*this); }
    void BindToMaster(const GUID&) override { m_bound = true; }
    IQelParameterSet* GetLevelParagraph(int level, int32_t& value) override
    {
        value = m_mark;
        return Make(level);
    }
    IQelParameterSet* GetLevelFont(int level) override { return Make(level); }
    IQelParameterSet* GetLevelBrush(int level) override { return Make(level); }
    bool IsEmpty() const override { return false; }
    void ClearLevels() override { ++clears; }
    bool Equals(const IZorTextStyles& other) const override
    {
        const auto* that = dynamic_cast<const LevelStyles*>(&other);
        return that && that->m_mark == m_mark;
    }
    LONG GetMark() const { return m_mark; }

    int clears = 0;

private:
    IQelParameterSet* Make(int level)
    {
        if (!m_bound) return nullptr;
        IQelParameterSet* set = CreateParameterSet(1);
        CQelParameterSet holder(set);
        ParamSetInt(holder, 1, level, PARAM_INT32);
        ParamSetInt(holder, 2, m_mark, PARAM_INT32);
        return set;
    }
    LONG m_mark;
    bool m_bound;
};

// Hosted text standing in for the text model's text object: it may carry a
// slide-number field and shows the number it was given.
class FakeText final : public Qel::Shape::Contents
{
public:
    explicit FakeText(bool numberField = false) : numberField(numberField) {}
    void Draw(Qel::Shape::Surface&, const Qel::Type::Flag&) override {}
    void Relayout(int) override { ++relayouts; }
    Qel::Shape::OptRectF GetTextBounds() const override { return {}; }
    bool IsFlatText() const override { return true; }
    std::unique_ptr<Qel::Shape::Contents> Clone() const override { return std::make_unique<FakeText>(*this); }

    bool numberField;
    int number = 0;
    int relayouts = 0;
    bool prompt = false;
    CQelStringW text;
    std::vector<int> resets;
    GUID master{};
    int pageType = 0;
};

class FakeTextServices final : public ZorTextServices
{
public:
    FakeTextServices() { SetTextServices(this); }
    ~FakeTextServices() override { SetTextServices(nullptr); }

    static FakeText* Of(Qel::Shape::Contents& c) { return dynamic_cast<FakeText*>(&c); }
    bool IsText(Qel::Shape::Contents& c) override { return Of(c) != nullptr; }
    void AttachStyles(Qel::Shape::Contents&, IZorTextStyles*, IZorTextStyles*) override {}
    void SetOwnerObject(Qel::Shape::Contents&, const SharePtr<KinsokuHolder>&) override {}
    void SetStyleContext(Qel::Shape::Contents& c, const GUID& master, int pageType) override
    {
        Of(c)->master = master;
        Of(c)->pageType = pageType;
    }
    void SetBackgroundColor(Qel::Shape::Contents&, const Qel::Shape::Color&) override {}
    void ResetFormatting(Qel::Shape::Contents& c, int kind) override { Of(c)->resets.push_back(kind); }
    bool HasSlideNumberField(Qel::Shape::Contents& c) override { return Of(c)->numberField; }
    void SetNumberText(Qel::Shape::Contents& c, int number) override { Of(c)->number = number; }
    void ResetFontScale(Qel::Shape::Contents&) override {}
    void RekeyMasterFormats(Qel::Shape::Contents&, const GUID&, const GUID&) override { ++rekeys; }
    bool IsEmpty(Qel::Shape::Contents& c) override { return Of(c)->text.IsEmpty(); }
    bool IsShowingPrompt(Qel::Shape::Contents& c) override { return Of(c)->prompt; }
    void SetPromptFlag(Qel::Shape::Contents& c, bool on) override { Of(c)->prompt = on; }
    void ShowPrompt(Qel::Shape::Contents& c, const WCHAR* prompt) override
    {
        Of(c)->prompt = true;
        Of(c)->text = prompt;
    }
    void RegisterThemeFonts(const Qel::Shape::Theme*, const GUID&) override { ++registered; }
    void UnregisterThemeFonts(const GUID&) override { --registered; }
    bool AddFaceEntry(const GUID&) override { return true; }
    void CopyFaceEntry(const GUID&, const GUID&) override {}
    void RemoveFaceEntry(const GUID&) override {}

    int rekeys = 0;
    int registered = 0;
};

// Gives a slide shape (or placeholder) hosted text and returns it.
inline FakeText* GiveText(Qel::Shape::Form& form, bool numberField = false)
{
    auto text = std::make_unique<FakeText>(numberField);
    FakeText* raw = text.get();
    dynamic_cast<Qel::Shape::ContentsSite&>(form).SetContents(std::move(text));
    return raw;
}

inline FakeText* TextOf(Qel::Shape::Form& form)
{
    SharePtr<Qel::Shape::Contents> contents;
    dynamic_cast<Qel::Shape::ContentsSite&>(form).GetContents(contents);
    return dynamic_cast<FakeText*>(contents.Get());
}

} // namespace DocTest
