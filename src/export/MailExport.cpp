// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/MailExport.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <set>
#include <system_error>
#include <unordered_map>

#include "export/MailMessage.h"
#include "export/PacketMail.h"

namespace velmora {
namespace {

// Mailboxes kept open from one packet to the next (their ids known); beyond it they are closed
// after each packet.
constexpr std::size_t kMaxOpenMailboxes = 128;

}  // namespace

MailExport::MailExport(std::filesystem::path destination, MailboxFormat format, int thisYear)
    : destination_(std::move(destination)), format_(format), thisYear_(thisYear) {}

MailExport::~MailExport() {
    abandonAll();
    end();
}

Status MailExport::begin() {
    std::error_code ec;
    std::filesystem::create_directories(destination_, ec);
    if (ec || !std::filesystem::is_directory(destination_, ec)) {
        return Status::IoFail("cannot create the folder " + destination_.string() +
                              (ec ? ": " + ec.message() : std::string(": it is no folder")));
    }
    // The folder itself is locked: no file of ours lies among the mailboxes, where a mail
    // tool indexing the folder would meet it.
    lock_ = ::open(destination_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (lock_ < 0) {
        const int error = errno;
        return Status::IoFail("cannot open " + destination_.string() + ": " + std::strerror(error),
                              error);
    }
    if (::flock(lock_, LOCK_EX | LOCK_NB) != 0) {
        return Status::Fail("another export is writing into " + destination_.string());
    }
    return Status::Ok();
}

void MailExport::end() {
    open_.clear();
    if (lock_ >= 0) {
        ::close(lock_);
        lock_ = -1;
    }
}

void MailExport::abandonAll() {
    for (auto& [name, mailbox] : open_) mailbox->abandon();
}

Status MailExport::mailboxFor(const AreaSummary& area, Mailbox*& mailbox, MailboxCount*& count) {
    const std::string name = MailboxName(area.tag, "area-" + MailboxName(area.number, "0"));
    auto found = open_.find(name);
    if (found == open_.end()) {
        std::unique_ptr<Mailbox> opened;
        if (Status status = OpenMailbox(format_, destination_, name, opened); !status) {
            return status;
        }
        if (opened->repaired()) repaired_.push_back(name);
        found = open_.emplace(name, std::move(opened)).first;
    }
    mailbox = found->second.get();
    auto index = countOf_.find(name);
    if (index == countOf_.end()) {
        index = countOf_.emplace(name, counts_.size()).first;
        counts_.push_back({name, area.tag, 0, 0});
    }
    count = &counts_[index->second];
    return Status::Ok();
}

Status MailExport::exportPacket(PacketMail& packet, const Progress& progress) {
    const PacketInfo& info = packet.info();
    const std::int64_t total = info.totalMessages();
    std::int64_t done = 0;
    MailOrigin origin{packet.packetId(), info.systemName(), packet.hostDomain(), nullptr,
                      thisYear_};
    MailMessage message;
    // The counts as they were, put back when the packet fails.
    const std::vector<MailboxCount> before = counts_;

    const auto fail = [&](Status status) {
        abandonAll();
        // A mailbox abandoned knows ids it no longer holds: it is read afresh when needed.
        open_.clear();
        counts_ = before;
        return status;
    };

    for (std::size_t g = 0; g < info.groups().size(); ++g) {
        const AreaSummary& area = info.areas()[info.groups()[g].area];
        origin.area = &area;
        Mailbox* mailbox = nullptr;
        MailboxCount* count = nullptr;
        if (Status status = mailboxFor(area, mailbox, count); !status) return fail(status);

        // The messages the .fti's reply links point at, and then their ids: a link resolves
        // within its area, to a message before or after it.
        std::set<int> linked;
        Status walked = packet.readGroup(g, [&](const FtiRecord& record, const XtiRecord&) {
            if (record.replyTo() != 0) linked.insert(record.replyTo());
            return Status::Ok();
        });
        if (!walked) return fail(walked);
        std::unordered_map<int, std::string> idOf;
        if (!linked.empty()) {
            walked = packet.readGroup(g, [&](const FtiRecord& record, const XtiRecord&) {
                if (linked.count(record.messageNumber()) == 0 ||
                    idOf.count(record.messageNumber()) != 0) {
                    return Status::Ok();
                }
                if (Status scanned = message.scan(packet, origin, record); !scanned) return scanned;
                idOf.emplace(record.messageNumber(), message.messageId());
                return Status::Ok();
            });
            if (!walked) return fail(walked);
        }

        walked = packet.readGroup(g, [&](const FtiRecord& record, const XtiRecord& xti) {
            if (Status scanned = message.scan(packet, origin, record); !scanned) return scanned;
            if (mailbox->has(message.messageId())) {
                ++count->alreadyThere;
            } else {
                std::string inReplyTo = message.replyId();
                if (inReplyTo.empty() && record.replyTo() != 0) {
                    if (const auto to = idOf.find(record.replyTo()); to != idOf.end()) {
                        inReplyTo = to->second;
                    }
                }
                const std::string headers = message.headers(origin, record, inReplyTo);
                const std::string sender = message.envelopeSender(origin, record);
                OutgoingMail mail;
                mail.messageId = message.messageId();
                mail.envelopeSender = sender;
                mail.date = &message.date();
                mail.headers = headers;
                mail.flags = MailFlags::From(xti);
                mail.body = [&](bool escapeFrom, const MailMessage::Write& write) {
                    return message.writeBody(packet, record, escapeFrom, write);
                };
                if (Status added = mailbox->add(mail); !added) return added;
                ++count->written;
            }
            ++done;
            if (progress) progress(done, total);
            return Status::Ok();
        });
        if (!walked) return fail(walked);
    }

    for (auto& [name, mailbox] : open_) {
        if (Status committed = mailbox->commit(); !committed) return fail(committed);
    }
    if (open_.size() > kMaxOpenMailboxes) open_.clear();
    return Status::Ok();
}

}  // namespace velmora
