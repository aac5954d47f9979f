#pragma once

#include "base/date_time.h"
#include "base/text_file.h"
#include "tests/base/temp_dir.h"

#include <string>
#include <vector>

namespace qvr::test {

// The day most record tests write. A function, not a constant: the
// calendar's own constants are not set up before main.
inline TDateTime Day29() {
    return EncodeDateTime({2024, 5, 29, 0, 0, 0, 0});
}

// The bytes the record files' line writer makes of these lines.
inline std::string Bytes(const std::vector<std::string>& lines) {
    TempDir dir;
    WriteTextLines(dir.File("f"), lines);
    return ReadFileBytes(dir.File("f"));
}

} // namespace qvr::test
