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
#include "base/Status.h"

namespace velmora {

class FrontEnd {
public:
    virtual ~FrontEnd() = default;

    // The operation's step and how far it has come in it. A counting step (Merging,
    // Purging) reports again as its count grows.
    virtual void progress(const Progress& progress) = 0;

    // A message box titled "Velmora", OK only: the notice, its file and its failure.
    virtual void notice(const Notice& notice) = 0;
    // A question, with its subject; true for Yes. The Merge's report ends in one
    // (DeleteMergedSources).
    virtual bool ask(const Question& question) = 0;

    // A sign of life while work areas are unpacked or packed and messages counted: the
    // operation is still at it. Called often; a front end with nothing to show ignores it.
    virtual void stillWorking() {}

    // Another run of the program holds the packet archive an operation needs. True to wait
    // until it lets go (saying so: `waiting`, Text::WaitingForPacket for the destination);
    // false to give up (the operation then says so).
    virtual bool waitForPacket(const std::filesystem::path& archive, Text waiting) {
        (void)archive;
        (void)waiting;
        return false;
    }

    // A desktop's Trash, where a packet the user agreed to replace goes rather than being lost:
    // a file manager can restore it from there. A front end without one replaces by rename.
    virtual bool hasTrash() const { return false; }
    virtual Status moveToTrash(const std::filesystem::path& file) {
        return Status::IoFail("no Trash to move " + file.string() + " to");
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
