#pragma once

namespace qvr {

// Sets a setting; true when that changed it (the caller tells its listeners).
template <class T> bool Store(T& field, T value) {
    if (field == value) return false;
    field = value;
    return true;
}

} // namespace qvr
