// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a run that rewrote a destination packet leaves for the next run on it, in Velmora's
// state folder (last-runs/, one record per packet path): the messages the packet held before
// and after, the members the new archive holds, where the messages of before went (a
// MessageMap) and the reader's marks the run wrote; for the last runs since a reader last
// wrote, at most eight. A reader that had the packet open across
// the run (MultiMail reads it at opening and adds its .xti with zip when it quits) writes its
// marks of the packet as it was over the new one; the next run finds them by their length and
// puts them onto the messages they were set on, the messages the run added keeping theirs.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/Status.h"

namespace velmora {

class LastRun {
public:
    // The record of the runs on archive (its resolved path), in stateFolder/last-runs.
    LastRun(const std::filesystem::path& stateFolder, const std::filesystem::path& archive);

    // Where the run writes its map while it goes (the purge, message by message), in the
    // record's folder, made here; nothing when it cannot be.
    std::optional<std::filesystem::path> mapScratch() const;

    // After the run's archive is in place: the record of it, with the map the run wrote at
    // mapScratch() (or the map of a merge from the area counts before and after), the
    // members as the archive holds them and a copy of work2's .xti. A record that cannot be
    // written is dropped whole: the next run then only cannot mend a reader's late marks.
    void record(std::int64_t before, std::int64_t after, const std::filesystem::path& work2,
                const std::string& packetId);
    // No record any more (the packet is not the one recorded).
    void forget() const;

    // At the start of a run, once the reader's marks are taken (and mended, if they were):
    // when the archive is still exactly what the last recorded run wrote (no reader wrote
    // since), this run's record joins those before it, so that marks a reader writes after
    // several runs still find the packet they were set on.
    void begin(const std::string& packetId, bool mended);

    // The reader's marks just taken into work2 from the archive: when the archive still holds
    // the messages the record describes and its .xti is not ours but one of the packet before
    // the run (two bytes a message it held then, not now; written after ours), work2's .xti is
    // rewritten with them on the messages as they stand now (mended then true). Fails (Io)
    // when they should be and cannot be: a run that went on would set them on other messages.
    Status mend(const std::filesystem::path& work2, const std::string& packetId,
                bool& mended) const;

private:
    // The map or the marks (extension ".map", ".xti") of the run of that id.
    std::filesystem::path runFile(std::int64_t id, std::string_view extension) const;
    // Removes this packet's run files but those of the runs kept.
    void removeRunFiles(const std::vector<std::int64_t>& kept) const;

    std::filesystem::path archive_;
    std::filesystem::path folder_;
    std::string key_;
    std::filesystem::path record_;
    std::filesystem::path mapScratch_;
    bool chained_ = false;  // this run's record joins the ones before it
};

}  // namespace velmora
