// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the operations (destination choice, Merge, Purge) need from the user's side.
// The Qt main window, velmora-cli and the tests' scripted front end implement it.

#include <cstdint>
#include <filesystem>
#include <string>

#include "app/Notice.h"
#include "app/Progress.h"
#include "app/Question.h"

namespace velmora {

class FrontEnd {
public:
    virtual ~FrontEnd() = default;

    // The operation's step and how far it has come in it. A counting step (Merging,
    // Purging) reports again as its count grows.
    virtual void progress(const Progress& progress) = 0;

    // Busy state: every button but Help, both language buttons and the source list disabled,
    // gauge marked busy. Leaving it also restores the default pointer.
    virtual void setBusy(bool busy) = 0;
    // The hourglass pointer over the main window.
    virtual void setHourglass(bool on) = 0;

    // Message boxes titled "Velmora": OK only, and Yes/No (true for Yes).
    // A message box titled "Velmora", OK only: the notice, its file and its failure.
    virtual void notice(const Notice& notice) = 0;
    // A question, with its subject; true for Yes. The Merge's report ends in one
    // (DeleteMergedSources).
    virtual bool ask(const Question& question) = 0;
    // The operation's final report, what it did: a message box like the others in a window,
    // the command line's output.
    virtual void showResult(const std::string& text) = 0;
    // One pass through the event loop.
    virtual void yield() = 0;

    // Another run of the program holds the packet archive an operation needs. True to wait
    // until it lets go (saying so, Text::WaitingForPacket); false to give up (the operation
    // then says so).
    virtual bool waitForPacket(const std::filesystem::path& archive) {
        (void)archive;
        return false;
    }

    // While the destination archive is written: bytes of its data done, of all there are.
    // Called often; a front end that shows no such progress can ignore it.
    virtual void packProgress(std::uint64_t done, std::uint64_t total) {
        (void)done;
        (void)total;
    }

    // While a packet archive is unpacked: bytes of its members out, of all they declare.
    // Called often; a front end that shows no such progress can ignore it.
    virtual void unpackProgress(std::uint64_t done, std::uint64_t total) {
        (void)done;
        (void)total;
    }
};

}  // namespace velmora
