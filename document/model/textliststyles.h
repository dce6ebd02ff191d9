// The list styles the pages and text bodies hold (IZorTextStyles) on the
// text model's list style: ten level records converted, on demand, into the
// level's paragraph data, font and brush under the face sets of the master
// the style is bound to.
#pragma once

#include "document/model/textservices.h"
#include "text/fonts/facetablekey.h"

#include <memory>

class CZorDocTextListStyle;

class CZorTextListStyles final : public IZorTextStyles
{
public:
    // An empty style when none is given.
    explicit CZorTextListStyles(std::unique_ptr<CZorDocTextListStyle> style = nullptr);
    CZorTextListStyles(const CZorTextListStyles& other);
    CZorTextListStyles& operator=(const CZorTextListStyles&) = delete;
    ~CZorTextListStyles() override;

    [[nodiscard]] std::unique_ptr<IZorTextStyles> Clone() const override;
    // Conversions made for another master's face sets are dropped.
    void BindToMaster(const GUID& masterId) override;
    // Copies of the level's converted sets (one reference for the caller);
    // null for a level without a record or conversion. The value is 0.
    IQelParameterSet* GetLevelParagraph(int level, int32_t& value) override;
    IQelParameterSet* GetLevelFont(int level) override;
    IQelParameterSet* GetLevelBrush(int level) override;
    int GetLevelBulletPicture(int level, CZorTextBrush& out) override;
    bool IsEmpty() const override;
    void ClearLevels() override;
    // Another list style of the text model with equal level records.
    bool Equals(const IZorTextStyles& other) const override;

    CZorDocTextListStyle& GetStyle() { return *m_style; }

private:
    std::unique_ptr<CZorDocTextListStyle> m_style;
    FaceTableKey m_key{};
};
