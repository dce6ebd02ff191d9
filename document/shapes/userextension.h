// CZOR_UserExtensionLst: the extensions of a shape's element that the program
// does not interpret, kept from load to save in their order: pairs of the
// extension's URI and its element content as text.
#pragma once

#include "document/shapes/izorshape.h"
#include "foundation/string/qelstring.h"

#include <memory>
#include <utility>
#include <vector>

class CZOR_UserExtensionLst final : public IZorUserExtension
{
public:
    CZOR_UserExtensionLst() = default;
    CZOR_UserExtensionLst(const CZOR_UserExtensionLst&) = default;

    void Clear() override { m_entries.clear(); }
    [[nodiscard]] std::unique_ptr<CZOR_UserExtensionLst> Clone() const
    {
        return std::make_unique<CZOR_UserExtensionLst>(*this);
    }

    void Add(const CQelStringW& uri, const CQelStringW& content) { m_entries.emplace_back(uri, content); }
    const std::vector<std::pair<CQelStringW, CQelStringW>>& GetEntries() const { return m_entries; }

private:
    std::vector<std::pair<CQelStringW, CQelStringW>> m_entries;
};
