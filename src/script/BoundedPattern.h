#pragma once

#include <cstddef>

// A matcher of Lua's string patterns (character classes, sets, the four
// quantifiers, anchors, captures and position captures, back-references,
// %b and %f) that gives up instead of running away. Some patterns
// backtrack exponentially ("a?a?a?...aaa" against a run of a's), and the
// interpreter's instruction count never sees work done inside a C
// function, so every step of the search is counted here: past the step
// limit, or past a nesting depth that keeps the C stack safe, the search
// stops with a fault that the caller reports.
//
// One matcher serves one call of a string function, over one subject and
// one pattern, which both must outlive it; its steps add up over all the
// positions that call tries. It owns no memory and has no destructor to
// run, so a Lua error may unwind past it.
//
// As Lua 5.1's own matcher, it reads the pattern up to its first zero
// byte, and a bad pattern is found only where the search reaches it.
class BoundedPattern {
  public:
    static constexpr int kMaxCaptures = 32;
    // Far above what a game script's patterns take: the sample scripts'
    // one pattern takes under ten steps, and a simple pattern through a
    // whole 60 KB text a few hundred thousand. Reaching it takes some
    // 30 ms in an optimised build.
    static constexpr long long kDefaultStepLimit = 5000000;
    // How deep the search may nest: one level per quantified item or
    // capture that the pattern holds, so only patterns of hundreds of
    // items come near it.
    static constexpr int kMaxDepth = 200;

    // A capture's length while it is open, and the length of a position
    // capture "()".
    static constexpr std::ptrdiff_t kOpenCapture = -1;
    static constexpr std::ptrdiff_t kPositionCapture = -2;

    enum class Fault { None, Malformed, TooManySteps, TooDeep };

    struct Capture {
        const char* start;
        std::ptrdiff_t length;
    };

    // With honourAnchor, a leading '^' ties every match to the position
    // it is tried at; without it the '^' is an ordinary character.
    BoundedPattern(const char* subject, std::size_t subjectSize, const char* pattern, std::size_t patternSize,
                   bool honourAnchor = true, long long stepLimit = kDefaultStepLimit);

    bool IsAnchored() const { return m_anchored; }
    const char* SubjectBegin() const { return m_subject; }
    const char* SubjectEnd() const { return m_subjectEnd; }

    // Matches the whole pattern at s, a position in the subject (its end
    // included): the end of the match, or null when it does not match
    // there or a fault stopped the search. The captures are those of this
    // try.
    const char* MatchAt(const char* s);

    Fault GetFault() const { return m_fault; }
    // What is wrong with a malformed pattern, in Lua's own words.
    const char* GetFaultText() const { return m_faultText; }
    long long GetStepLimit() const { return m_stepLimit; }
    long long GetStepsUsed() const { return m_steps; }

    int GetCaptureCount() const { return m_level; }
    const Capture& GetCapture(int index) const { return m_captures[index]; }

  private:
    const char* Match(const char* s, const char* p);
    const char* MatchItems(const char* s, const char* p);
    const char* MatchGreedy(const char* s, const char* p, const char* itemEnd);
    const char* MatchLazy(const char* s, const char* p, const char* itemEnd);
    const char* MatchBalance(const char* s, const char* p);
    const char* MatchFrontier(const char* s, const char* p);
    const char* MatchBackReference(const char* s, char digit);
    const char* OpenCapture(const char* s, const char* p, std::ptrdiff_t length);
    const char* CloseCapture(const char* s, const char* p);

    const char* ItemEnd(const char* p);
    bool ItemMatches(unsigned char c, const char* p, const char* itemEnd) const;

    bool Charge(long long steps);
    const char* Fail(Fault fault, const char* text);

    const char* m_subject;
    const char* m_subjectEnd;
    const char* m_pattern;
    const char* m_patternEnd;
    bool m_anchored = false;
    long long m_stepLimit;
    // The limit until a fault, then below any count.
    long long m_stepsAllowed;
    long long m_steps = 0;
    int m_depth = 0;
    Fault m_fault = Fault::None;
    const char* m_faultText = "";
    int m_level = 0;
    Capture m_captures[kMaxCaptures];
};
