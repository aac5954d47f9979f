#pragma once

#include "base/date_time.h"
#include "records/row_iterator.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qvr {

// The rows' times. Every row the program writes is stamped to the second, so
// a time is kept as seconds from the first row's day in 32 bits: a month of
// second rows costs 4 bytes a row, not 8. A time that is not a whole second
// of a day, or lies decades from the first, turns the whole column into plain
// TDateTime values. A time reads back as exactly the value the day and the
// second give (day + second / 86400.0), so it compares equal to it.
class RecordTimes {
public:
    using const_iterator = RowIterator<RecordTimes, TDateTime>;
    using iterator = const_iterator;
    using value_type = TDateTime;
    using size_type = std::size_t;

    std::size_t size() const { return wide_ ? plain_.size() : seconds_.size(); }
    bool empty() const { return size() == 0; }
    TDateTime operator[](std::size_t row) const {
        return wide_ ? plain_[row] : Decode(seconds_[row]);
    }
    TDateTime front() const { return (*this)[0]; }
    TDateTime back() const { return (*this)[size() - 1]; }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

    // The row at `second` (0 to 86399) of `day` (a whole TDateTime).
    void PushSecond(TDateTime day, int second);
    void push_back(TDateTime time);
    // The rows of `more` after these.
    void Append(const RecordTimes& more);
    // Row i becomes what row order[i] was.
    void Reorder(const std::vector<std::size_t>& order);
    void reserve(std::size_t rows);
    std::size_t capacity() const { return wide_ ? plain_.capacity() : seconds_.capacity(); }
    void clear();

    // The first row at or after `time` (after: `upper`) in [from, to).
    std::size_t Lower(TDateTime time, std::size_t from, std::size_t to) const;
    std::size_t Upper(TDateTime time, std::size_t from, std::size_t to) const;
    bool Sorted() const;
    bool Before(std::size_t a, std::size_t b) const {
        return wide_ ? plain_[a] < plain_[b] : seconds_[a] < seconds_[b];
    }
    // Seconds from row `a` to row `b`.
    double SecondsBetween(std::size_t a, std::size_t b) const;

    // Bytes a row takes, and the storage, for the memory budget and large pages.
    std::size_t RowBytes() const { return wide_ ? sizeof(TDateTime) : sizeof(std::int32_t); }
    const void* Storage() const {
        return wide_ ? static_cast<const void*>(plain_.data()) : seconds_.data();
    }

    friend bool operator==(const RecordTimes& a, const RecordTimes& b);
    friend bool operator==(const RecordTimes& a, const std::vector<TDateTime>& b);

private:
    // The first row in [from, to) whose time is after `time` (After) or not
    // before it: upper_bound and lower_bound.
    template <bool After> std::size_t Bound(TDateTime time, std::size_t from, std::size_t to) const;
    TDateTime Decode(std::int32_t seconds) const;
    // The seconds of `time` from the first day, when it is a whole second within reach.
    bool Encode(TDateTime time, std::int32_t& seconds);
    bool EncodeSecond(TDateTime day, int second, std::int32_t& seconds);
    void Widen();

    std::vector<std::int32_t> seconds_;
    std::vector<TDateTime> plain_;
    TDateTime base_ = 0; // the first row's day, once there is one
    bool based_ = false;
    bool wide_ = false;
};

} // namespace qvr
