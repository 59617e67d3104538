#include "script/BoundedPattern.h"

#include <cstring>
#include <type_traits>

static_assert(std::is_trivially_destructible<BoundedPattern>::value,
              "a Lua error unwinds past the matcher without running destructors");

namespace {

constexpr char kEscape = '%';

// The character classes as the "C" locale has them, which is the only
// locale the game runs in.
bool IsLower(unsigned char c) { return c >= 'a' && c <= 'z'; }
bool IsUpper(unsigned char c) { return c >= 'A' && c <= 'Z'; }
bool IsAlpha(unsigned char c) { return IsLower(c) || IsUpper(c); }
bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
bool IsAlnum(unsigned char c) { return IsAlpha(c) || IsDigit(c); }
bool IsSpace(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool IsControl(unsigned char c) { return c < 32 || c == 127; }
bool IsPunct(unsigned char c) { return c > 32 && c < 127 && !IsAlnum(c); }
bool IsHexDigit(unsigned char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
unsigned char ToLower(unsigned char c) { return IsUpper(c) ? static_cast<unsigned char>(c - 'A' + 'a') : c; }

// Whether c is in the class that "%" followed by cls names; a character
// that names no class stands for itself.
bool ClassMatches(unsigned char c, unsigned char cls)
{
    bool in = false;
    switch (ToLower(cls)) {
    case 'a':
        in = IsAlpha(c);
        break;
    case 'c':
        in = IsControl(c);
        break;
    case 'd':
        in = IsDigit(c);
        break;
    case 'l':
        in = IsLower(c);
        break;
    case 'p':
        in = IsPunct(c);
        break;
    case 's':
        in = IsSpace(c);
        break;
    case 'u':
        in = IsUpper(c);
        break;
    case 'w':
        in = IsAlnum(c);
        break;
    case 'x':
        in = IsHexDigit(c);
        break;
    case 'z':
        in = c == 0;
        break;
    default:
        return cls == c;
    }
    // The upper-case letter is the complement.
    return IsUpper(cls) ? !in : in;
}

// Whether c is in the set from its '[' to its ']'.
bool SetMatches(unsigned char c, const char* open, const char* close)
{
    const char* p = open + 1;
    bool in = true;
    if (*p == '^') {
        in = false;
        ++p;
    }
    for (; p < close; ++p) {
        const auto first = static_cast<unsigned char>(*p);
        if (first == kEscape) {
            ++p;
            if (ClassMatches(c, static_cast<unsigned char>(*p)))
                return in;
        } else if (p[1] == '-' && p + 2 < close) {
            p += 2;
            if (first <= c && c <= static_cast<unsigned char>(*p))
                return in;
        } else if (first == c) {
            return in;
        }
    }
    return !in;
}

} // namespace

BoundedPattern::BoundedPattern(const char* subject, std::size_t subjectSize, const char* pattern,
                               std::size_t patternSize, bool honourAnchor, long long stepLimit)
    : m_subject(subject), m_subjectEnd(subject + subjectSize), m_pattern(pattern),
      m_patternEnd(pattern + patternSize), m_stepLimit(stepLimit), m_stepsAllowed(stepLimit)
{
    if (const void* zero = std::memchr(pattern, 0, patternSize))
        m_patternEnd = static_cast<const char*>(zero);
    if (honourAnchor && m_pattern < m_patternEnd && *m_pattern == '^') {
        m_anchored = true;
        ++m_pattern;
    }
}

const char* BoundedPattern::MatchAt(const char* s)
{
    m_level = 0;
    return Match(s, m_pattern);
}

bool BoundedPattern::Charge(long long steps)
{
    m_steps += steps;
    if (m_steps <= m_stepsAllowed)
        return true;
    if (m_fault == Fault::None)
        Fail(Fault::TooManySteps, "pattern too complex");
    return false;
}

const char* BoundedPattern::Fail(Fault fault, const char* text)
{
    if (m_fault == Fault::None) {
        m_fault = fault;
        m_faultText = text;
    }
    // Every later charge fails, so that each loop of the search stops at
    // its next step and the fault reaches the caller.
    m_stepsAllowed = -1;
    return nullptr;
}

const char* BoundedPattern::Match(const char* s, const char* p)
{
    if (m_depth >= kMaxDepth)
        return Fail(Fault::TooDeep, "pattern too complex");
    ++m_depth;
    const char* end = MatchItems(s, p);
    --m_depth;
    return end;
}

// Matches the items from p on; plain items and those that cannot
// backtrack go round the loop, the others nest.
const char* BoundedPattern::MatchItems(const char* s, const char* p)
{
    while (Charge(1)) {
        if (p == m_patternEnd)
            return s;
        const bool hasNext = p + 1 < m_patternEnd;
        switch (*p) {
        case '(':
            if (hasNext && p[1] == ')')
                return OpenCapture(s, p + 2, kPositionCapture);
            return OpenCapture(s, p + 1, kOpenCapture);
        case ')':
            return CloseCapture(s, p + 1);
        case '$':
            if (!hasNext)
                return s == m_subjectEnd ? s : nullptr;
            break;
        case kEscape:
            if (!hasNext)
                break;
            if (p[1] == 'b') {
                s = MatchBalance(s, p + 2);
                if (!s)
                    return nullptr;
                p += 4;
                continue;
            }
            if (p[1] == 'f') {
                p = MatchFrontier(s, p + 2);
                if (!p)
                    return nullptr;
                continue;
            }
            if (IsDigit(static_cast<unsigned char>(p[1]))) {
                s = MatchBackReference(s, p[1]);
                if (!s)
                    return nullptr;
                p += 2;
                continue;
            }
            break;
        default:
            break;
        }

        // A single-character item, perhaps with a quantifier after it.
        const char* end = ItemEnd(p);
        if (!end)
            return nullptr;
        const bool matches = s < m_subjectEnd && ItemMatches(static_cast<unsigned char>(*s), p, end);
        const char quantifier = end < m_patternEnd ? *end : '\0';
        switch (quantifier) {
        case '?':
            if (matches) {
                if (const char* found = Match(s + 1, end + 1))
                    return found;
            }
            p = end + 1;
            continue;
        case '*':
            return MatchGreedy(s, p, end);
        case '+':
            return matches ? MatchGreedy(s + 1, p, end) : nullptr;
        case '-':
            return MatchLazy(s, p, end);
        default:
            if (!matches)
                return nullptr;
            ++s;
            p = end;
            continue;
        }
    }
    return nullptr;
}

// "%f[set]" at s, with p after the "%f": whether s stands where the
// characters stop being outside the set and start being in it; the pattern
// after the set, or null.
const char* BoundedPattern::MatchFrontier(const char* s, const char* p)
{
    if (p == m_patternEnd || *p != '[')
        return Fail(Fault::Malformed, "missing '[' after '%f' in pattern");
    const char* end = ItemEnd(p);
    if (!end)
        return nullptr;
    const auto before = static_cast<unsigned char>(s == m_subject ? '\0' : s[-1]);
    const auto here = static_cast<unsigned char>(s < m_subjectEnd ? *s : '\0');
    if (SetMatches(before, p, end - 1) || !SetMatches(here, p, end - 1))
        return nullptr;
    return end;
}

// The longest run of the item first, then ever shorter ones.
const char* BoundedPattern::MatchGreedy(const char* s, const char* p, const char* itemEnd)
{
    std::ptrdiff_t count = 0;
    while (s + count < m_subjectEnd && ItemMatches(static_cast<unsigned char>(s[count]), p, itemEnd)) {
        if (!Charge(1))
            return nullptr;
        ++count;
    }
    for (; count >= 0; --count) {
        if (const char* found = Match(s + count, itemEnd + 1))
            return found;
        if (m_fault != Fault::None)
            return nullptr;
    }
    return nullptr;
}

// The shortest run of the item first, then ever longer ones.
const char* BoundedPattern::MatchLazy(const char* s, const char* p, const char* itemEnd)
{
    for (;;) {
        if (const char* found = Match(s, itemEnd + 1))
            return found;
        if (m_fault != Fault::None)
            return nullptr;
        if (s == m_subjectEnd || !ItemMatches(static_cast<unsigned char>(*s), p, itemEnd))
            return nullptr;
        ++s;
    }
}

// "%bxy": from an x to the y that balances it.
const char* BoundedPattern::MatchBalance(const char* s, const char* p)
{
    if (m_patternEnd - p < 2)
        return Fail(Fault::Malformed, "unbalanced pattern");
    if (s == m_subjectEnd || *s != p[0])
        return nullptr;
    const char open = p[0];
    const char close = p[1];
    int depth = 1;
    while (++s < m_subjectEnd) {
        if (!Charge(1))
            return nullptr;
        if (*s == close) {
            if (--depth == 0)
                return s + 1;
        } else if (*s == open) {
            ++depth;
        }
    }
    return nullptr;
}

// "%1" to "%9": the text that capture holds, once more. A position
// capture holds no text and never matches.
const char* BoundedPattern::MatchBackReference(const char* s, char digit)
{
    const int index = digit - '1';
    if (index < 0 || index >= m_level || m_captures[index].length == kOpenCapture)
        return Fail(Fault::Malformed, "invalid capture index");
    const std::ptrdiff_t length = m_captures[index].length;
    if (length < 0 || m_subjectEnd - s < length)
        return nullptr;
    if (!Charge(length))
        return nullptr;
    if (std::memcmp(m_captures[index].start, s, static_cast<std::size_t>(length)) != 0)
        return nullptr;
    return s + length;
}

const char* BoundedPattern::OpenCapture(const char* s, const char* p, std::ptrdiff_t length)
{
    if (m_level >= kMaxCaptures)
        return Fail(Fault::Malformed, "too many captures");
    m_captures[m_level] = Capture{s, length};
    ++m_level;
    const char* found = Match(s, p);
    if (!found)
        --m_level;
    return found;
}

// Closes the innermost capture still open.
const char* BoundedPattern::CloseCapture(const char* s, const char* p)
{
    int open = m_level - 1;
    while (open >= 0 && m_captures[open].length != kOpenCapture)
        --open;
    if (open < 0)
        return Fail(Fault::Malformed, "invalid pattern capture");
    m_captures[open].length = s - m_captures[open].start;
    const char* found = Match(s, p);
    if (!found)
        m_captures[open].length = kOpenCapture;
    return found;
}

// Where the single-character item at p ends: after "%x", after a set's
// closing ']', or after the one character.
const char* BoundedPattern::ItemEnd(const char* p)
{
    const char first = *p++;
    if (first == kEscape) {
        if (p == m_patternEnd)
            return Fail(Fault::Malformed, "malformed pattern (ends with '%')");
        return p + 1;
    }
    if (first != '[')
        return p;
    if (p < m_patternEnd && *p == '^')
        ++p;
    // The first character is always a member, so "[]]" is a set of ']'.
    do {
        if (p == m_patternEnd)
            return Fail(Fault::Malformed, "malformed pattern (missing ']')");
        if (*p++ == kEscape && p < m_patternEnd)
            ++p;
    } while (p == m_patternEnd || *p != ']');
    return p + 1;
}

bool BoundedPattern::ItemMatches(unsigned char c, const char* p, const char* itemEnd) const
{
    switch (*p) {
    case '.':
        return true;
    case kEscape:
        return ClassMatches(c, static_cast<unsigned char>(p[1]));
    case '[':
        return SetMatches(c, p, itemEnd - 1);
    default:
        return static_cast<unsigned char>(*p) == c;
    }
}
