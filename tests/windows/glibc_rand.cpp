// glibc_rand.cpp: rand() and srand() as the GNU C library computes them (its default
// additive generator), linked into the Windows frame dump only. The game takes its random
// colours from the C library's rand(), and Windows' own gives other numbers, so with these
// the Windows build's drawing can be held against the Linux frames byte for byte, random
// colours included. The game itself keeps Windows' rand().
#include <cstdint>
#include <cstdlib>

static int32_t ring[34];  // the last 34 values of the sequence
static int at;            // where the next one goes
static int seeded;

static int32_t next_value()
{
    const int32_t v = int32_t(uint32_t(ring[(at + 34 - 31) % 34]) + uint32_t(ring[(at + 34 - 3) % 34]));
    ring[at] = v;
    at = (at + 1) % 34;
    return v;
}

extern "C" void srand(unsigned seed)
{
    int32_t word = seed == 0 ? 1 : int32_t(seed);
    ring[0] = word;
    for (int i = 1; i < 31; i++) {
        const int32_t hi = word / 127773, lo = word % 127773;
        word = 16807 * lo - 2836 * hi;
        if (word < 0)
            word += 2147483647;
        ring[i] = word;
    }
    for (int i = 31; i < 34; i++)
        ring[i] = ring[i - 31];
    at = 0;
    for (int i = 34; i < 344; i++)
        next_value();
    seeded = 1;
}

extern "C" int rand()
{
    if (!seeded)
        srand(1);
    return int(uint32_t(next_value()) >> 1);
}
