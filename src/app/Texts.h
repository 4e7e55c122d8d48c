// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Every text the program shows, by name. Texts are quoted as users know them: the English ones
// here are the catalogues' source texts, the translations are in po/.

#include <string>
#include <string_view>

#include "app/Language.h"

namespace velmora {

enum class Text {
    // Main window captions, in the order they are written.
    LanguageHeading,
    WorkDirectoryHeading,
    DestinationHeading,
    MergeButton,
    SourceListHeading,
    StatusFrame,
    ExitButton,
    Ready,
    PurgeButton,
    // Work directory chooser.
    ChooseWorkDirectory,
    // Destination chooser.
    ChooseDestination,
    ValidatingDestination,
    NotAPacket,
    RenameOfferBefore,  // + PacketPrefix + "999 ?"
    RenameOfferAfter,
    NameTakenBefore,  // + PacketPrefix + "999" + NameTakenAfter
    NameTakenAfter,
    // Staging.
    ReselectDestination,
    DestinationInvalid,
    SourceInvalid,
    // Merge.
    SpecifyDestination,
    SpecifySource,
    SameSourceAndDestination,
    PacketOrdinalBefore,  // "Packet " n " of " m "."
    PacketOrdinalMiddle,
    PacketOrdinalAfter,
    UnpackingAndChecking,
    Merging,
    WritingDestination,
    MergeDoneBefore,  // + count + MergeDoneAfter
    MergeDoneAfter,
    // Purge.
    KeepDaysPrompt,
    PurgeQuestionBefore,  // + days + PurgeQuestionAfter
    PurgeQuestionAfter,
    Purging,
    PurgeDoneBefore,  // + kept + PurgeDoneMiddle + deleted + PurgeDoneAfter
    PurgeDoneMiddle,
    PurgeDoneAfter,
    // Failures the program reports beyond the original set.
    SourceTooLarge,
    PackFailed,
    WriteFailed,
    HelpMissing,
    // Failures of our own side, and archives refused for what they would unpack to.
    NoSpace,
    MemberNotWritten,
    UnpackTooLarge,
    SourceGivenTwice,
    // One run at a time, and destinations taken whole.
    PacketBusy,
    WaitingForPacket,
    // Another program's hands on the destination packet.
    PacketOpenElsewhere,
    WaitingForOtherProgram,
    PacketReplacedAfterWrite,
    // Merged sources held until their mail is shown kept.
    HeldSourceMergedAgainBefore,  // + file + HeldSourceMergedAgainAfter
    HeldSourceMergedAgainAfter,
    PacketLockFailed,
    SourceBusy,
    SourceLockFailed,
    ProgramFolderBusy,
    DestinationNotWhole,
    // The command line.
    NoTerminalToAnswer,
    AnswerYesNo,  // after a question asked on the terminal
    PathNotFollowed,
    DryRunBefore,     // + days + DryRunCountedTo + date + DryRunWouldDrop + dropped
    DryRunCountedTo,  //   + DryRunOf + total + DryRunAfter
    DryRunWouldDrop,
    DryRunOf,
    DryRunAfter,
    DryRunKeptUnreadDates,  // above the list of the messages kept for a date not read
    // The Purge's keep options and the archive of the purged mail.
    PurgeKeepsMarked,  // after the question, when the option is on
    PurgeKeepsUnread,
    PurgeSavesInBefore,  // + archive + PurgeSavesInAfter
    PurgeSavesInAfter,
    PurgeSavedBefore,  // after the report: + count + PurgeSavedMiddle + archive + "."
    PurgeSavedMiddle,
    PurgeSavedAlready,  // + count + "." (of the saved, those the archive held already)
    ArchiveMisnamed,
    ArchiveInvalid,
    ArchiveBusy,
    ArchiveNotSaved,
    NoSpaceBesideArchive,
    ArchiveChangedAfterStop,
    WaitingForArchive,
    // The window's Purge dialog.
    PurgeDaysLabel,
    KeepMarkedOption,
    KeepUnreadOption,
    SaveDroppedOption,
    BrowseButton,
    ChooseArchive,
    // The window's own guidance.
    SelectSources,
    PickAPacket,
    PacketFileMissing,
    NotAZipArchive,
    NoPacketFiles,
    HelpLookedFor,            // + the help file's name + HelpLookedIn + a folder a line
    HelpLookedIn,
    HelpTitle,
    StillRunning,
    // Other programs' writes, and mail merged once.
    PacketChanged,
    SourceNotDeletedBefore,   // + file + ": " + reason + SourceNotDeletedAfter
    SourceNotDeletedAfter,
    SourceChangedSinceMerged, // the reason, when the file changed after it was merged
    SourceOtherNamesBefore,   // + file + SourceOtherNamesAfter + the other names
    SourceOtherNamesAfter,
    SourceAlreadyMergedBefore, // + file + SourceAlreadyMergedAfter
    SourceAlreadyMergedAfter,
    MessagesLeftOut,           // + per source: file + ": " + count, joined by ", ", then ". "
    MergeTableSource,          // the merge's dry-run table: its headings
    MergeTableOutcome,
    MergeTableAdded,
    MergeTableLeftOut,
    MergeTableArea,            // + the area number
    MergeTableTotal,           // + the messages the packet would hold
    SourceChangedWhileRead,
    // Everything a source holds: carried, or the source kept.
    SourceMemberUnreadableBefore,  // + member + SourceMemberUnreadableAfter
    SourceMemberUnreadableAfter,
    SourceHoldsUncarried,          // the reason it is not deleted, + the files' names
    CarriedUnderNewNamesBefore,    // + file + CarriedUnderNewNamesAfter + name CarriedAs name, ...
    CarriedUnderNewNamesAfter,
    CarriedAs,
    // A reader's marks written over the packet as it was before the last run.
    ReaderMarksMended,
    StoppedBySignal,
    NoSpaceBesidePacket,
    // What a question puts at stake, and why a choice could not be carried out.
    HoldsBefore,      // " " + name + HoldsBefore + count + HoldsMessages [+ HoldsNewest + date] "."
    HoldsMessages,
    HoldsNewest,
    HoldsUnreadable,  // " " + name + HoldsUnreadable
    ReplaceToTrash,   // " " + name + ReplaceToTrash
    TrashFailedBefore,  // + name + ": " + reason + TrashFailedAfter
    TrashFailedAfter,
    RenameFailedBefore,  // + chosen + RenameFailedMiddle + target + ": " + reason + After
    RenameFailedMiddle,
    RenameFailedAfter,
    FolderReadOnly,   // the reason, when the folder may not be written
    PurgeGoingBefore,  // + going + PurgeGoingOf + total + PurgeGoingDays + days + PurgeGoingOlder
    PurgeGoingOf,      //   [+ ": " + n + PurgeGoingArea + area, ...] [+ PurgeGoingMore...] + "."
    PurgeGoingDays,
    PurgeGoingOlder,
    PurgeGoingArea,
    PurgeGoingMoreBefore,  // + count + PurgeGoingMoreAfter
    PurgeGoingMoreAfter,
    FolderHoldsNoFiles,
    CancelButton,
    HelpCopyHint,
    // Sources from another folder.
    AddSourceButton,
    ChooseSourcesToAdd,
    PurgedMailMark,   // beside the purge's archive in the source list
    PurgedMailTip,    // + the archive's path
};

// The text in the language.
std::string_view Tr(Text id, const Language& language);
// The English text: the catalogues' source text.
std::string_view TrEnglish(Text id);

}  // namespace velmora
