/*
 * Pins CrtRand to known sequences for given seeds and checks that every thread has a state of its
 * own.
 */
#include "compat/win32/CrtRand.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

std::vector<int> Draw(const int count)
{
    std::vector<int> values;
    for (int i = 0; i < count; ++i) {
        values.push_back(CrtRand());
    }
    return values;
}

const std::vector<int> kSeedOneValues = {41, 18467, 6334, 26500, 19169};

TEST(CrtRand, ANewThreadStartsFromSeedOne)
{
    std::vector<int> values;
    // A new thread has not called CrtSrand, while the test's own thread may have been seeded
    // already. The join makes values ready to read.
    std::thread([&values] { values = Draw(5); }).join();
    EXPECT_EQ(values, kSeedOneValues);
}

TEST(CrtRand, SrandRestartsTheSequence)
{
    struct Case {
        unsigned int seed;
        std::vector<int> first;
    };
    const Case cases[] = {
        {1u, {41, 18467, 6334}},
        {2u, {45, 29216, 24198}},
        {0u, {38, 7719, 21238}},
        {0xFFFFFFFFu, {35, 29739, 3374}},
    };
    for (const Case& testCase : cases) {
        CrtSrand(testCase.seed);
        EXPECT_EQ(Draw(3), testCase.first) << "seed " << testCase.seed;
    }
}

TEST(CrtRand, EachThreadKeepsItsOwnState)
{
    CrtSrand(1u);
    // With a shared state, this reseeding and the 100 draws would change the caller's next value
    // from 41.
    std::thread([] {
        CrtSrand(999u);
        Draw(100);
    }).join();
    EXPECT_EQ(CrtRand(), kSeedOneValues.front());
}

}  // namespace
