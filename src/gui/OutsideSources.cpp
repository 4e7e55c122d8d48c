// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/OutsideSources.h"

#include <algorithm>
#include <system_error>

#include "app/Texts.h"
#include "base/FileIdentity.h"

namespace velmora {

namespace fs = std::filesystem;

namespace {

// Records the packets added from outside the work folder and builds the list entries for them.
// add() settles which text stands for a file and stores a path only when neither the folder nor
// the archive accounts for it. entries() checks the stored paths afresh at each call, so a file
// that is gone or now lies in the folder is passed over but not forgotten.
QString FromView(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

bool InFolder(const fs::path& file, const fs::path& folder) {
    return !folder.empty() && SameFile(file.parent_path(), folder);
}

bool IsFile(const fs::path& file) {
    std::error_code ec;
    return fs::is_regular_file(file, ec);
}

}  // namespace

std::string OutsideSources::add(const fs::path& file, const fs::path& folder,
                                const fs::path& archive) {
    // The folder is asked before the archive: an archive lying in the folder goes by its bare
    // name, and entries() likewise gives it no entry of its own.
    if (InFolder(file, folder)) return file.filename().string();
    if (!archive.empty() && SameFile(file, archive)) return archive.string();
    for (const auto& added : added_) {
        // The path as first stored comes back, so that it equals the one entries() lists.
        if (SameFile(added, file)) return added;
    }
    added_.push_back(file.string());
    return added_.back();
}

std::vector<FileListBox::Outside> OutsideSources::entries(const fs::path& folder,
                                                          const fs::path& archive,
                                                          const Language& language) const {
    std::vector<FileListBox::Outside> out;
    const bool archiveThere = !archive.empty() && IsFile(archive);
    for (const auto& added : added_) {
        if (!IsFile(added) || InFolder(added, folder)) continue;
        // A stored path may since have become the archive, which gets its own marked entry below.
        if (archiveThere && SameFile(added, archive)) continue;
        const fs::path path(added);
        out.push_back({added,
                       QStringLiteral("+ ") + QString::fromStdString(path.filename().string()),
                       QString::fromStdString(added)});
    }
    if (archiveThere && !InFolder(archive, folder)) {
        out.push_back({archive.string(),
                       QString::fromStdString(archive.filename().string()) + QLatin1Char(' ') +
                           FromView(Tr(Text::PurgedMailMark, language)),
                       FromView(Tr(Text::PurgedMailTip, language)) +
                           QString::fromStdString(archive.string())});
    }
    return out;
}

}  // namespace velmora
