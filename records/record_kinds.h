#pragma once

#include "records/row_iterator.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qvr {

// What a row of a record or export file is, told by its time text.
enum class RecordRowKind : std::uint8_t {
    Minute, // "yyyy/mm/dd hh:nn": average, maximum, minimum of each channel
    Second, // "yyyy/mm/dd hh:nn.ss": wind speed, air temperature
    Sample, // "yyyy/mm/dd hh:nn:ss": the exports, columns named by their heading
};

// The rows' kinds: nothing per row while every row has the same (a day file,
// a month of them), a byte a row once they differ.
class RecordKinds {
public:
    using const_iterator = RowIterator<RecordKinds, RecordRowKind>;
    using iterator = const_iterator;
    using value_type = RecordRowKind;
    using size_type = std::size_t;

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    RecordRowKind operator[](std::size_t row) const { return rows_.empty() ? same_ : rows_[row]; }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size_}; }

    void push_back(RecordRowKind kind);
    void Append(const RecordKinds& more);
    // Row i becomes what row order[i] was.
    void Reorder(const std::vector<std::size_t>& order);
    void clear();
    std::size_t RowBytes() const { return rows_.empty() ? 0 : 1; }
    std::size_t Bytes() const { return rows_.capacity(); }

    friend bool operator==(const RecordKinds& a, const RecordKinds& b);

private:
    RecordRowKind same_ = RecordRowKind::Minute; // every row's, while rows_ is empty
    std::vector<RecordRowKind> rows_;
    std::size_t size_ = 0;
};

} // namespace qvr
