#pragma once

namespace platform {

// The largest value Rand() returns.
constexpr int kRandMax = 32767;

// The classic 15-bit linear congruential generator every random choice of
// the game draws from. Its sequence is fixed for a given seed, so game
// formulas that depend on random numbers can be tested exactly.
int Rand();
void SeedRand(unsigned int seed);

// The same generator over a second state for what only shows (particles and
// the effects they spawn), so a puff of smoke can never change a race.
void SeedVisualRand(unsigned int seed);

// While one lives, Rand() draws from the visual state; the game's state is
// left exactly as it was. Nested scopes are harmless.
class VisualRandScope {
  public:
    VisualRandScope();
    ~VisualRandScope();
    VisualRandScope(const VisualRandScope&) = delete;
    VisualRandScope& operator=(const VisualRandScope&) = delete;

  private:
    bool m_switched = false;
};

} // namespace platform
