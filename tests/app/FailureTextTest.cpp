// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/FailureText.h"

#include <gtest/gtest.h>

#include "app/Notice.h"
#include "base/Interruption.h"
#include "support/BuildLanguages.h"

#include <cerrno>
#include <csignal>
#include <string>
#include <utility>

namespace velmora {
namespace {

// Checks which text the user is shown for a failure. FailureText looks at the cause held in a
// Status and falls back on the text the caller passes; StagingFailureText puts the staging outcome
// before it; NoticeDetail gives the words after the message, and Tr the language. A pending stop
// signal changes the answers of FailureText and NoticeDetail and lasts until it is reset, so a
// test that calls Interruption::request must call reset before it ends.
TEST(FailureText, NamesTheCauseAndNeverBlamesThePacketForOurSide) {
    struct Case {
        const char* what;
        Status failure;
        Text expected;
    };
    // The error number decides: EIO has no text of its own and takes the caller's, while ENOSPC
    // and EDQUOT both mean no space. NoSpace and Bound tell their cause without an error number.
    const Case cases[] = {
        {"a damaged packet", Status::Fail("short .inf"), Text::DestinationInvalid},
        {"a write that failed", Status::IoFail("cannot write x", EIO), Text::DestinationInvalid},
        {"a full file system", Status::IoFail("cannot write x", ENOSPC), Text::NoSpace},
        {"a full quota", Status::IoFail("cannot write x", EDQUOT), Text::NoSpace},
        {"foreseen, before writing", Status::NoSpace("members need more"), Text::NoSpace},
        {"an archive that inflates too far", Status::Bound("would unpack to"),
         Text::UnpackTooLarge},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Any other cause takes the caller's text: here one that no cause of its own maps to.
        EXPECT_EQ(FailureText(c.failure, Text::DestinationInvalid), c.expected);
    }
    // The words given to IoFail must survive in the detail, with a colon after them for the
    // system's reason.
    EXPECT_NE(Status::IoFail("cannot write x", ENOSPC).detail().find("cannot write x: "),
              std::string::npos);
    EXPECT_TRUE(Status::IoFail("cannot write x", ENOSPC).ioFailure());
    EXPECT_FALSE(Status::Bound("would unpack to").ioFailure());
}

TEST(FailureText, WhatHappenedIsTold) {
    EXPECT_EQ(FailureText(Status::Changed("replaced"), Text::PackFailed), Text::PacketChanged);
    // Packing writes beside the packet: a full disk there is not the work folder's.
    EXPECT_EQ(FailureText(Status::IoFail("cannot write", ENOSPC), Text::PackFailed),
              Text::NoSpaceBesidePacket);
    // Same status, other fallback: the caller's text alone tells the work folder from the
    // packet's.
    EXPECT_EQ(FailureText(Status::IoFail("cannot write", ENOSPC), Text::WriteFailed),
              Text::NoSpace);
    // A stop signal fails every file step after it, with EIO.
    Interruption::request(SIGTERM);
    EXPECT_EQ(FailureText(Status::IoFail("cannot read", EIO), Text::WriteFailed),
              Text::StoppedBySignal);
    Interruption::reset();
    // The same call as before reset() shows that the pending stop, not EIO, made the difference.
    EXPECT_EQ(FailureText(Status::IoFail("cannot read", EIO), Text::WriteFailed),
              Text::WriteFailed);
}

// What follows the message names the stop, not the error every step after it reports.
TEST(FailureText, AStopIsToldByItsSignalNotAsAnInputOutputError) {
    const Notice notice{Text::StoppedBySignal, "kestrove.999",
                        Status::IoFail("cannot write kestrove.dat", EIO)};
    // With no stop pending the system's wording for EIO is there, so its absence below is due to
    // the signal.
    EXPECT_NE(NoticeDetail(notice, Language()).find("Input/output error"), std::string::npos);
    for (const auto& [signal, name] : {std::pair{SIGINT, "stopped by SIGINT"},
                                       std::pair{SIGTERM, "stopped by SIGTERM"},
                                       std::pair{SIGHUP, "stopped by SIGHUP"}}) {
        Interruption::request(signal);
        EXPECT_EQ(NoticeDetail(notice, Language()), name);
        // A notice that carries no failure has no detail, even with a stop pending.
        EXPECT_EQ(NoticeDetail(Notice{Text::StoppedBySignal}, Language()), "");
        Interruption::reset();
    }
}

TEST(FailureText, AStagingThatFailedIsToldByWhatFailed) {
    using Outcome = DestinationStage::Outcome;
    struct Case {
        const char* what;
        Outcome staged;
        Status failure;
        Text expected;
    };
    // The outcome is looked at first. NotWhole and NotAPacket settle the text here, even with
    // ENOENT in the status; under IoFailed the status chooses, EIO giving MemberNotWritten and
    // ENOSPC giving NoSpace.
    const Case cases[] = {
        {"a member not whole", Outcome::NotWhole, Status::Fail("bad CRC"),
         Text::DestinationNotWhole},
        {"a packet file missing", Outcome::NotAPacket, Status::Ok(), Text::SourceInvalid},
        {"no archive at all", Outcome::NotAPacket, Status::IoFail("cannot open x", ENOENT),
         Text::SourceInvalid},
        {"a write that failed", Outcome::IoFailed, Status::IoFail("cannot write x", EIO),
         Text::MemberNotWritten},
        {"a full file system", Outcome::IoFailed, Status::IoFail("cannot write x", ENOSPC),
         Text::NoSpace},
        {"an archive that inflates too far", Outcome::IoFailed, Status::Bound("would unpack to"),
         Text::UnpackTooLarge},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The caller names a packet that is no packet: here a text no other outcome maps to.
        EXPECT_EQ(StagingFailureText(c.staged, c.failure, Text::SourceInvalid), c.expected);
    }
}

TEST(FailureText, OurOwnTextsSpeakBothLanguages) {
    const Language italian = test::BuildLanguage("italiano");
    EXPECT_EQ(Tr(Text::NoSpace, italian),
              "Spazio insufficiente nella cartella di lavoro: nessun pacchetto e' stato "
              "modificato.");
    EXPECT_EQ(Tr(Text::NoSpace, test::BuildLanguage("Inglese")),
              "Not enough free space in the work folder: no packet was changed.");
    // Only that a translation exists and differs from the English is checked, not its wording.
    for (const Text id : {Text::MemberNotWritten, Text::UnpackTooLarge, Text::SourceGivenTwice}) {
        EXPECT_NE(Tr(id, italian), TrEnglish(id));
        EXPECT_FALSE(Tr(id, italian).empty());
    }
}

}  // namespace
}  // namespace velmora
