// SPDX-License-Identifier: GPL-3.0-or-later
#include "Scratch.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>
#include <vector>

namespace velmora::fuzz {
namespace {

namespace fs = std::filesystem;

fs::path MakeRoot() {
    std::error_code ec;
    fs::path base;
    if (const char* chosen = std::getenv("VELMORA_FUZZ_TMP")) {
        base = chosen;
    } else if (fs::is_directory("/dev/shm", ec)) {
        base = "/dev/shm";
    } else {
        base = fs::temp_directory_path(ec);
    }
    std::string pattern = (base / "velmora-fuzz-XXXXXX").string();
    // mkdtemp replaces the six X's in place, so it needs a writable, null-terminated copy. The
    // buffer then holds the real name, while pattern still serves the error text.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!::mkdtemp(buffer.data())) throw std::runtime_error("cannot create " + pattern);
    return buffer.data();
}

}  // namespace

const fs::path& Scratch::Root() {
    // Made once, by the first call. If MakeRoot throws, the static stays uninitialised and the
    // next call tries again.
    static const fs::path root = MakeRoot();
    return root;
}

fs::path Scratch::Fresh(std::string_view name) {
    const auto folder = Root() / std::string(name);
    std::error_code ec;
    // A folder that does not exist yet is no error here. Calling Fresh again with the same name
    // deletes what an earlier caller put there.
    fs::remove_all(folder, ec);
    fs::create_directories(folder);
    return folder;
}

void Scratch::WriteFile(const fs::path& file, std::string_view bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A failed open also leaves the stream in a failed state, so this test catches a missing
    // folder as well.
    if (!out) throw std::runtime_error("cannot write " + file.string());
}

std::string Scratch::ReadFile(const fs::path& file) {
    // A file that cannot be opened reads as an empty string, the same as an empty file.
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::map<std::string, std::string> Scratch::Snapshot(const std::filesystem::path& folder) {
    // The map sorts by name, so two snapshots compare equal whatever order the directory lists its
    // files in.
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        files[entry.path().filename().string()] = ReadFile(entry.path());
    }
    return files;
}

}  // namespace velmora::fuzz
