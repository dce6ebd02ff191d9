/*
 * Equality, copying and property storage for document paragraphs and their runs. Each kind of run
 * checks the other's kind before it casts, compares its own data and leaves the run properties to
 * the base class. Clones are made by the copy constructors, so they share the property records
 * through the handles instead of duplicating them.
 */
#include "text/model/doctextruns.h"

#include "platform/base/guid.h"
#include "text/model/doctextprops.h"
#include "text/model/textmetastring.h"

using Qel::Memory::SharePtr;

void IZorDocTextRun::SetRunProperties(std::unique_ptr<DocTextRunProperties> properties)
{
    StoreShared(m_runProperties, std::move(properties));
}

bool IZorDocTextRun::SameRunProperties(const IZorDocTextRun& other) const
{
    return SameDocRunProperties(m_runProperties.Get(), other.m_runProperties.Get());
}

int CZorDocRegularTextRun::IsEqual(const IZorDocTextRun& other) const
{
    // The kind has to be checked first: the static_cast below is valid for a regular run only.
    if (other.GetKind() != kRegular) return 0;
    const auto& o = static_cast<const CZorDocRegularTextRun&>(other);
    return m_text == o.m_text && SameRunProperties(other) ? 1 : 0;
}

std::unique_ptr<IZorDocTextRun> CZorDocRegularTextRun::Clone() const
{
    return std::make_unique<CZorDocRegularTextRun>(*this);
}

int CZorDocTextLineBreak::IsEqual(const IZorDocTextRun& other) const
{
    return other.GetKind() == kLineBreak && SameRunProperties(other) ? 1 : 0;
}

std::unique_ptr<IZorDocTextRun> CZorDocTextLineBreak::Clone() const
{
    return std::make_unique<CZorDocTextLineBreak>(*this);
}

CZorDocTextField::CZorDocTextField()
{
    // When no GUID can be made the id is all zeros, so fields made that way no longer differ by
    // id.
    if (FAILED(CoCreateGuid(&id))) id = GUID{};
}

int CZorDocTextField::IsEqual(const IZorDocTextRun& other) const
{
    if (other.GetKind() != kField) return 0;
    const auto& o = static_cast<const CZorDocTextField&>(other);
    // The id takes part, so two fields made separately with the same text normally differ, while a
    // clone keeps the id of its source.
    return id == o.id && type == o.type && typeName == o.typeName && m_text == o.m_text &&
                   SameRunProperties(other) &&
                   SameDocParagraphProperties(m_paragraphProperties.Get(), o.m_paragraphProperties.Get())
               ? 1
               : 0;
}

std::unique_ptr<IZorDocTextRun> CZorDocTextField::Clone() const
{
    return std::make_unique<CZorDocTextField>(*this);
}

void CZorDocTextField::SetRunProperties(const DocTextRunProperties* properties)
{
    // This overload hides the one of the base class, so the call must be qualified to reach it.
    IZorDocTextRun::SetRunProperties(properties ? properties->Clone() : nullptr);
}

void CZorDocTextField::SetParagraphProperties(const DocTextParagraphProperties* properties)
{
    m_paragraphProperties =
        SharePtr<DocTextParagraphProperties>::Adopt(properties ? properties->Clone() : nullptr);
}

int CZorDocTextField::TypeCodeOf(const CQelStringW& name)
{
    const int index = MetaStringFieldIndex(name.GetString());
    // The index is the code itself: "datetime3" gives 3 and "slidenum" gives 14.
    return index >= 0 && index <= ZorDocFieldSlideNumber ? index : ZorDocFieldUnknown;
}

void CZorDocTextField::SetTypeName(const CQelStringW& name)
{
    typeName = name;
    // An unknown name gives -1, and the name kept above is then what tells two unknown types apart
    // in IsEqual.
    type = TypeCodeOf(name);
}

DocTextParagraph::DocTextParagraph() = default;
DocTextParagraph::~DocTextParagraph() = default;

void DocTextParagraph::SetProperties(std::unique_ptr<DocTextParagraphProperties> properties)
{
    StoreShared(m_properties, std::move(properties));
}

void DocTextParagraph::SetEndProperties(std::unique_ptr<DocTextRunProperties> properties)
{
    StoreShared(m_endProperties, std::move(properties));
}

void DocTextParagraph::AppendRun(std::unique_ptr<IZorDocTextRun> run)
{
    auto handle = SharePtr<IZorDocTextRun>::Adopt(std::move(run));
    // A null run is dropped, so the list holds no empty handles.
    if (handle.Get()) m_runs.push_back(std::move(handle));
}
