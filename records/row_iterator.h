/*
 * A random-access iterator that holds a column pointer and a row index and reads each row through
 * the column's operator[], returning it by value. Stepping and arithmetic change only the index;
 * the column is read only on dereference.
 */
#pragma once

#include <cstddef>
#include <iterator>

namespace qvr {

// A read-only iterator over a column that gives its rows by value (the times
// and kinds are not stored as the values they read as), good for the standard
// algorithms: lower_bound, is_sorted, copies.
template <class Column, class Value> class RowIterator {
public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = Value;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = Value;

    RowIterator() = default;
    RowIterator(const Column* column, std::size_t at) : column_(column), at_(at) {}
    Value operator*() const { return (*column_)[at_]; }
    Value operator[](difference_type n) const {
        // The offset is added in signed arithmetic, so a negative n steps back from the current
        // row.
        return (*column_)[static_cast<std::size_t>(static_cast<difference_type>(at_) + n)];
    }
    RowIterator& operator++() { return ++at_, *this; }
    RowIterator operator++(int) { return {column_, at_++}; }
    RowIterator& operator--() { return --at_, *this; }
    RowIterator operator--(int) { return {column_, at_--}; }
    RowIterator& operator+=(difference_type n) {
        at_ = static_cast<std::size_t>(static_cast<difference_type>(at_) + n);
        return *this;
    }
    RowIterator& operator-=(difference_type n) { return *this += -n; }
    friend RowIterator operator+(RowIterator i, difference_type n) { return i += n; }
    friend RowIterator operator+(difference_type n, RowIterator i) { return i += n; }
    friend RowIterator operator-(RowIterator i, difference_type n) { return i -= n; }
    friend difference_type operator-(RowIterator a, RowIterator b) {
        return static_cast<difference_type>(a.at_) - static_cast<difference_type>(b.at_);
    }
    // Equality and ordering compare only the row index, not the column, so both iterators must
    // come from the same column.
    friend bool operator==(RowIterator a, RowIterator b) { return a.at_ == b.at_; }
    friend auto operator<=>(RowIterator a, RowIterator b) { return a.at_ <=> b.at_; }

private:
    const Column* column_ = nullptr;
    std::size_t at_ = 0;
};

} // namespace qvr
