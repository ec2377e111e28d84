#include "engine/reduced_levels.h"

#include <gtest/gtest.h>

using zumbrel::engine::ReducedLevels;

TEST(ReducedLevels, SquaresGiveTheirMeanOrTheirDarkestLevel) {
    // 5 by 3 pixels in squares of 2: the last row and column take what is left.
    const int rows[3][5] = {{0, 10, 20, 30, 40}, {2, 12, 22, 32, 42}, {100, 100, 200, 200, 7}};
    const auto reduce = [&](ReducedLevels::Pool pool) {
        ReducedLevels r(5, 3, 2, pool);
        for (const auto& row : rows) {
            for (int x = 0; x < 5; ++x)
                r.rowSums()[x] += std::uint32_t(row[x]);
            r.rowAdded();
        }
        r.finish();
        EXPECT_EQ(r.width(), 3);
        EXPECT_EQ(r.height(), 2);
        return r.take();
    };
    EXPECT_EQ(reduce(ReducedLevels::Pool::Mean), QByteArray("\x06\x1a\x29\x64\xc8\x07", 6));
    EXPECT_EQ(reduce(ReducedLevels::Pool::Darkest), QByteArray("\x00\x14\x28\x64\xc8\x07", 6));
    // A cell 24 pixels wide asked for 12 across: squares of 2, unless the picture is too large.
    EXPECT_EQ(ReducedLevels::factorFor(100, 100, 24, 12), 2);
    EXPECT_EQ(ReducedLevels::factorFor(100, 100, 5, 12), 1);
    EXPECT_LE(qint64(100000 / ReducedLevels::factorFor(100000, 100000, 5, 12) + 1) * 100001 /
                  ReducedLevels::factorFor(100000, 100000, 5, 12),
              ReducedLevels::kMaxPixels + 200000);
}
