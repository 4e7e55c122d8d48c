// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ExportRun.h"

#include <system_error>

#include "base/Interruption.h"
#include "export/MailExport.h"
#include "export/PacketMail.h"

namespace velmora {

// Exports packets one after another through a single MailExport and gathers what became of each.
// RunExport enters every packet in the report before it starts, so one that fails keeps its own
// status while the next still gets its turn. A destination that fails at begin() ends the run
// before any packet is opened. The sums and verdicts work only on what RunExport left in the
// report.
std::int64_t ExportReport::written() const {
    std::int64_t sum = 0;
    for (const auto& m : mailboxes) sum += m.written;
    return sum;
}

std::int64_t ExportReport::alreadyThere() const {
    std::int64_t sum = 0;
    for (const auto& m : mailboxes) sum += m.alreadyThere;
    return sum;
}

bool ExportReport::allExported() const {
    if (!failure || stopped) return false;
    for (const auto& p : packets) {
        // A packet that a stop kept from starting still has an Ok status, so reached must be
        // tested too.
        if (!p.reached || !p.status) return false;
    }
    return true;
}

bool ExportReport::noneExported() const {
    // With no packets and a usable destination, both this and allExported are true.
    if (!failure) return true;
    for (const auto& p : packets) {
        if (p.reached && p.status) return false;
    }
    return true;
}

ExportReport RunExport(const ExportRequest& request, const ExportProgressSink& progress) {
    ExportReport report;
    for (const auto& packet : request.packets) report.packets.push_back({packet});
    MailExport exporter(
        request.destination,
        request.format == MailFormat::Mbox ? MailboxFormat::Mbox : MailboxFormat::Maildir,
        request.thisYear);
    report.failure = exporter.begin();
    if (!report.failure) return report;

    const int packets = static_cast<int>(request.packets.size());
    for (int k = 0; k < packets; ++k) {
        if (Interruption::requested()) break;
        ExportReport::Packet& result = report.packets[static_cast<std::size_t>(k)];
        result.reached = true;
        if (progress) progress({k + 1, packets, 0, 0});
        PacketMail packet;
        result.status = packet.open(result.path, request.scratch);
        if (result.status) {
            result.status =
                exporter.exportPacket(packet, [&](std::int64_t done, std::int64_t total) {
                    if (progress) progress({k + 1, packets, done, total});
                });
        }
        // Runs after a failed packet as well, so the next one never unpacks among leftovers; an
        // error in the removal does not change the packet's result.
        std::error_code ec;
        std::filesystem::remove_all(request.scratch, ec);
    }
    report.stopped = Interruption::requested();
    exporter.end();
    for (const auto& count : exporter.counts()) {
        report.mailboxes.push_back({count.name, count.tag, count.written, count.alreadyThere});
    }
    report.takenBack = exporter.repaired();
    return report;
}

}  // namespace velmora
