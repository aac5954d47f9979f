/*
 * Picks the folder where the program keeps its data and prepares it. ChooseDataFolder takes an
 * explicit request first, then the program's own folder when a probe write by FolderIsWritable
 * succeeds there, and otherwise the per-user folder that PerUserDataFolder derives from the
 * environment; every path it returns ends in a separator. MakeDataFolder then creates the chosen
 * folder, and CopyMissingDefaults fills it with default files under names not yet taken, leaving
 * every existing entry alone.
 */
#include "base/data_folder.h"
#include "base/utf8_path.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#ifdef _WIN32
#include <process.h>
#define QVR_GETPID _getpid
#else
#include <unistd.h>
#define QVR_GETPID getpid
#endif

namespace qvr {
namespace {

namespace fs = std::filesystem;

// Adds the platform separator unless the text already ends in '/' or in that separator, so
// "/opt/qvr" becomes "/opt/qvr/". An empty text stays empty rather than turning into a root path.
std::string WithSeparator(std::string dir) {
    if (dir.empty()) return dir;
    const char last = dir.back();
    if (last != '/' && last != static_cast<char>(fs::path::preferred_separator))
        dir += static_cast<char>(fs::path::preferred_separator);
    return dir;
}

// An unset variable gives an empty string, which every caller here treats as absent.
std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

} // namespace

DataFolder ChooseDataFolder(const std::string& requested, const std::string& programDir,
                            const std::string& perUserDir) {
    if (!requested.empty()) return {WithSeparator(requested), DataFolder::Origin::Requested};
    // With no per-user folder known, the program folder is used even when it cannot be written.
    if (perUserDir.empty() || FolderIsWritable(programDir))
        return {WithSeparator(programDir), DataFolder::Origin::BesideProgram};
    return {WithSeparator(perUserDir), DataFolder::Origin::PerUser};
}

std::string PerUserDataFolder() {
#ifdef _WIN32
    const std::string appData = Env("APPDATA");
    if (appData.empty()) return {};
    // On Windows the folder is qvr-monitor under APPDATA, or nothing when APPDATA is unset.
    return WithSeparator(WithSeparator(appData) + "qvr-monitor");
#else
    // Only an absolute XDG_DATA_HOME counts; a relative one is to be ignored.
    const std::string xdg = Env("XDG_DATA_HOME");
    if (!xdg.empty() && xdg.front() == '/')
        return WithSeparator(WithSeparator(xdg) + "qvr-monitor");
    const std::string home = Env("HOME");
    if (home.empty()) return {};
    // Falls back to the usual per-user data location under HOME; with neither variable usable the
    // result is empty.
    return WithSeparator(WithSeparator(home) + ".local/share/qvr-monitor");
#endif
}

bool FolderIsWritable(const std::string& dir) {
    if (dir.empty()) return false;
    // Process id, clock tick and a per-process counter together give each probe its own name, so
    // concurrent probes from this or another process never share one file.
    static std::atomic<unsigned> counter{0};
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    const fs::path probe =
        PathOf(WithSeparator(dir) + ".qvr-write-test-" + std::to_string(QVR_GETPID()) + "-" +
               std::to_string(stamp) + "-" + std::to_string(counter++));
    std::error_code ec;
    // A path that is missing or is not a folder fails before any probe file is made.
    if (!fs::is_directory(PathOf(dir), ec)) return false;
    {
        std::ofstream file(probe, std::ios::binary | std::ios::out | std::ios::trunc);
        if (!file) return false;
        file.put('x');
        file.flush();
        // A failing flush, such as on a full disk, still removes the probe before reporting
        // failure.
        if (!file) {
            file.close();
            fs::remove(probe, ec);
            return false;
        }
    }
    // A failed removal is ignored: the answer depends only on whether the write worked.
    fs::remove(probe, ec);
    return true;
}

bool MakeDataFolder(const std::string& dir, std::string& error) {
    std::error_code ec;
    const fs::path path = PathOf(dir);
    fs::create_directories(path, ec);
    // Success is judged by the folder existing afterwards, so one that already existed also
    // passes. The message comes from create_directories, or is "not a folder" when the path names
    // something else.
    if (fs::is_directory(path)) return true;
    error = ec ? ec.message() : std::string("not a folder");
    return false;
}

std::vector<std::string> CopyMissingDefaults(const std::string& defaultsDir,
                                             const std::string& dataDir,
                                             std::vector<std::string>& errors) {
    std::vector<std::string> copied;
    std::error_code ec;
    fs::directory_iterator it(PathOf(defaultsDir), ec);
    // An unreadable or missing defaults folder yields an empty list and records no error.
    if (ec) return copied;
    for (const fs::directory_entry& entry : it) {
        std::error_code fileEc;
        // Only regular files are copied; subfolders are skipped.
        if (!entry.is_regular_file(fileEc)) continue;
        const fs::path target = PathOf(WithSeparator(dataDir)) / entry.path().filename();
        // Anything of that name, even a broken link, is the operator's.
        if (fs::exists(fs::symlink_status(target, fileEc))) continue;
        // Copied under a temporary name and renamed, so that an interrupted
        // copy never leaves a half file that would count as the operator's.
        fs::path part = target;
        part += ".part";
        // overwrite_existing replaces a .part left over from an earlier interrupted copy.
        fs::copy_file(entry.path(), part, fs::copy_options::overwrite_existing, fileEc);
        if (!fileEc) fs::rename(part, target, fileEc);
        const std::u8string name = entry.path().filename().u8string();
        if (fileEc) {
            // On a failed copy or rename the partial file is removed and the name is reported with
            // the reason.
            fs::remove(part, ec);
            errors.push_back(std::string(name.begin(), name.end()) + ": " + fileEc.message());
            continue;
        }
        copied.emplace_back(name.begin(), name.end());
    }
    // Sorted, so callers see the same order whatever order the folder listing had.
    std::sort(copied.begin(), copied.end());
    return copied;
}

} // namespace qvr
