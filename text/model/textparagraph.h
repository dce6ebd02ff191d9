// CZorTextParagraph: one entry of a text document's paragraph list. It marks
// a range of the body's string (start and length, the paragraph mark after
// it not counted) and carries the paragraph's own data and the resolved data
// the effective formatting computes from it.
#pragma once

#include "text/model/textparadata.h"
#include "text/model/textstring.h"

#include <memory>
#include <utility>
#include <vector>

class DocTextParagraphProperties;
class DocTextRunProperties;

// The record a run was read from and the format it gave its characters (the
// interned format the characters hold, not a copy of its font and brush).
struct ZorRunSource
{
    CZorTextFormatRef format;
    std::shared_ptr<const DocTextRunProperties> properties;
    // Where the run started, in characters from the paragraph's start (the
    // end mark's is the paragraph's length).
    int offset = -1;
};

// The record a paragraph was read from, with what it made of the paragraph
// then (its own data, the mark's format and the body's tab stops as position
// and kind): while the paragraph still has all of that, a save writes the
// record again, at the file's own precision.
struct ZorParagraphSource
{
    std::shared_ptr<const DocTextParagraphProperties> properties;
    // Shared by the paragraphs of a body read with equal data.
    std::shared_ptr<const CZorTextParaData> data;
    CZorTextFormatRef mark;
    std::vector<std::pair<int, int>> tabs;
    // The paragraph's runs and end mark: a run whose characters still have
    // the format a record gave them goes out as that record.
    std::vector<ZorRunSource> runs;
    // The paragraph's text as read: while it is the same, runs are written
    // where the file had them (runs the model holds with one format, that
    // differ only in what a spelling check or a writer noted of them, stay
    // runs of their own).
    CQelStringW text;
};

// Keys of a paragraph set.
namespace ZorParagraphKey {
constexpr DWORD Data = 0x7000;
constexpr DWORD Mark = 0x7001;
constexpr DWORD Start = 0x7002;
constexpr DWORD Length = 0x7003;
} // namespace ZorParagraphKey

class CZorTextParagraph : public IZorTextParameterSet
{
public:
    explicit CZorTextParagraph(CZorTextString* string = nullptr);
    CZorTextParagraph(const CZorTextParagraph& other);
    CZorTextParagraph& operator=(const CZorTextParagraph& other);
    virtual ~CZorTextParagraph();
    void Assign(const CZorTextParagraph& other) { *this = other; }
    void Swap(CZorTextParagraph& other) noexcept;

    CZorTextString* GetString() const;
    void SetString(CZorTextString* string);
    DWORD GetStart() const;
    void SetStart(DWORD start);
    DWORD GetLength() const;
    void SetLength(DWORD length);

    const CZorTextParaData& GetParaData() const;
    CZorTextParaData& ParaData();
    // A copy of the data becomes the own data; resolved := 0.
    void SetParaData(const CZorTextParaData& data);
    // The own data as it stands, for a record of it that stays unchanged
    // (the paragraph's later changes go to a copy of its own).
    std::shared_ptr<const CZorTextParaData> SharedParaData() const;
    // The other paragraph's data becomes this one's too, shared until either
    // changes it; resolved := 0 unless it was shared already.
    void ShareParaData(const CZorTextParagraph& other);
    // The data of a paragraph given its data lately (on this thread) that
    // the test finds equal becomes this one's too, as with ShareParaData;
    // when there is none, this one's is remembered for the paragraphs after.
    // Texts read one after the other (the slides of a deck) mostly give
    // their titles and lists the same data. Only a few are remembered, and
    // only weakly: data no paragraph holds any more is not kept.
    void ShareRecentParaData(bool (*same)(const CZorTextParaData&, const CZorTextParaData&));
    // Empty data while the paragraph holds none; ResolvedData makes it.
    // Resolved data may be shared with copies of the paragraph and with
    // paragraphs that resolved to the same values; ResolvedData makes it the
    // paragraph's own before it is written.
    const CZorTextParaData& GetResolvedData() const;
    CZorTextParaData& ResolvedData();
    // Data becomes the resolved data, shared with a paragraph resolved lately
    // (on this thread) to the same values when there is one (else remembered
    // for the paragraphs after, weakly, as with ShareRecentParaData). The
    // paragraphs of a long text mostly resolve to a few kinds of data.
    void TakeResolvedData(CZorTextParaData&& data);
    // The resolved data goes (it reads as empty data until it is made again).
    void ReleaseResolvedData();
    bool IsResolved() const;
    void SetResolved(bool resolved);
    CZorTextChar& Mark();
    const CZorTextChar& Mark() const;

    // The own data's outline level.
    SHORT GetLevel() const;
    // Iterators at the first character and at the mark; nonEmpty tells
    // whether the length is not 0.
    CZorTextString::Iterator Begin(bool* nonEmpty = nullptr) const;
    CZorTextString::Iterator End(bool* nonEmpty = nullptr) const;
    bool HasStartInString() const;
    // start <= position <= start + length (the mark belongs to it).
    bool Contains(DWORD position) const;
    // Resolved := 0; the resolved bullet record loses its character code;
    // cached bullet pictures are dropped.
    void ResetResolved();
    // Inserts a paragraph mark at start + length (splitting the paragraph).
    void InsertMark();
    // The mark takes the brush and the font of the last character.
    void SyncMarkFormat();

    // Set by the DrawingML import while it builds the paragraph.
    int tag = 0;
    int values[4] = {0, 0, 0, 0};
    // What the paragraph was read from (null for a paragraph made here);
    // copies share it.
    std::shared_ptr<const ZorParagraphSource> source;

    int Save(CQelParameterSet& holder) override;
    int Load(const CQelParameterSet& holder) override;

private:
    struct Body;
    std::unique_ptr<Body> m_body;
};
