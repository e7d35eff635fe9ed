// The world's table of touching pairs against a plain map: keys added, found, moved and erased in random
// order, at the sizes a scene reaches, with erasures in the middle of probe runs.
#include "engine/physics3d/PairTable.h"

#include <gtest/gtest.h>

#include <random>
#include <unordered_map>
#include <vector>

using engine::physics3d::PairTable;

class PairTableAgainstAMap : public ::testing::TestWithParam<int> {};

TEST_P(PairTableAgainstAMap, FindsWhatIsKeptAfterAnyMixOfAddsMovesAndErasures) {
    const int keys = GetParam();
    std::mt19937_64 random(static_cast<std::uint64_t>(keys));
    std::vector<std::uint64_t> pool;
    for (int i = 0; i < keys; ++i)
        pool.push_back(random() % (static_cast<std::uint64_t>(keys) * 4)); // repeats and close neighbours
    PairTable table;
    std::unordered_map<std::uint64_t, std::size_t> want;
    table.Reset(static_cast<std::size_t>(keys) / 4); // grows on the way
    auto check = [&] {
        for (std::uint64_t key : pool) {
            const std::size_t* got = table.Find(key);
            auto it = want.find(key);
            ASSERT_EQ(got != nullptr, it != want.end()) << key;
            if (got) {
                ASSERT_EQ(*got, it->second) << key;
            }
        }
    };
    for (int round = 0; round < 3; ++round) {
        for (std::size_t i = 0; i < pool.size(); ++i) {
            const std::size_t index = i + static_cast<std::size_t>(round) * pool.size();
            switch (random() % 4) {
            case 0:
                want.erase(pool[i]);
                table.Erase(pool[i]);
                break;
            case 1:
                want[pool[i]] = index;
                table.Set(pool[i], index);
                break;
            default:
                EXPECT_EQ(table.FindOrAdd(pool[i], index), want.try_emplace(pool[i], index).first->second);
            }
        }
        check();
    }
    table.Reset(8);
    want.clear();
    check();
}

INSTANTIATE_TEST_SUITE_P(PairTable, PairTableAgainstAMap, ::testing::Values(3, 40, 700, 6000));
