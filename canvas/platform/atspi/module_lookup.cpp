#include "canvas/platform/atspi/module_lookup.h"

#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

#include <algorithm>
#include <array>

namespace nevrane {

namespace {

// The folder of a file path, with its closing slash; empty for a bare name.
std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

std::vector<std::string> module_candidates(const std::string& file, const std::string& library,
                                           const std::string& program, const std::string& installed_dir) {
    std::vector<std::string> candidates;
    auto add = [&](const std::string& folder) {
        if (folder.empty()) return;
        std::string path = folder.back() == '/' ? folder + file : folder + "/" + file;
        if (std::find(candidates.begin(), candidates.end(), path) == candidates.end()) {
            candidates.push_back(std::move(path));
        }
    };
    const std::string library_folder = FolderOf(library);
    if (!library_folder.empty()) {
        add(library_folder + "nevrane/");
        add(library_folder);
    }
    add(FolderOf(program));
    add(installed_dir);
    return candidates;
}

std::string canvas_library_path() {
    Dl_info info{};
    // Any function of this file serves: it lives in the same library as the rest of the canvas.
    if (dladdr(reinterpret_cast<const void*>(&canvas_library_path), &info) == 0 || info.dli_fname == nullptr) {
        return {};
    }
    std::string path = info.dli_fname;
    // The main program is named as it was started; its own file is more exact.
    if (path.find('/') == std::string::npos) return program_path();
    std::array<char, PATH_MAX> resolved{};
    if (realpath(path.c_str(), resolved.data()) != nullptr) path = resolved.data();
    return path;
}

std::string program_path() {
    std::array<char, PATH_MAX> executable{};
    const ssize_t length = readlink("/proc/self/exe", executable.data(), executable.size() - 1);
    if (length <= 0) return {};
    return std::string(executable.data(), static_cast<std::size_t>(length));
}

}  // namespace nevrane
