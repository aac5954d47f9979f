// The rows' times and kinds as the reader keeps them: 4 bytes a time and
// nothing a kind while they allow it, always reading back as the plain values.

#include "records/record_kinds.h"
#include "records/record_times.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace qvr {
namespace {

// Midnight starting day d of May 2024, in the same day units as every time below.
TDateTime Day(int d) {
    return EncodeDateTime({2024, 5, d, 0, 0, 0, 0});
}

// Each case's times, pushed one by one: they read back exactly, in the
// compact form while every time is a whole second near the first, and
// searches find what the standard ones find on the plain values.
TEST(RecordTimes, TimesReadBackExactlyAndSearchesAgreeWithThePlainValues) {
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        const char* name;
        std::vector<TDateTime> times;
        bool compact;
    } cases[] = {
        {"seconds across midnight",
         {Day(28) + 86398 / 86400.0, Day(28) + 86399 / 86400.0, Day(29), Day(29) + 1 / 86400.0},
         true},
        {"minutes, a gap of days, one before the first day",
         {Day(27) + 86340 / 86400.0, Day(28) + 600 / 1440.0, Day(28) + 601 / 1440.0,
          Day(31) + 1439 / 1440.0},
         true},
        {"sixty years apart", {Day(1), Day(1) + 60 * 365.25}, true},
        {"a hundred years apart", {Day(1), Day(1) + 100 * 365.25, Day(2)}, false},
        {"half a second", {Day(29), Day(29) + 1.5 / 86400.0, Day(29) + 3 / 86400.0}, false},
        {"before 1899", {-1000.25, -1000 + 1 / 86400.0}, true},
        {"not a number", {Day(29), std::nan("")}, false},
    };
    for (const auto& c : cases) {
        RecordTimes t;
        for (const TDateTime v : c.times)
            t.push_back(v);
        ASSERT_EQ(t.size(), c.times.size()) << c.name;
        for (std::size_t i = 0; i < c.times.size(); ++i) {
            // NaN never compares equal to itself, so its row is only counted, not compared.
            if (!std::isnan(c.times[i])) {
                EXPECT_EQ(t[i], c.times[i]) << c.name << " " << i;
            }
        }
        // Compact means 4 bytes a row. "Half a second" holds 1.5 s, not a whole second, so it gets
        // 8. Sixty years is about 1.89e9 seconds from the first time and stays compact; a hundred
        // years, about 3.16e9, does not.
        EXPECT_EQ(t.RowBytes(), c.compact ? 4u : 8u) << c.name;
        // A NaN would leave std::sort without a strict ordering, so those cases stop here.
        if (std::any_of(c.times.begin(), c.times.end(), [](double v) { return std::isnan(v); }))
            continue;
        std::vector<TDateTime> sorted = c.times;
        std::sort(sorted.begin(), sorted.end());
        RecordTimes s;
        for (const TDateTime v : sorted)
            s.push_back(v);
        EXPECT_TRUE(s.Sorted()) << c.name;
        // The ±1e-12 s offsets are below a double's step at these day counts, so they land on the
        // time itself. The others fall just either side of each time.
        std::vector<TDateTime> probes{-inf, inf, std::nan("")};
        for (const TDateTime v : sorted)
            for (const double d : {-1.0, -0.4, -1e-12, 0.0, 1e-12, 0.4, 1.0})
                probes.push_back(v + d / 86400.0);
        for (const TDateTime p : probes) {
            // For the NaN probe every comparison is false, so the reference gives lower 0 and
            // upper size: Lower and Upper must match that too.
            const auto lower = std::lower_bound(sorted.begin(), sorted.end(), p) - sorted.begin();
            const auto upper = std::upper_bound(sorted.begin(), sorted.end(), p) - sorted.begin();
            EXPECT_EQ(s.Lower(p, 0, s.size()), static_cast<std::size_t>(lower)) << c.name << p;
            EXPECT_EQ(s.Upper(p, 0, s.size()), static_cast<std::size_t>(upper)) << c.name << p;
        }
    }
}

// Joined columns: a later base, one beyond reach (the whole column widens),
// and rows put in another order.
TEST(RecordTimes, AppendingAndReorderingKeepEveryTime) {
    RecordTimes a, b, far;
    // PushSecond adds the second count to the day, and rows need not be in order (10 before 5).
    a.PushSecond(Day(29), 10);
    a.PushSecond(Day(29), 5);
    b.PushSecond(Day(2), 86399);
    b.PushSecond(Day(30), 0);
    far.PushSecond(Day(1) + 80 * 365, 1);
    // b holds times both before and after a's first, all whole seconds, so the column stays at 4
    // bytes.
    a.Append(b);
    EXPECT_EQ(a, (std::vector<TDateTime>{Day(29) + 10 / 86400.0, Day(29) + 5 / 86400.0,
                                         Day(2) + 86399 / 86400.0, Day(30)}));
    EXPECT_EQ(a.RowBytes(), 4u);
    // New row i takes old row order[i], which here sorts the rows.
    a.Reorder({2, 1, 0, 3});
    EXPECT_EQ(a, (std::vector<TDateTime>{Day(2) + 86399 / 86400.0, Day(29) + 5 / 86400.0,
                                         Day(29) + 10 / 86400.0, Day(30)}));
    EXPECT_TRUE(a.Sorted());
    // Row 1 is day 29 plus 5 s and row 3 is day 30: 86400 - 5 = 86395.
    EXPECT_DOUBLE_EQ(a.SecondsBetween(1, 3), 86400 - 5);
    // One time out of reach widens every row to 8 bytes, and the earlier rows still read back
    // exactly.
    a.Append(far);
    EXPECT_EQ(a.RowBytes(), 8u);
    EXPECT_EQ(a.size(), 5u);
    EXPECT_EQ(a[0], Day(2) + 86399 / 86400.0);
    EXPECT_EQ(a[4], Day(1) + 80 * 365 + 1 / 86400.0);
    // With wide rows the difference is taken from doubles, so it is only near.
    EXPECT_NEAR(a.SecondsBetween(1, 3), 86400 - 5, 1e-3);
}

// A column of one kind costs no bytes per row, however long.
TEST(RecordKinds, NothingARowWhileAllAreAlike) {
    RecordKinds k;
    for (int i = 0; i < 1000; ++i)
        k.push_back(RecordRowKind::Second);
    EXPECT_EQ(k.Bytes(), 0u);
    RecordKinds m;
    m.push_back(RecordRowKind::Minute);
    // Appending a different kind makes the column mixed, and every earlier row must keep its
    // Second.
    k.Append(m);
    k.push_back(RecordRowKind::Second);
    ASSERT_EQ(k.size(), 1002u);
    EXPECT_EQ(k[999], RecordRowKind::Second);
    EXPECT_EQ(k[1000], RecordRowKind::Minute);
    EXPECT_EQ(k[1001], RecordRowKind::Second);
    std::vector<std::size_t> order(1002);
    // order[0] = 1000 and order[1] = 1001, so the Minute row moves to the front and the rest
    // follow.
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = (i + 1000) % 1002;
    k.Reorder(order);
    EXPECT_EQ(k[0], RecordRowKind::Minute);
    EXPECT_EQ(k[1], RecordRowKind::Second);
    EXPECT_EQ(std::count(k.begin(), k.end(), RecordRowKind::Minute), 1);
}

} // namespace
} // namespace qvr
