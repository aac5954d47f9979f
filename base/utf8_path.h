#pragma once

#include <filesystem>
#include <string>

namespace qvr {

// A path from UTF-8 text, whatever the system's narrow encoding is.
inline std::filesystem::path PathOf(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

} // namespace qvr
