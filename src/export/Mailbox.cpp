// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/Mailbox.h"

#include "base/NameCase.h"
#include "export/MailHeaders.h"
#include "export/MaildirMailbox.h"
#include "export/MboxMailbox.h"

namespace velmora {

// Holds what both mailbox formats share: opening one by its format, making a file name from an
// area's tag, and reducing Message-IDs to 64-bit keys. When a mailbox reads the messages already
// there, their heads go through MessageIdInHeaders and the ids found through IdKey; later lookups
// hash an id the same way. Blanks around an id therefore make no difference, but letter case does.
std::uint64_t Mailbox::IdKey(std::string_view messageId) {
    // Blanks around it are no part of it; it is compared as written.
    while (!messageId.empty() && (messageId.front() == ' ' || messageId.front() == '\t')) {
        messageId.remove_prefix(1);
    }
    while (!messageId.empty() &&
           (messageId.back() == ' ' || messageId.back() == '\t' || messageId.back() == '\r')) {
        messageId.remove_suffix(1);
    }
    return Fnv1a(messageId);
}

std::string MailboxName(std::string_view tag, std::string_view fallback) {
    std::string name;
    for (const char c : tag) {
        const bool safe = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                          (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_';
        // A byte 10xxxxxx continues a UTF-8 character whose first byte has already given its '_':
        // "Über" (C3 9C 62 65 72) becomes "_ber", with one '_' for the Ü and not two.
        if ((static_cast<unsigned char>(c) & 0xC0) == 0x80) continue;  // within a character
        name += safe ? c : '_';
    }
    while (!name.empty() && name.front() == '.') name.front() = '_';
    if (name.empty()) name = std::string(fallback);
    return name;
}

Status OpenMailbox(MailboxFormat format, const std::filesystem::path& folder,
                   const std::string& name, std::unique_ptr<Mailbox>& mailbox) {
    if (format == MailboxFormat::Mbox) {
        auto mbox = std::make_unique<MboxMailbox>();
        // The caller's pointer is set only after the open has worked; on failure the new object is
        // destroyed here and mailbox keeps what it held.
        if (Status opened = mbox->open(folder, name); !opened) return opened;
        mailbox = std::move(mbox);
    } else {
        auto maildir = std::make_unique<MaildirMailbox>();
        if (Status opened = maildir->open(folder / name); !opened) return opened;
        mailbox = std::move(maildir);
    }
    return Status::Ok();
}

std::string MessageIdInHeaders(std::string_view block) {
    std::size_t at = 0;
    while (at < block.size()) {
        std::size_t end = block.find('\n', at);
        if (end == std::string_view::npos) end = block.size();
        const std::string_view line = block.substr(at, end - at);
        constexpr std::string_view kField = "message-id:";
        if (line.size() >= kField.size() &&
            EqualsIgnoreCase(line.substr(0, kField.size()), kField)) {
            std::string value(line.substr(kField.size()));
            // Folded onto the next lines.
            std::size_t next = end + 1;
            // A line that starts with a blank or a tab continues the field: "Message-ID:" with "
            // <a@b>" on the line below still gives "<a@b>".
            while (next < block.size() && (block[next] == ' ' || block[next] == '\t')) {
                std::size_t stop = block.find('\n', next);
                if (stop == std::string_view::npos) stop = block.size();
                value += block.substr(next, stop - next);
                next = stop + 1;
            }
            std::size_t first = value.find_first_not_of(" \t");
            std::size_t last = value.find_last_not_of(" \t\r");
            // The first Message-ID field decides: when it holds only blanks, no later one is
            // looked for.
            if (first == std::string::npos) return {};
            return value.substr(first, last - first + 1);
        }
        at = end + 1;
    }
    return {};
}

}  // namespace velmora
