// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Notice.h"

namespace velmora {

std::string NoticeText(const Notice& n, std::string_view language) {
    const auto text = [language](Text id) { return std::string(Tr(id, language)); };
    switch (n.text) {
        case Text::SourceAlreadyMergedBefore:
            return text(Text::SourceAlreadyMergedBefore) + n.file +
                   text(Text::SourceAlreadyMergedAfter);
        case Text::SourceNotDeletedBefore:
            return text(Text::SourceNotDeletedBefore) + n.file + ": " + n.extra +
                   text(Text::SourceNotDeletedAfter);
        case Text::SourceOtherNamesBefore:
            return text(Text::SourceOtherNamesBefore) + n.file + text(Text::SourceOtherNamesAfter) +
                   n.extra;
        case Text::RenameFailedBefore:
            return text(Text::RenameFailedBefore) + n.file + text(Text::RenameFailedMiddle) +
                   n.extra + text(Text::RenameFailedAfter);
        case Text::TrashFailedBefore:
            return text(Text::TrashFailedBefore) + n.file + text(Text::TrashFailedAfter);
        default:
            return text(n.text);
    }
}

std::string NoticeDetail(const Notice& n, std::string_view language) {
    if (n.explanation) return std::string(Tr(*n.explanation, language));
    return n.failure ? std::string() : n.failure.detail();
}

}  // namespace velmora
