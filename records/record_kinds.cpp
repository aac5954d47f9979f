/*
 * Holds one kind per row compactly: while rows_ is empty, every one of the size_ rows is same_.
 * The first kind that differs expands the store to one byte per row, and it stays expanded until
 * clear.
 */
#include "records/record_kinds.h"

namespace qvr {

void RecordKinds::push_back(RecordRowKind kind) {
    if (rows_.empty()) {
        // An empty store takes its first kind as same_.
        if (size_ == 0) same_ = kind;
        if (kind == same_) {
            ++size_;
            return;
        }
        // Before a differing kind is stored, the uniform rows so far are written out one by one.
        rows_.assign(size_, same_);
    }
    rows_.push_back(kind);
    ++size_;
}

void RecordKinds::Append(const RecordKinds& more) {
    if (more.empty()) return;
    // The result stays compact only when neither side is expanded and the kinds agree, or this
    // side is empty.
    if (rows_.empty() && more.rows_.empty() && (size_ == 0 || same_ == more.same_)) {
        same_ = more.same_;
        size_ += more.size_;
        return;
    }
    if (rows_.empty()) rows_.assign(size_, same_);
    if (more.rows_.empty())
        rows_.insert(rows_.end(), more.size_, more.same_);
    else
        rows_.insert(rows_.end(), more.rows_.begin(), more.rows_.end());
    size_ += more.size_;
}

void RecordKinds::Reorder(const std::vector<std::size_t>& order) {
    // A compact store has every row equal, so reordering changes nothing; otherwise order must
    // hold valid indices into rows_.
    if (rows_.empty()) return;
    std::vector<RecordRowKind> sorted(order.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        sorted[i] = rows_[order[i]];
    rows_.swap(sorted);
}

void RecordKinds::clear() {
    rows_.clear();
    size_ = 0;
}

// Rows are compared by value through operator[], so a compact store and an expanded one with the
// same kinds compare equal.
bool operator==(const RecordKinds& a, const RecordKinds& b) {
    if (a.size_ != b.size_) return false;
    for (std::size_t i = 0; i < a.size_; ++i)
        if (a[i] != b[i]) return false;
    return true;
}

} // namespace qvr
