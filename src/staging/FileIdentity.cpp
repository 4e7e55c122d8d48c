#include "staging/FileIdentity.h"

#include <sys/stat.h>

namespace velmora {

std::optional<FileIdentity> IdentityOf(const std::filesystem::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    return FileIdentity{st.st_dev, st.st_ino};
}

bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
    const auto first = IdentityOf(a);
    const auto second = IdentityOf(b);
    if (first && second) return *first == *second;
    return a == b;
}

}  // namespace velmora
