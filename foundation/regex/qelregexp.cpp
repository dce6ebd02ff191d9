/*
 * Compiles a pattern into a flat list of instructions and runs that list as a backtracking
 * matcher. CQelRegExp::Parse drives a recursive-descent parser whose levels return Fragments,
 * appended with their targets moved, while group numbers and memory slots are counted in the
 * CQelRegExp. CQelRegExp::Match then walks the program over the text and keeps groups, slots and
 * stack in the caller's CQelRegExpMatch, so matching leaves the compiled expression unchanged.
 * kCall is the choice point: it stacks the address of the next instruction and goes to its target,
 * and a failure resumes at the address on top of the stack.
 */
#include "foundation/regex/qelregexp.h"

#include "foundation/string/qelstring.h"

#include <new>
#include <string_view>

namespace {

// Depending on the opcode, the operand is a target, a unit, a group number or a memory slot. An
// opcode whose operand is a target must also be listed in holdsTarget.
enum Op : int32_t
{
    kNop = 0,
    kGroupStart = 1,
    kGroupEnd = 2,
    kSymbol = 3,
    kAny = 5,
    kRange = 8,
    kNotRange = 9,
    kJump = 14,
    kPushPosition = 15,
    kPopPosition = 16,
    kCall = 17,
    kReturn = 18,
    kPushMemory = 21,
    kPopMemory = 22,
    kStorePosition = 23,
    kStoreStack = 24,
    kGetPosition = 25,
    kGetStack = 26,
    kNoProgress = 27,
    kPreviousGroup = 28,
    kFail = 29,
    kAdvance = 30,
    kMatch = 31,
    kPushGroup = 32,
    kPopGroup = 33,
};

// The two list opcodes belong here because their operand is the index just past the list. The kNop
// pairs inside a list hold units, which must not be moved.
bool holdsTarget(int32_t op)
{
    return op == kRange || op == kNotRange || op == kJump || op == kCall;
}

// A piece of program whose targets count from its own first instruction;
// appending it moves them to where it lands.
struct Fragment
{
    std::vector<RegExpInstruction> code;
    // True when the piece may match without consuming a unit; Term refuses '*' and '+' on such an
    // atom.
    bool canBeEmpty = false;

    int32_t Size() const { return int32_t(code.size()); }
    void Emit(int32_t op, int32_t operand = 0) { code.push_back({op, operand}); }
    void Append(const Fragment& other)
    {
        // Read before the loop, since Size() grows with each push. A kJump to 6 appended to a
        // fragment of 3 instructions becomes a kJump to 9.
        const int32_t base = Size();
        for (RegExpInstruction in : other.code) {
            if (holdsTarget(in.opcode)) in.operand += base;
            code.push_back(in);
        }
    }
};

// The texts the class abbreviations stand for; each is compiled as one term,
// which the quantifier after the abbreviation then applies to.
const char16_t* classText(char16_t letter)
{
    // Each text is one parenthesised group, so a single Term call takes it whole. For 'b' the list
    // parser turns the backslash and t into a tab, whereas the text for 'n' holds real CR and LF
    // units, with the pair first so that CR LF is taken as one break.
    switch (letter) {
    case u'a':
        return u"([a-zA-Z0-9])";
    case u'b':
        return u"([ \\t])";
    case u'c':
        return u"([a-zA-Z])";
    case u'd':
        return u"([0-9])";
    case u'h':
        return u"([0-9a-fA-F])";
    case u'n':
        return u"((\r\n)|\r|\n)";
    case u'q':
        return u"(\"[^\"]*\")";
    case u'w':
        return u"([a-zA-Z\uAC00-\uD7A3]+)";
    case u'z':
        return u"([0-9]+)";
    case u'k':
        return u"([\uAC00-\uD7A3])";
    default:
        return nullptr;
    }
}

bool isCloser(char16_t c)
{
    return c == u')' || c == u']' || c == u'}';
}

// Thrown from the nested parser levels and turned into a return code by CQelRegExp::Parse.
struct ParseError
{
    int code;
};

} // namespace

// Recursive descent over one source text (the pattern, or a class text).
class RegExpParser
{
public:
    // The depth is handed in so that a class text counts toward the same nesting limit as the
    // pattern around it.
    RegExpParser(CQelRegExp& re, std::u16string_view src, bool isPattern, int depth)
        : m_re(re), m_src(src), m_isPattern(isPattern), m_depth(depth)
    {}

    // A sequence up to the end of the source or a closer.
    Fragment Sequence()
    {
        // Stops at a closer without consuming it, so the caller can check that it is the one it
        // needs. The sequence can match empty only if all its parts can: 'a?b?' can, 'a?b' cannot.
        enter();
        Fragment seq;
        seq.canBeEmpty = true;
        bool any = false;
        while (m_pos < m_src.size() && !isCloser(m_src[m_pos])) {
            Fragment alt = Alternation();
            seq.canBeEmpty = seq.canBeEmpty && alt.canBeEmpty;
            seq.Append(alt);
            any = true;
        }
        if (!any) seq.canBeEmpty = false; // an empty group counts as one that cannot match empty
        --m_depth;
        return seq;
    }

    // One term, or terms joined by bars (the left one tried first).
    Fragment Alternation()
    {
        Fragment left = Term();
        // A bar at the end or directly before a closer does not join anything. It stays unread and
        // the next Term takes it as a literal, so 'a|' matches the text "a|".
        if (!(m_pos + 1 < m_src.size() && m_src[m_pos] == u'|' && !isCloser(m_src[m_pos + 1]))) return left;
        ++m_pos;
        // The right side recurses once per bar, so a long chain such as 'a|b|c' uses up nesting
        // depth too and is refused before the call stack gets deep.
        enter();
        Fragment right = Alternation();
        --m_depth;
        Fragment out;
        out.canBeEmpty = left.canBeEmpty || right.canBeEmpty;
        // The left code is placed last. For 'a|b' leftAt is 5: 0 kPushPosition, 1 kCall 5, 2
        // kPopPosition, 3 'b', 4 kJump 6, 5 'a', and both sides go on at 6.
        const int32_t leftAt = 2 + 1 + right.Size() + 1;
        out.Emit(kPushPosition);
        out.Emit(kCall, leftAt);
        out.Emit(kPopPosition); // the left side failed: back to where it started
        out.Append(right);
        out.Emit(kJump, leftAt + left.Size());
        out.Append(left);
        return out;
    }

private:
    CQelRegExp& m_re;
    std::u16string_view m_src;
    size_t m_pos = 0;
    bool m_isPattern;
    int m_depth;

    // Callers lower m_depth themselves on the way out; after a throw it stays raised, which does
    // not matter because the parser is then given up.
    void enter()
    {
        if (++m_depth > kRegExpMaxNesting) throw ParseError{REGEXP_E_TOO_COMPLEX};
    }

    // A loop takes one slot and a negation two. Class texts draw from the same counter, so no two
    // pieces of a program share a slot.
    int32_t newMemory() { return m_re.m_memory++; }

    // An atom with its quantifier.
    Fragment Term()
    {
        // One quantifier is read per atom; a further one becomes an atom of its own, so in 'a**'
        // the second star is a literal.
        Fragment atom = Atom();
        if (m_pos >= m_src.size()) return atom;
        const char16_t q = m_src[m_pos];
        if (q != u'*' && q != u'+' && q != u'?') return atom;
        ++m_pos;
        const bool lazy = m_pos < m_src.size() && m_src[m_pos] == u'?';
        if (lazy) ++m_pos;
        // A body that matches empty could repeat without end, so '(a?)*' is refused.
        if (q != u'?' && atom.canBeEmpty) throw ParseError{REGEXP_E_EMPTY_LOOP};
        Fragment out;
        const int32_t t = atom.Size();
        if (q == u'?') {
            // A greedy 'a?' becomes 0 kPushPosition, 1 kCall 4, 2 kPopPosition, 3 kJump 5, 4 'a'.
            // The lazy form needs no kJump, as the term directly follows its kPopPosition.
            out.Emit(kPushPosition);
            if (!lazy) {
                out.Emit(kCall, 4);
                out.Emit(kPopPosition); // without the term
                out.Emit(kJump, 4 + t);
            } else {
                out.Emit(kCall, 3 + t); // without the term first
                out.Emit(kPopPosition);
            }
            out.Append(atom);
            out.canBeEmpty = true;
            return out;
        }
        // The slot holds the position where the current pass began.
        const int32_t m = newMemory();
        if (q == u'+') {
            // The first pass is required; then the loop below, sharing the body.
            out.Emit(kPushMemory, m);
            out.Emit(kStorePosition, m);
            // Five instructions precede the loop here, so its body lies at 5 + 6 = 11 when greedy
            // and 5 + 8 = 13 when lazy; both numbers must follow a change to either layout. If the
            // first pass fails, the slot is restored and kReturn fails the whole term.
            out.Emit(kCall, lazy ? 13 : 11);
            out.Emit(kPopMemory, m);
            out.Emit(kReturn);
        }
        const int32_t loop = out.Size();
        if (!lazy) {
            // All passes share one slot, so its old value is pushed before it is overwritten; when
            // a later pass gives up, the earlier one finds its own start again. For 'a*' the body
            // is at 6, kNoProgress at 7, the kJump back at 8 and the way out at 9.
            const int32_t body = loop + 6;
            out.Emit(kPushMemory, m);
            out.Emit(kStorePosition, m);
            out.Emit(kCall, body);
            out.Emit(kGetPosition, m); // this pass failed: go on after the passes before it
            out.Emit(kPopMemory, m);
            out.Emit(kJump, body + t + 2);
        } else {
            // For 'a*?' the body is at 8 and the way out at 11. A failed pass ends in kReturn,
            // because going on without it has already been tried.
            const int32_t body = loop + 8;
            out.Emit(kPushPosition);
            out.Emit(kCall, body + t + 2); // go on first
            out.Emit(kPopPosition);        // then try one more pass
            out.Emit(kPushMemory, m);
            out.Emit(kStorePosition, m);
            out.Emit(kCall, body);
            out.Emit(kPopMemory, m);
            out.Emit(kReturn);
        }
        out.Append(atom);
        // Needed despite the check above: '()' and a reference to an empty group are not flagged
        // as able to match empty, and would otherwise repeat until the step limit.
        out.Emit(kNoProgress, m);
        out.Emit(kJump, loop);
        out.canBeEmpty = q == u'*' || lazy || atom.canBeEmpty;
        return out;
    }

    // The caller must make sure that a unit is left. A case that breaks out of the switch ends as
    // a literal of the unit read.
    Fragment Atom()
    {
        const char16_t c = m_src[m_pos++];
        Fragment out;
        switch (c) {
        case u'.':
            out.Emit(kAny);
            return out;
        case u'[':
            return List();
        case u'{': {
            // Counted before the content is parsed, so a reference to a group from inside that
            // same group already compiles.
            const int32_t group = m_re.m_groups++;
            Fragment content = Sequence();
            if (m_pos >= m_src.size() || m_src[m_pos] != u'}') throw ParseError{REGEXP_E_CAPTURE_UNCLOSED};
            ++m_pos;
            // The old bounds are stacked before kGroupStart overwrites them. The content starts at
            // 5, and once its alternatives run out, kPopGroup restores the bounds and kReturn
            // passes the failure on.
            out.Emit(kPushGroup, group);
            out.Emit(kGroupStart, group);
            out.Emit(kCall, 5);
            out.Emit(kPopGroup, group); // the content failed: the old positions come back
            out.Emit(kReturn);
            out.Append(content);
            out.Emit(kGroupEnd, group);
            out.canBeEmpty = content.canBeEmpty;
            return out;
        }
        case u'(': {
            Fragment content = Sequence();
            if (m_pos >= m_src.size() || m_src[m_pos] != u')') throw ParseError{REGEXP_E_GROUP_UNCLOSED};
            ++m_pos;
            return content;
        }
        case u'!': {
            if (m_pos >= m_src.size() || isCloser(m_src[m_pos])) break; // nothing to negate: a literal '!'
            enter();
            // Atom, not Term: a following quantifier applies to the negation, so '!a*' is refused
            // as an empty loop while '!(a*)' negates the loop.
            Fragment term = Atom();
            --m_depth;
            // For '!a' the term is at 6 and the way out at 10. The stack height is stored before
            // kCall; cutting back to it after a match drops the resume address 3 and the
            // alternatives the term left, so kReturn fails past the negation instead of resuming
            // inside it.
            const int32_t position = newMemory(), stack = newMemory();
            const int32_t t = term.Size();
            out.Emit(kStorePosition, position);
            out.Emit(kStoreStack, stack);
            out.Emit(kCall, 6);
            out.Emit(kGetPosition, position); // the term failed: go on past the negation
            out.Emit(kGetStack, stack);
            out.Emit(kJump, 6 + t + 3);
            out.Append(term);
            out.Emit(kGetPosition, position); // the term matched: the negation fails
            out.Emit(kGetStack, stack);
            out.Emit(kReturn);
            out.canBeEmpty = true;
            return out;
        }
        case u'\\': {
            if (m_pos >= m_src.size()) break;
            const char16_t e = m_src[m_pos];
            if (e >= u'0' && e <= u'9') {
                int64_t group = 0;
                // Takes the whole digit run, so '\10' means group 10 and not group 1 followed by
                // '0'. Clamping in each round keeps the next product within int64_t however long
                // the run is.
                while (m_pos < m_src.size() && m_src[m_pos] >= u'0' && m_src[m_pos] <= u'9') {
                    group = group * 10 + (m_src[m_pos++] - u'0');
                    if (group > 0x7FFFFFFF) group = 0x7FFFFFFF;
                }
                if (group >= m_re.m_groups) throw ParseError{REGEXP_E_BACKREF};
                out.Emit(kPreviousGroup, int32_t(group));
                return out;
            }
            ++m_pos;
            if (const char16_t* text = classText(e)) {
                // An error in here, the nesting limit included, is reported as REGEXP_E_CLASS;
                // std::bad_alloc is not caught and passes on to Parse.
                RegExpParser sub(m_re, text, false, m_depth);
                try {
                    return sub.Term();
                } catch (const ParseError& err) {
                    throw ParseError{err.code == REGEXP_E_OUTOFMEMORY ? err.code : REGEXP_E_CLASS};
                }
            }
            out.Emit(kSymbol, e);
            return out;
        }
        case u'$':
            // m_pos is already past the '$', so this holds only for the pattern's last unit; in
            // 'a$b' or '{a$}' it is a literal.
            if (m_isPattern && m_pos == m_src.size()) {
                out.Emit(kSymbol, 0); // the end of the text
                return out;
            }
            break;
        default:
            break;
        }
        out.Emit(kSymbol, c);
        return out;
    }

    // '[a-c_]' becomes kRange 5 followed by the kNop pairs a, c and _, _; a single unit is a pair
    // with equal bounds. The operand is set last, when the end of the list is known.
    Fragment List()
    {
        Fragment out;
        const bool negated = m_pos < m_src.size() && m_src[m_pos] == u'^';
        if (negated) ++m_pos;
        out.Emit(negated ? kNotRange : kRange);
        int pairs = 0;
        for (;;) {
            if (m_pos >= m_src.size()) throw ParseError{REGEXP_E_LIST_UNCLOSED};
            char16_t low = m_src[m_pos++];
            if (low == u']') {
                // An unescaped ']' closes the list even in first place, so '[]a]' is an error and
                // a literal one needs a backslash.
                if (pairs == 0) throw ParseError{REGEXP_E_LIST_EMPTY};
                break;
            }
            if (low == u'\\') {
                if (m_pos >= m_src.size()) throw ParseError{REGEXP_E_LIST_UNCLOSED};
                low = m_src[m_pos++];
                // Only 't' is special after a backslash here: '[\n]' lists the letter n.
                if (low == u't') low = u'\t';
            }
            char16_t high = low;
            if (m_pos < m_src.size() && m_src[m_pos] == u'-') {
                ++m_pos;
                if (m_pos >= m_src.size()) throw ParseError{REGEXP_E_LIST_UNCLOSED};
                // Taken as it stands, even a ']': '[a-]' fails with REGEXP_E_RANGE_ORDER because
                // ']' lies below 'a'.
                high = m_src[m_pos++];
                if (high < low) throw ParseError{REGEXP_E_RANGE_ORDER};
            }
            out.Emit(kNop, low);
            out.Emit(kNop, high);
            ++pairs;
        }
        out.code[0].operand = out.Size();
        return out;
    }
};

// The old program is dropped first and the new one moved in only after success, so a failed parse
// leaves an empty program, which Match refuses.
int CQelRegExp::Parse(const WCHAR* pattern)
{
    m_program.clear();
    m_groups = 0;
    m_memory = 0;
    if (!pattern) return m_error = REGEXP_E_NO_PATTERN;
    std::u16string_view src(pattern);
    if (src.size() > size_t(kRegExpMaxPatternUnits)) return m_error = REGEXP_E_TOO_COMPLEX;
    try {
        const bool anchored = !src.empty() && src[0] == u'^';
        RegExpParser parser(*this, anchored ? src.substr(1) : src, true, 0);
        Fragment program;
        // Instruction 1 is reached only when every alternative of the pattern, which starts at 2,
        // is used up. kAdvance then tries the next start; kFail ends the search of an anchored
        // pattern.
        program.Emit(kCall, 2);
        program.Emit(anchored ? kFail : kAdvance);
        program.Append(parser.Sequence());
        program.Emit(kMatch);
        m_program = std::move(program.code);
        return m_error = REGEXP_OK;
    } catch (const ParseError& e) {
        m_groups = 0;
        return m_error = e.code;
    } catch (const std::bad_alloc&) {
        m_groups = 0;
        return m_error = REGEXP_E_OUTOFMEMORY;
    }
}

// The start and end in the state are written only on a match, so after FALSE they keep their
// earlier values, while the groups may already have been reset.
BOOL CQelRegExp::Match(const WCHAR* text, CQelRegExpMatch* state) const
{
    if (!text || !state) return FALSE;
    state->m_error = REGEXP_MATCH_OK;
    if (m_error != REGEXP_OK || m_program.empty()) return FALSE;
    const std::u16string_view t(text);
    if (t.size() > size_t(kRegExpMaxTextUnits)) {
        state->m_error = REGEXP_MATCH_TEXT_TOO_LONG;
        return FALSE;
    }
    const intptr_t length = intptr_t(t.size());
    const intptr_t programSize = intptr_t(m_program.size());
    try {
        state->m_groups.assign(size_t(m_groups), {});
        state->m_memory.assign(size_t(m_memory), 0);
        // Holds resume addresses, positions, slot values and group bounds together. The program
        // pushes its data first and kCall's address last, so a failure finds an address on top,
        // and the instructions there pop the data beneath in reverse order.
        std::vector<intptr_t>& stack = state->m_stack;
        // One budget for the whole search, not one per start, which bounds heavy backtracking.
        int64_t steps = state->m_stepLimit;
        intptr_t start = 0;
        for (;;) {
            intptr_t pos = start, pc = 0;
            stack.clear();
            for (;;) {
                if (--steps < 0) {
                    state->m_error = REGEXP_MATCH_STEP_LIMIT;
                    return FALSE;
                }
                const RegExpInstruction in = m_program[size_t(pc)];
                const int32_t o = in.operand;
                bool ok = true;
                switch (in.opcode) {
                case kGroupStart:
                    state->m_groups[size_t(o)].start = int(pos);
                    ++pc;
                    break;
                case kGroupEnd:
                    state->m_groups[size_t(o)].end = int(pos);
                    ++pc;
                    break;
                case kSymbol:
                    // Operand 0 cannot clash with a real unit, as pattern and text both end at
                    // their first 0.
                    if (o == 0)
                        ok = pos == length;
                    else if ((ok = pos < length && t[size_t(pos)] == char16_t(o)))
                        ++pos;
                    ++pc;
                    break;
                case kAny:
                    if ((ok = pos < length)) ++pos;
                    ++pc;
                    break;
                case kRange:
                case kNotRange: {
                    if (pos >= length) {
                        ok = false;
                        break;
                    }
                    const char16_t c = t[size_t(pos)];
                    bool inside = false;
                    for (intptr_t p = pc + 1; p + 1 < o && !inside; p += 2)
                        inside = c >= char16_t(m_program[size_t(p)].operand) &&
                                 c <= char16_t(m_program[size_t(p + 1)].operand);
                    ok = inside == (in.opcode == kRange);
                    // Moving on after a miss is harmless, since the code resumed after a failure
                    // sets its own position or fails again.
                    ++pos;
                    pc = o;
                    break;
                }
                case kJump:
                    pc = o;
                    break;
                case kPushPosition:
                    stack.push_back(pos);
                    ++pc;
                    break;
                case kPopPosition:
                    if (stack.empty()) return FALSE;
                    pos = stack.back();
                    stack.pop_back();
                    ++pc;
                    break;
                case kCall:
                    stack.push_back(pc + 1);
                    pc = o;
                    break;
                case kReturn:
                    // Does not go back to a caller in the usual sense: it fails on purpose, so the
                    // next older alternative is taken.
                    ok = false;
                    break;
                case kPushMemory:
                    stack.push_back(state->m_memory[size_t(o)]);
                    ++pc;
                    break;
                case kPopMemory:
                    if (stack.empty()) return FALSE;
                    state->m_memory[size_t(o)] = stack.back();
                    stack.pop_back();
                    ++pc;
                    break;
                case kStorePosition:
                    state->m_memory[size_t(o)] = pos;
                    ++pc;
                    break;
                case kStoreStack:
                    state->m_memory[size_t(o)] = intptr_t(stack.size());
                    ++pc;
                    break;
                case kGetPosition:
                    pos = state->m_memory[size_t(o)];
                    ++pc;
                    break;
                case kGetStack:
                    // The cut may only shorten the stack; resize would otherwise fill it with zero
                    // entries.
                    if (state->m_memory[size_t(o)] > intptr_t(stack.size())) return FALSE;
                    stack.resize(size_t(state->m_memory[size_t(o)]));
                    ++pc;
                    break;
                case kNoProgress:
                    ok = state->m_memory[size_t(o)] != pos;
                    ++pc;
                    break;
                case kPreviousGroup: {
                    const CQelRegExpMatch::Group g = state->m_groups[size_t(o)];
                    // A group whose end is not past its start counts as empty. One not matched yet
                    // is 0 to 0, and a reference inside its own group may see the new start with
                    // an old end.
                    const intptr_t n = g.end > g.start ? g.end - g.start : 0;
                    ok = pos + n <= length &&
                         t.compare(size_t(pos), size_t(n), t.substr(size_t(g.start), size_t(n))) == 0;
                    if (ok) pos += n;
                    ++pc;
                    break;
                }
                case kPushGroup:
                    stack.push_back(state->m_groups[size_t(o)].start);
                    stack.push_back(state->m_groups[size_t(o)].end);
                    ++pc;
                    break;
                case kPopGroup:
                    if (stack.size() < 2) return FALSE;
                    state->m_groups[size_t(o)].end = int(stack.back());
                    stack.pop_back();
                    state->m_groups[size_t(o)].start = int(stack.back());
                    stack.pop_back();
                    ++pc;
                    break;
                case kFail:
                    return FALSE;
                case kAdvance:
                    goto advance;
                case kMatch:
                    state->m_start = int(start);
                    state->m_end = int(pos);
                    return TRUE;
                default: // kNop and anything else: step over
                    ++pc;
                    break;
                }
                if (!ok) {
                    // Back to the most recent alternative.
                    if (stack.empty()) return FALSE;
                    pc = stack.back();
                    stack.pop_back();
                }
                // Keeps the next instruction fetch within the program.
                if (pc < 0 || pc >= programSize) return FALSE;
            }
        advance:
            // Tested after the attempt, so an empty text still gets one try at position 0.
            if (++start >= length) return FALSE;
        }
    } catch (const std::bad_alloc&) {
        state->m_error = REGEXP_MATCH_OUTOFMEMORY;
        return FALSE;
    }
}

// A pattern error, the step limit and an overlong text give 0 as well; a caller who needs the
// reason must use the two classes directly.
int RegExpIsMatch(const CQelStringW& pattern, const CQelStringW& text)
{
    CQelRegExp re;
    if (re.Parse(pattern.GetString()) != REGEXP_OK) return 0;
    CQelRegExpMatch match;
    return re.Match(text.GetString(), &match) ? 1 : 0;
}
