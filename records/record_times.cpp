/*
 * Keeps a column of row times, as TDateTime day counts, in 32-bit seconds from a base day, and
 * turns the whole column into plain values ("widens") once a time cannot be stored that way.
 * push_back, PushSecond and Append try the compact form first; on failure Widen decodes every
 * stored second into plain_, and the column stays wide until clear(). base_ is fixed by the first
 * row that encodes, or by the first Append into an empty column. Bound searches either form; in
 * the compact form it turns the time into the first whole second whose decoded value passes the
 * test, then searches the integers.
 */
#include "records/record_times.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>

namespace qvr {

namespace {

constexpr std::int64_t kDay = 86400;
// The 32-bit limits held in 64 bits, so a sum can be range-checked before it is narrowed.
constexpr std::int64_t kLow = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kHigh = std::numeric_limits<std::int32_t>::max();

// Floor division: a second before the first day is that day's last but one.
std::int64_t DayOf(std::int64_t seconds) {
    // -1 gives -((1 + 86399) / 86400) = -1 and -86401 gives -2, so the remainder seconds - day *
    // kDay is always 0 to 86399.
    return seconds >= 0 ? seconds / kDay : -((-seconds + kDay - 1) / kDay);
}

// 90000 seconds gives day 1 and remainder 3600, so base + 1 + 3600 / 86400.0. Encode, Decode and
// Bound all go through this one sum, so a stored second reads back as the same double each time.
TDateTime At(TDateTime base, std::int64_t seconds) {
    const std::int64_t day = DayOf(seconds);
    // The parser's own sum: the day, then the second's fraction of it.
    return (base + static_cast<double>(day)) + static_cast<double>(seconds - day * kDay) / 86400.0;
}

} // namespace

TDateTime RecordTimes::Decode(std::int32_t seconds) const {
    return At(base_, seconds);
}

bool RecordTimes::EncodeSecond(TDateTime day, int second, std::int32_t& seconds) {
    if (day != std::floor(day)) return false;
    if (!based_) {
        // Only the first row's day gets here and becomes the base.
        if (!std::isfinite(day) || std::fabs(day) > 1e7) return false;
        base_ = day;
        based_ = true;
    }
    const double days = day - base_;
    // 24000 days is 2,073,600,000 seconds, inside the 32-bit range; the negated comparison also
    // turns away NaN.
    if (!(std::fabs(days) < 24000) || second < 0 || second >= kDay) return false;
    const std::int64_t s = static_cast<std::int64_t>(days) * kDay + second;
    if (s < kLow || s > kHigh || static_cast<double>(static_cast<std::int64_t>(days)) != days)
        return false;
    seconds = static_cast<std::int32_t>(s);
    return true;
}

bool RecordTimes::Encode(TDateTime time, std::int32_t& seconds) {
    if (!std::isfinite(time) || std::fabs(time) > 1e7) return false;
    double day = std::floor(time);
    // A time such as day + 0.9999999 rounds to 86400, which the next step carries into the
    // following day as second 0.
    double second = std::round((time - day) * 86400.0);
    if (second >= 86400.0) {
        day += 1;
        second = 0;
    }
    const bool hadBase = based_;
    if (!EncodeSecond(day, static_cast<int>(second), seconds)) return false;
    // Only times that decode to exactly the same double are kept compact; a fraction of a second
    // rounds, decodes differently and fails.
    if (Decode(seconds) == time) return true;
    // If this row set the base, it is undone so the next row may set it again.
    based_ = hadBase;
    return false;
}

void RecordTimes::Widen() {
    // At least one more than the size, so the push that follows a widening does not reallocate.
    plain_.reserve(std::max(seconds_.capacity(), seconds_.size() + 1));
    for (const std::int32_t s : seconds_)
        plain_.push_back(Decode(s));
    // Swapping with an empty vector frees the seconds' memory, which clear() would keep.
    std::vector<std::int32_t>().swap(seconds_);
    wide_ = true;
}

void RecordTimes::PushSecond(TDateTime day, int second) {
    std::int32_t s = 0;
    if (!wide_ && EncodeSecond(day, second, s)) {
        seconds_.push_back(s);
        return;
    }
    if (!wide_) Widen();
    plain_.push_back(day + second / 86400.0);
}

void RecordTimes::push_back(TDateTime time) {
    std::int32_t s = 0;
    if (!wide_ && Encode(time, s)) {
        seconds_.push_back(s);
        return;
    }
    if (!wide_) Widen();
    plain_.push_back(time);
}

void RecordTimes::Append(const RecordTimes& more) {
    if (more.empty()) return;
    if (!wide_ && !more.wide_) {
        if (!based_) {
            base_ = more.base_;
            based_ = true;
        }
        // Example: bases 100 and 101 give a shift of 86400, so `more`'s second 3600 becomes 90000
        // here.
        const double days = more.base_ - base_;
        if (std::fabs(days) < 24000) {
            const std::int64_t shift = static_cast<std::int64_t>(days) * kDay;
            const std::size_t at = seconds_.size();
            if (shift == 0) {
                seconds_.insert(seconds_.end(), more.seconds_.begin(), more.seconds_.end());
                return;
            }
            seconds_.reserve(at + more.seconds_.size());
            bool fits = true;
            for (const std::int32_t s : more.seconds_) {
                const std::int64_t t = s + shift;
                if (t < kLow || t > kHigh) {
                    fits = false;
                    break;
                }
                seconds_.push_back(static_cast<std::int32_t>(t));
            }
            if (fits) return;
            // Drops the rows already shifted in, so Widen decodes only this column's own rows and
            // `more` comes in whole below.
            seconds_.resize(at);
        }
    }
    if (!wide_) Widen();
    plain_.reserve(plain_.size() + more.size());
    // Reading through operator[] works whether `more` is compact or wide.
    for (std::size_t i = 0; i < more.size(); ++i)
        plain_.push_back(more[i]);
}

void RecordTimes::Reorder(const std::vector<std::size_t>& order) {
    // The result has order.size() rows; each order[i] must be below size(), and a repeated index
    // copies that row.
    const auto apply = [&order](auto& v) {
        std::remove_reference_t<decltype(v)> sorted(order.size());
        for (std::size_t i = 0; i < order.size(); ++i)
            sorted[i] = v[order[i]];
        v.swap(sorted);
    };
    if (wide_)
        apply(plain_);
    else
        apply(seconds_);
}

void RecordTimes::reserve(std::size_t rows) {
    if (wide_)
        plain_.reserve(rows);
    else
        seconds_.reserve(rows);
}

void RecordTimes::clear() {
    seconds_.clear();
    plain_.clear();
    wide_ = false;
    // Cleared, the next row sets a new base and may be compact again.
    based_ = false;
}

template <bool After>
std::size_t RecordTimes::Bound(TDateTime time, std::size_t from, std::size_t to) const {
    if (wide_) {
        const auto first = plain_.begin() + static_cast<long>(from);
        const auto last = plain_.begin() + static_cast<long>(to);
        return static_cast<std::size_t>(
            (After ? std::upper_bound(first, last, time) : std::lower_bound(first, last, time)) -
            plain_.begin());
    }
    if (std::isnan(time)) return After ? to : from; // as upper_bound and lower_bound give
    // A row's time counts when it is after `time` (After) or not before it.
    const auto counts = [time](TDateTime t) { return After ? t > time : t >= time; };
    // The first second whose time counts: near its estimate.
    const double offset = (time - base_) * 86400.0;
    // Base 0 and time 0.5 give offset 43200: a lower bound guesses 43200, an upper bound 43201.
    // The loops below fix a guess that rounding put one second off.
    const double guess = After ? std::floor(offset) + 1 : std::ceil(offset);
    // Beyond the 32-bit range every stored second, or none, passes the test; returning here also
    // keeps an infinite guess from being cast.
    if (guess > static_cast<double>(kHigh) + 2) return to;
    if (guess < static_cast<double>(kLow) - 2) return from;
    std::int64_t key = static_cast<std::int64_t>(guess);
    while (counts(At(base_, key - 1)))
        --key;
    while (!counts(At(base_, key)))
        ++key;
    return static_cast<std::size_t>(
        std::lower_bound(seconds_.begin() + static_cast<long>(from),
                         seconds_.begin() + static_cast<long>(to), key,
                         [](std::int32_t s, std::int64_t k) { return s < k; }) -
        seconds_.begin());
}

std::size_t RecordTimes::Lower(TDateTime time, std::size_t from, std::size_t to) const {
    return Bound<false>(time, from, to);
}

std::size_t RecordTimes::Upper(TDateTime time, std::size_t from, std::size_t to) const {
    return Bound<true>(time, from, to);
}

bool RecordTimes::Sorted() const {
    return wide_ ? std::is_sorted(plain_.begin(), plain_.end())
                 : std::is_sorted(seconds_.begin(), seconds_.end());
}

double RecordTimes::SecondsBetween(std::size_t a, std::size_t b) const {
    if (wide_) return (plain_[b] - plain_[a]) * 86400.0;
    // Subtracted in 64 bits: 2,000,000,000 and -2,000,000,000 give 4,000,000,000 with no overflow.
    return static_cast<double>(static_cast<std::int64_t>(seconds_[b]) - seconds_[a]);
}

// Rows are compared by their decoded values, so a compact column and a wide one holding the same
// times compare equal; a NaN row makes them unequal.
bool operator==(const RecordTimes& a, const RecordTimes& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!(a[i] == b[i])) return false;
    return true;
}

bool operator==(const RecordTimes& a, const std::vector<TDateTime>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!(a[i] == b[i])) return false;
    return true;
}

} // namespace qvr
