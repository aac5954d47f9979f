#pragma once

#include <cstddef>

namespace qvr {

// Asks the system to back a large block not yet written with large pages:
// a month of rows then costs a few dozen page faults instead of tens of
// thousands (on a virtual machine each costs microseconds). Only the whole
// small pages inside the block are advised; elsewhere, and where the system
// has no such advice, nothing happens.
void PreferLargePages(const void* data, std::size_t bytes);

} // namespace qvr
