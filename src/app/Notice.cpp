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
        case Text::SourceMemberUnreadableBefore:
            return text(Text::SourceMemberUnreadableBefore) + n.extra +
                   text(Text::SourceMemberUnreadableAfter);
        case Text::CarriedUnderNewNamesBefore:
            return text(Text::CarriedUnderNewNamesBefore) + n.file +
                   text(Text::CarriedUnderNewNamesAfter) + n.extra + ".";
        default:
            return text(n.text);
    }
}

std::string NoticeDetail(const Notice& n, std::string_view language) {
    if (n.explanation) return std::string(Tr(*n.explanation, language));
    return n.failure ? std::string() : n.failure.detail();
}

}  // namespace velmora
