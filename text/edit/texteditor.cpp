#include "text/edit/texteditor.h"

#include "text/layout/textformater.h"
#include "text/model/textobject.h"
#include "text/model/textservices.h"
#include "text/paint/textpainter.h"

#include <algorithm>

namespace {

constexpr DWORD kBodySet = 12501;
constexpr DWORD kParagraphSet = 12491;
constexpr DWORD kFontSet = 12493;
constexpr DWORD kBrushSet = 12488;

// Rounded: values below 1 take -0.5, others +0.5, then truncated.
LONG RoundEdge(float v)
{
    return LONG(v < 1.0f ? v - 0.5f : v + 0.5f);
}

} // namespace

// Selection

void CZorTextSelection::SetStart(int kind, TextPosition position)
{
    auto it = m_ranges.find(kind);
    if (it == m_ranges.end())
        m_ranges.emplace(kind, TextRange{position, position, 0});
    else
        it->second.start = position;
}

int CZorTextSelection::SetEnd(int kind, TextPosition position)
{
    auto it = m_ranges.find(kind);
    if (it == m_ranges.end()) return 0;
    it->second.end = position;
    return 1;
}

int CZorTextSelection::SetTrailing(int flag)
{
    auto it = m_ranges.find(ZorSelectionKind::Text);
    if (it == m_ranges.end()) return 0;
    it->second.trailing = flag;
    return 1;
}

int CZorTextSelection::Get(int kind, TextRange& out) const
{
    auto it = m_ranges.find(kind);
    if (it == m_ranges.end()) return 0;
    out = it->second;
    if (out.end < out.start) std::swap(out.start, out.end);
    return 1;
}

int CZorTextSelection::KindAt(WORD body) const
{
    for (const int kind : {ZorSelectionKind::Text, ZorSelectionKind::FindMatch}) {
        TextRange range;
        if (Get(kind, range) && range.start.body <= body && body <= range.end.body) return kind;
    }
    return 0;
}

// Caret

void CZorTextCaret::Reset()
{
    position = TextPosition();
    text = nullptr;
    drawnPosition = TextPosition();
    x = y = goalX = goalY = 0;
    width = height = 0;
    visible = drawnTrailing = trailing = wordDeletion = block = 0;
    compositionRight = compositionBottom = 0;
    dirty = 1;
}

std::unique_ptr<CZorTextCaret> CZorTextCaret::Clone(const CZorTextCaret& source)
{
    return std::make_unique<CZorTextCaret>(source);
}

void CZorTextCaret::Release(std::unique_ptr<CZorTextCaret>& holder)
{
    if (!holder) return;
    holder->Reset();
    holder->ReleaseFormat();
    holder.reset();
}

void CZorTextCaret::Invalidate()
{
    drawnPosition = TextPosition();
    dirty = 1;
    drawnTrailing = 0;
    width = 0;
}

void CZorTextCaret::SetTypingFont(const CZorTextFont& font)
{
    const CZorTextBrush brush = typingFormat.GetFormat() ? typingFormat.GetBrush() : CZorTextBrush();
    typingFormat = CZorTextFormats::Instance()->FindOrAdd(font, brush);
}

void CZorTextCaret::SetTypingBrush(const CZorTextBrush& brush)
{
    const CZorTextFont font = typingFormat.GetFormat() ? typingFormat.GetFont() : CZorTextFont();
    typingFormat = CZorTextFormats::Instance()->FindOrAdd(font, brush);
    characterFlags |= kTypingBrushSet;
}

WORD CZorTextCaret::UpdateTypingFormat()
{
    if (!text) return 0;
    const CZorTextString* string = text->GetString(position.body);
    const CZorTextDocument* document = text->GetDocument(position.body);
    if (!string || !document || string->Length() == 0) return 0;
    int index = std::max(0, int(position.offset) - 1);
    int paragraph = 0;
    if (document->ParagraphOfChar(position.offset, paragraph) &&
        document->ParagraphAt(paragraph)->GetStart() == position.offset)
        index = position.offset;
    if (index >= string->Length()) return 0;
    const CZorTextChar& ch = string->At(index);
    typingFormat = ch.GetRunFormat();
    characterFlags = ch.GetMask();
    return characterFlags;
}

// Editor

CZorTextEditor::CZorTextEditor() : m_caret(std::make_unique<CZorTextCaret>()) {}

CZorTextEditor::~CZorTextEditor()
{
    CZorTextCaret::Release(m_caret);
}

int CZorTextEditor::SetCaretPosition(TextPosition position, std::unique_ptr<CZorTextCaret>& holder,
                                     bool refresh)
{
    if (!holder) return 0;
    CZorTextCaret& caret = *holder;
    const CZorTextString* string = m_text ? m_text->GetString(position.body) : nullptr;
    if (!string) return 0;
    const int count = string->Length();
    if (int(position.offset) >= count) position.offset = WORD(std::max(count - 1, 0));
    caret.position = position;
    caret.text = m_text;
    caret.trailing = 0;
    return refresh ? caret.UpdateTypingFormat() : count;
}

void CZorTextEditor::PlaceCaret(std::unique_ptr<CZorTextCaret>& holder, TextPosition position)
{
    if (!m_text || !holder) return;
    CancelComposition();
    SetCaretPosition(position, holder, true);
    holder->Invalidate();
    // The goal column of up and down movement is the caret point of this
    // placement, not of the one before.
    MeasureCaret(*holder);
    holder->goalX = holder->x;
    holder->goalY = holder->y;
}

bool CZorTextEditor::MeasureCaret(CZorTextCaret& caret)
{
    if (!m_text) return false;
    std::unique_ptr<IZorTextPainter> painter = m_window ? m_window->CreatePainter() : nullptr;
    if (!painter)
        if (IZorTextEngineServices* services = GetTextEngineServices())
            painter = services->CreateScreenPainter(m_text->GetFaceNameTable());
    if (!painter) return false;
    if (caret.text != m_text) caret.text = m_text;
    caret.outlineIndent = IsOutline() ? outlineIndent : 0;
    return caret.Measure(*painter);
}

void CZorTextEditor::CancelComposition()
{
    if (!m_text || !m_listener || !m_listener->IsCompositionActive(*m_text)) return;
    m_listener->ClearComposition();
    if (m_caret) m_caret->block = 0;
    composition[0] = composition[1] = 0;
}

void CZorTextEditor::GetEditingState(DWORD out[7]) const
{
    std::copy(std::begin(editingState), std::end(editingState), out);
}

CQelParameterSet* CZorTextEditor::CachedSlot(DWORD id)
{
    return const_cast<CQelParameterSet*>(static_cast<const CZorTextEditor*>(this)->CachedSlot(id));
}

const CQelParameterSet* CZorTextEditor::CachedSlot(DWORD id) const
{
    switch (id) {
    case kBodySet:
        return &m_bodySet;
    case kParagraphSet:
        return &m_paragraphSet;
    case kFontSet:
        return &m_fontSet;
    case kBrushSet:
        return &m_brushSet;
    default:
        return nullptr;
    }
}

int CZorTextEditor::LoadCachedSet(CQelParameterSet& holder) const
{
    if (!holder.Get()) return 0;
    const CQelParameterSet* cached = CachedSlot(holder->GetSetId());
    if (!cached || !cached->Get()) return 0;
    if (holder.Get() != cached->Get()) holder = cached->Get();
    return 1;
}

void CZorTextEditor::StoreCachedSet(const CQelParameterSet& set)
{
    if (!set.Get()) return;
    const DWORD id = set->GetSetId();
    CQelParameterSet* slot = CachedSlot(id);
    if (!slot) return;
    if (id == kBodySet) {
        CQelParameterSet copy;
        copy.Attach(set->Clone());
        *slot = copy.Get();
    } else {
        *slot = set.Get();
    }
}

void CZorTextEditor::DropCachedSet(DWORD id)
{
    if (CQelParameterSet* slot = CachedSlot(id)) *slot = nullptr;
}

CZorTextFormater* CZorTextEditor::GetFormatter() const
{
    return CZorTextFormater::Instance();
}

// Geometry

POINT TextOrigin(const CZorTextObject& text)
{
    const CZorTextDrawAttribute& a = *text.GetDrawAttribute();
    return POINT{a.pixelFrame.left + LONG(a.frameOffsetX), a.pixelFrame.top + LONG(a.frameOffsetY)};
}

void ScaledTextOrigin(const CZorTextObject& text, bool zoomed, float& x, float& y)
{
    const CZorTextDrawAttribute& a = *text.GetDrawAttribute();
    x = float(a.pixelFrame.left) + a.offsetX;
    y = float(a.pixelFrame.top) + a.offsetY;
    if (zoomed && a.zoomX != 100) {
        auto scale = [&](float v) {
            const float s = v * float(a.zoomX) / 100.0f;
            return float(LONG(s < 0 ? s - 0.5f : s + 0.5f));
        };
        x = scale(x);
        y = scale(y);
    }
}

POINT RoundedTextOrigin(const CZorTextObject& text, bool zoomed)
{
    float x = 0, y = 0;
    ScaledTextOrigin(text, zoomed, x, y);
    return POINT{LONG(x + 0.5f), LONG(y + 0.5f)};
}

RECT ScaleRect(const RECT& r, float factor)
{
    return RECT{RoundEdge(float(r.left) * factor), RoundEdge(float(r.top) * factor),
                RoundEdge(float(r.right) * factor), RoundEdge(float(r.bottom) * factor)};
}

RECT ZoomRect(const RECT& r, const CZorTextDrawAttribute& a)
{
    const float h = float(a.zoomX) / 100.0f, v = float(a.zoomY) / 100.0f;
    return RECT{RoundEdge(float(r.left) * h), RoundEdge(float(r.top) * v), RoundEdge(float(r.right) * h),
                RoundEdge(float(r.bottom) * v)};
}
