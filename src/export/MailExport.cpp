// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/MailExport.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>
#include <unordered_map>

#include "base/AreaFiles.h"
#include "base/OutputFile.h"
#include "base/UsableCores.h"
#include "export/MailMessage.h"
#include "export/MboxMailbox.h"
#include "export/PacketMail.h"

namespace velmora {
namespace {

// Mailboxes kept open from one packet to the next (their ids known); beyond it they are closed
// after each packet.
constexpr std::size_t kMaxOpenMailboxes = 128;
// The threads that write a packet's areas: more would only wait on the disk.
constexpr std::size_t kMaxThreads = 4;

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
    if (lock_ < 0) return Status::IoFail("cannot open " + destination_.string(), errno);
    if (::flock(lock_, LOCK_EX | LOCK_NB) != 0) {
        return Status::Fail("another export is writing into " + destination_.string());
    }
    // Every mailbox of a packet is open while it is written: as many as the system lets us.
    struct rlimit files {};
    if (::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &files);
    }
    return repair();
}

// What a killed export appended, cut off by its record.
Status MailExport::repair() {
    const std::filesystem::path journal = destination_ / std::string(kJournalName);
    std::error_code ec;
    if (!std::filesystem::exists(journal, ec)) return Status::Ok();
    std::ifstream in(journal);
    std::string line;
    while (std::getline(in, line)) {
        const std::size_t blank = line.find(' ');
        if (blank == std::string::npos || blank == 0) continue;
        char* stop = nullptr;
        const unsigned long long length = std::strtoull(line.c_str(), &stop, 10);
        if (stop != line.c_str() + blank) continue;
        const std::string name = line.substr(blank + 1);
        if (name.empty() || name.find('/') != std::string::npos || name.front() == '.') continue;
        if (Status cut = MboxMailbox::CutBack(destination_ / name, length); !cut) return cut;
        repaired_.push_back(name);
    }
    if (in.bad()) return Status::IoFail("cannot read " + journal.string());
    removeJournal();
    return Status::Ok();
}

Status MailExport::writeJournal(const std::vector<std::string>& names) {
    const std::filesystem::path journal = destination_ / std::string(kJournalName);
    const std::filesystem::path scratch = journal.string() + ".new";
    std::string text;
    for (const auto& name : names) {
        if (const auto at = open_.at(name)->appendsAt()) {
            text += std::to_string(*at) + " " + name + "\n";
        }
    }
    if (text.empty()) return Status::Ok();
    OutputFile out(scratch, OutputFile::Mode::Create);
    if (Status written = out.write(text.data(), text.size()); !written) return written;
    if (Status closed = out.close(true); !closed) return closed;
    std::error_code ec;
    if (!RenameFile(scratch, journal, ec)) {
        return Status::IoFail("cannot write " + journal.string() + ": " + ec.message());
    }
    if (::fsync(lock_) != 0) return Status::IoFail("cannot sync " + destination_.string(), errno);
    return Status::Ok();
}

void MailExport::removeJournal() {
    const std::filesystem::path journal = destination_ / std::string(kJournalName);
    if (::unlink(journal.c_str()) == 0 && lock_ >= 0) ::fsync(lock_);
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

// One area's group of the packet written into its mailbox: the .fti's reply links first (a
// link resolves within its area, to a message before or after it), then every message.
Status MailExport::exportGroup(PacketMail& packet, std::size_t group, Lane& lane,
                               const std::function<void()>& counted) {
    const PacketInfo& info = packet.info();
    const AreaSummary& area = info.areas()[info.groups()[group].area];
    const MailOrigin origin{packet.packetId(), info.systemName(), packet.hostDomain(), &area,
                            thisYear_};
    MailMessage message;
    std::set<int> linked;
    Status walked = packet.readGroup(group, [&](const FtiRecord& record, const XtiRecord&) {
        if (record.replyTo() != 0) linked.insert(record.replyTo());
        return Status::Ok();
    });
    if (!walked) return walked;
    std::unordered_map<int, std::string> idOf;
    if (!linked.empty()) {
        walked = packet.readGroup(group, [&](const FtiRecord& record, const XtiRecord&) {
            if (linked.count(record.messageNumber()) == 0 ||
                idOf.count(record.messageNumber()) != 0) {
                return Status::Ok();
            }
            if (Status scanned = message.scan(packet, origin, record); !scanned) return scanned;
            idOf.emplace(record.messageNumber(), message.messageId());
            return Status::Ok();
        });
        if (!walked) return walked;
    }

    walked = packet.readGroup(group, [&](const FtiRecord& record, const XtiRecord& xti) {
        if (Status scanned = message.scan(packet, origin, record); !scanned) return scanned;
        if (lane.mailbox->has(message.messageId())) {
            ++lane.alreadyThere;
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
            if (Status added = lane.mailbox->add(mail); !added) return added;
            ++lane.written;
        }
        counted();
        return Status::Ok();
    });
    if (!walked) return walked;
    return lane.mailbox->pause();
}

Status MailExport::exportPacket(PacketMail& packet, const Progress& progress) {
    const PacketInfo& info = packet.info();
    const std::int64_t total = info.totalMessages();
    // The counts as they were, put back when the packet fails.
    const std::vector<MailboxCount> before = counts_;

    const auto fail = [&](Status status) {
        abandonAll();
        removeJournal();
        // A mailbox abandoned knows ids it no longer holds: it is read afresh when needed.
        open_.clear();
        counts_ = before;
        return status;
    };

    // Every mailbox the packet writes to, opened first, so that one record holds their
    // lengths before anything is appended; the groups of one mailbox make a lane, written by
    // one thread in the packet's order.
    std::vector<Lane> lanes;
    std::map<std::string, std::size_t> laneOf;
    for (std::size_t g = 0; g < info.groups().size(); ++g) {
        Mailbox* mailbox = nullptr;
        MailboxCount* count = nullptr;
        if (Status status = mailboxFor(info.areas()[info.groups()[g].area], mailbox, count);
            !status) {
            return fail(status);
        }
        auto [at, added] = laneOf.emplace(count->name, lanes.size());
        if (added) lanes.push_back(Lane{count->name, mailbox, {}, 0, 0});
        lanes[at->second].groups.push_back(g);
    }
    std::vector<std::string> names;
    for (const auto& lane : lanes) names.push_back(lane.name);
    if (Status recorded = writeJournal(names); !recorded) return fail(recorded);

    // The lanes on a few threads, each with its own reading of the unpacked packet.
    const std::size_t threads =
        std::max<std::size_t>(1, std::min<std::size_t>({lanes.size(), UsableCores(), kMaxThreads}));
    std::atomic<std::size_t> next{0};
    std::atomic<bool> stop{false};
    std::mutex mutex;
    Status failure = Status::Ok();
    std::int64_t done = 0;
    const auto counted = [&]() {
        if (!progress) return;
        const std::lock_guard<std::mutex> hold(mutex);
        progress(++done, total);
    };
    const auto work = [&](PacketMail& reader) {
        for (std::size_t k; !stop && (k = next++) < lanes.size();) {
            for (const std::size_t g : lanes[k].groups) {
                Status status = exportGroup(reader, g, lanes[k], counted);
                if (!status) {
                    const std::lock_guard<std::mutex> hold(mutex);
                    if (failure) failure = std::move(status);
                    stop = true;
                    return;
                }
            }
        }
    };
    std::vector<PacketMail> readers(threads - 1);
    std::vector<std::thread> helpers;
    for (auto& reader : readers) {
        if (Status opened = reader.openCopy(packet); !opened) return fail(opened);
    }
    try {
        for (auto& reader : readers) helpers.emplace_back(work, std::ref(reader));
    } catch (const std::system_error&) {
        // Fewer threads than asked for: the ones started and this one share the lanes.
    }
    work(packet);
    for (auto& helper : helpers) helper.join();
    if (!failure) return fail(failure);

    for (const auto& lane : lanes) {
        MailboxCount& count = counts_[countOf_.at(lane.name)];
        count.written += lane.written;
        count.alreadyThere += lane.alreadyThere;
    }
    // The syncs of the mailboxes on the same threads: the disk takes them together.
    std::vector<Mailbox*> toCommit;
    for (auto& entry : open_) toCommit.push_back(entry.second.get());
    next = 0;
    const auto commit = [&]() {
        for (std::size_t k; (k = next++) < toCommit.size();) {
            Status status = toCommit[k]->commit();
            if (!status) {
                const std::lock_guard<std::mutex> hold(mutex);
                if (failure) failure = std::move(status);
            }
        }
    };
    helpers.clear();
    try {
        for (std::size_t t = 1; t < threads; ++t) helpers.emplace_back(commit);
    } catch (const std::system_error&) {
        // This thread commits what the others do not.
    }
    commit();
    for (auto& helper : helpers) helper.join();
    if (!failure) return fail(failure);
    removeJournal();
    if (open_.size() > kMaxOpenMailboxes) open_.clear();
    return Status::Ok();
}

}  // namespace velmora
