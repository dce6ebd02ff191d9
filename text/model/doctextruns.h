// The runs of a document-side paragraph (a:r, a:br, a:fld): a regular run
// with its text, a line break and a field with its id, type code, text and
// paragraph properties, each with its run properties. Paragraphs share runs.
#pragma once

#include "foundation/memory/shareptr.h"
#include "foundation/string/qelstring.h"
#include "platform/base/wintypes.h"

#include <memory>
#include <vector>

class DocTextParagraphProperties;
class DocTextRunProperties;

class IZorDocTextRun
{
public:
    enum Kind
    {
        kRegular = 0,
        kLineBreak = 1,
        kField = 2,
    };
    virtual ~IZorDocTextRun() = default;
    virtual int GetKind() const = 0;
    // 1 when the other run is of the same kind and equal.
    virtual int IsEqual(const IZorDocTextRun& other) const = 0;
    // A copy sharing the property records.
    [[nodiscard]] virtual std::unique_ptr<IZorDocTextRun> Clone() const = 0;

    const Qel::Memory::SharePtr<DocTextRunProperties>& GetRunProperties() const { return m_runProperties; }
    // Stores the record unless it is the one held.
    void SetRunProperties(std::unique_ptr<DocTextRunProperties> properties);

protected:
    IZorDocTextRun() = default;
    IZorDocTextRun(const IZorDocTextRun&) = default;
    IZorDocTextRun& operator=(const IZorDocTextRun&) = delete;
    bool SameRunProperties(const IZorDocTextRun& other) const;

    Qel::Memory::SharePtr<DocTextRunProperties> m_runProperties;
};

class CZorDocRegularTextRun final : public IZorDocTextRun
{
public:
    CZorDocRegularTextRun() = default;
    explicit CZorDocRegularTextRun(const CQelStringW& text) : m_text(text) {}
    int GetKind() const override { return kRegular; }
    int IsEqual(const IZorDocTextRun& other) const override;
    [[nodiscard]] std::unique_ptr<IZorDocTextRun> Clone() const override;
    const CQelStringW& GetText() const { return m_text; }
    void SetText(const CQelStringW& text) { m_text = text; }

private:
    CQelStringW m_text;
};

class CZorDocTextLineBreak final : public IZorDocTextRun
{
public:
    int GetKind() const override { return kLineBreak; }
    int IsEqual(const IZorDocTextRun& other) const override;
    [[nodiscard]] std::unique_ptr<IZorDocTextRun> Clone() const override;
};

// Field type codes: 0 "datetimeFigureOut", 1-13 "datetime1" to "datetime13",
// 14 "slidenum", -1 a type the program does not know (its type name is kept).
constexpr int ZorDocFieldUnknown = -1;
constexpr int ZorDocFieldSlideNumber = 14;

class CZorDocTextField final : public IZorDocTextRun
{
public:
    // A fresh id, type 0.
    CZorDocTextField();
    int GetKind() const override { return kField; }
    // Same id, type (and type name), text, run and paragraph properties.
    int IsEqual(const IZorDocTextRun& other) const override;
    [[nodiscard]] std::unique_ptr<IZorDocTextRun> Clone() const override;

    CQelStringW GetText() const { return m_text; }
    void SetText(const CQelStringW& text) { m_text = text; }
    // Copies of the caller's records are stored.
    void SetRunProperties(const DocTextRunProperties* properties);
    void SetParagraphProperties(const DocTextParagraphProperties* properties);
    const Qel::Memory::SharePtr<DocTextParagraphProperties>& GetParagraphProperties() const
    {
        return m_paragraphProperties;
    }

    GUID id{};
    int type = 0;
    // The type as the file writes it; the program's own types are known by
    // their code too.
    CQelStringW typeName;

    // The type name a file writes ("datetime3" ...) to its code: -1 for a
    // name the program does not know (compared exactly).
    static int TypeCodeOf(const CQelStringW& name);
    // Sets the type from the name the file writes, keeping the name.
    void SetTypeName(const CQelStringW& name);

private:
    CQelStringW m_text;
    Qel::Memory::SharePtr<DocTextParagraphProperties> m_paragraphProperties;
};

// A document-side paragraph (a:p): its properties, its runs (shared between
// copies) and the properties of its end mark.
class DocTextParagraph
{
public:
    DocTextParagraph();
    DocTextParagraph(const DocTextParagraph&) = default;
    DocTextParagraph& operator=(const DocTextParagraph&) = delete;
    ~DocTextParagraph();

    const Qel::Memory::SharePtr<DocTextParagraphProperties>& GetProperties() const { return m_properties; }
    void SetProperties(std::unique_ptr<DocTextParagraphProperties> properties);
    const Qel::Memory::SharePtr<DocTextRunProperties>& GetEndProperties() const { return m_endProperties; }
    void SetEndProperties(std::unique_ptr<DocTextRunProperties> properties);
    const std::vector<Qel::Memory::SharePtr<IZorDocTextRun>>& GetRuns() const { return m_runs; }
    void AppendRun(std::unique_ptr<IZorDocTextRun> run);

private:
    Qel::Memory::SharePtr<DocTextParagraphProperties> m_properties;
    std::vector<Qel::Memory::SharePtr<IZorDocTextRun>> m_runs;
    Qel::Memory::SharePtr<DocTextRunProperties> m_endProperties;
};
