// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Texts.h"

#include <array>

#include "app/Language.h"
#include "app/Translatable.h"

namespace velmora {
namespace {

// Turns a text's id into its wording in the user's language. The id serves as a position in a
// constant table of English texts, and the English found there is what the language is asked to
// translate. Since the lookup trusts the position, two compile-time checks tie the table to the
// enumeration: one on the order of the entries, the other on their number. A new text therefore
// needs an enumerator and an entry at the same place in both. Nothing here changes at run time, so
// no call depends on an earlier one.
struct Entry {
    // Not read by the lookup, which goes by position alone. It is here for catalogueInOrder to
    // compare with the entry's place, and it shows in the table which text is which.
    Text id;
    // The table is constexpr, so the view points to storage that lasts the whole run. Blanks at
    // either end belong to the text: the sentences are joined from pieces with nothing added
    // between them, as "a.999" + " holds " + "12" + " messages", and a translation has to keep
    // those blanks too. Two ids may have the same wording: PacketOrdinalAfter and
    // PurgeSavesInAfter are both a single full stop.
    std::string_view english;
};

// In the order of the enumeration; checked at compile time below. The English texts are the
// catalogues' source texts (po/velmora.pot): the Italian ones are in po/it.po.
constexpr std::array kCatalogue{
    Entry{Text::LanguageHeading, N_("Language:")},
    Entry{Text::WorkDirectoryHeading, N_("Work Directory:")},
    Entry{Text::DestinationHeading, N_("Destination Packet:")},
    Entry{Text::MergeButton, N_("Merge!")},
    Entry{Text::SourceListHeading, N_("Source File:")},
    Entry{Text::StatusFrame, N_("Status:")},
    Entry{Text::ExitButton, N_("Exit")},
    Entry{Text::Ready, N_("Ready")},
    Entry{Text::PurgeButton, N_("Purge")},
    Entry{Text::ChooseWorkDirectory, N_("Choose work directory:")},
    Entry{Text::ChooseDestination, N_("Choose destination file:")},
    Entry{Text::ValidatingDestination, N_("Validating destination fille....")},
    Entry{Text::NotAPacket, N_("Specified File is invalid")},
    Entry{Text::RenameOfferBefore, N_("Do you wont rename selected file into ")},
    Entry{Text::RenameOfferAfter, N_("999 ?")},
    Entry{Text::NameTakenBefore, N_("Warning: ")},
    Entry{Text::NameTakenAfter, N_(
         "999 is already in your destination directory! Do you wont to replace it?")},
    Entry{Text::ReselectDestination, N_("Please reselect destination file.")},
    Entry{Text::DestinationInvalid, N_("Destination file is invalid")},
    Entry{Text::SourceInvalid, N_("Source file is invalid")},
    Entry{Text::SpecifyDestination, N_("You must specify a destination file.")},
    Entry{Text::SpecifySource, N_("You must specify a source file.")},
    Entry{Text::SameSourceAndDestination, N_("Warning: you have to specify two different files")},
    Entry{Text::PacketOrdinalBefore, N_("Packet ")},
    Entry{Text::PacketOrdinalMiddle, N_(" of ")},
    Entry{Text::PacketOrdinalAfter, N_(".")},
    Entry{Text::UnpackingAndChecking, N_("Unpacking and checking files in progress")},
    Entry{Text::Merging, N_("Merging in progress, please wait...")},
    Entry{Text::WritingDestination, N_("Writing destination file")},
    Entry{Text::MergeDoneBefore, N_("Merge successfully. Now you have ")},
    Entry{Text::MergeDoneAfter, N_(
         " messages in the destination packet. Do you wont delete old source(s) "
         "packet?")},
    Entry{Text::KeepDaysPrompt, NC_("input box", "Keep messages of last days:")},
    Entry{Text::PurgeQuestionBefore, N_("Do you wont delete messages written more than ")},
    Entry{Text::PurgeQuestionAfter, N_(" days ago?")},
    Entry{Text::Purging, N_("Purging in progress, please wait...")},
    Entry{Text::PurgeDoneBefore, N_("Purge sucessfully. Now destination packet contains ")},
    Entry{Text::PurgeDoneMiddle, N_(" messages . ")},
    Entry{Text::PurgeDoneAfter, N_(" were deleted")},
    Entry{Text::SourceTooLarge, N_(
         "The source packet is too large to be merged: the destination packet was "
         "left unchanged.")},
    Entry{Text::PackFailed, N_(
         "Could not write the destination file: the previous packet was left "
         "unchanged.")},
    Entry{Text::WriteFailed, N_(
         "Read or write error in the work area: the destination packet was left "
         "unchanged.")},
    Entry{Text::HelpMissing, N_("The help file could not be found.")},
    Entry{Text::NoSpace, N_("Not enough free space in the work folder: no packet was changed.")},
    Entry{Text::MemberNotWritten, N_(
         "A file of the packet could not be written in the work folder: no packet was "
         "changed.")},
    Entry{Text::UnpackTooLarge, N_(
         "The archive would unpack to far more than any packet needs: it was refused.")},
    Entry{Text::SourceGivenTwice, N_(
         "This source packet is given more than once: it is merged only once.")},
    Entry{Text::PacketBusy, N_(
         "The destination packet is in use by another run of Velmora: try again when "
         "it has finished. The packet was left unchanged.")},
    Entry{Text::WaitingForPacket, N_(
         "Waiting for another run of Velmora to finish with the destination packet...")},
    Entry{Text::PacketOpenElsewhere, N_(
         "The destination packet is open in another program, which may put it back as "
         "it was: try again once that program has closed it. The packet was left "
         "unchanged.")},
    Entry{Text::WaitingForOtherProgram, N_(
         "The destination packet is open in another program: waiting for it to close "
         "it...")},
    Entry{Text::PacketReplacedAfterWrite, N_(
         "The destination packet was replaced by another program right after Velmora "
         "wrote it: the source packets were not deleted, so that nothing is lost. Try "
         "the operation again.")},
    Entry{Text::HeldSourceMergedAgainBefore, N_("The source packet ")},
    Entry{Text::HeldSourceMergedAgainAfter, N_(
         " had been merged into this packet, but its mail is no longer there (a "
         "reader put the packet back as it was, or a backup of it was restored): it "
         "was merged again.")},
    Entry{Text::PacketLockFailed, N_(
         "Could not reserve the destination packet for this operation (can its folder "
         "be written?): the packet was left unchanged.")},
    Entry{Text::SourceBusy, N_(
         "The source packet is in use by another run of Velmora: it was not merged.")},
    Entry{Text::SourceLockFailed, N_(
         "The source packet cannot be locked (its folder is read-only, or the lock "
         "file cannot be created): it was not merged.")},
    Entry{Text::ProgramFolderBusy, N_(
         "Velmora is already open on this program folder: use the window that is "
         "already open.")},
    Entry{Text::DestinationNotWhole, N_(
         "The destination packet cannot be unpacked whole (a file in it is damaged, "
         "encrypted or stored in an unknown way): the packet was left unchanged.")},
    Entry{Text::NoTerminalToAnswer, N_(
         "no terminal to answer on: not confirmed (--yes answers yes)")},
    Entry{Text::AnswerYesNo, N_("[y/N] ")},
    Entry{Text::PathNotFollowed, N_(
         "The path given could not be followed: no packet was changed.")},
    Entry{Text::DryRunBefore, N_("Dry run, nothing is changed: a purge of ")},
    Entry{Text::DryRunCountedTo, N_(" days, counted to ")},
    Entry{Text::DryRunWouldDrop, N_(", would drop ")},
    Entry{Text::DryRunOf, NC_("dry run", " of ")},
    Entry{Text::DryRunAfter, N_(" messages.")},
    Entry{Text::DryRunKeptUnreadDates, N_(
         "Kept whatever their age, as their date cannot be read (age ?):")},
    Entry{Text::PurgeKeepsMarked, N_(" Messages marked in the reader will be kept.")},
    Entry{Text::PurgeKeepsUnread, N_(" Unread messages will be kept.")},
    Entry{Text::PurgeSavesInBefore, N_(" The purged messages will be saved in ")},
    Entry{Text::PurgeSavesInAfter, N_(".")},
    Entry{Text::PurgeSavedBefore, N_(". Saved: ")},
    Entry{Text::PurgeSavedMiddle, N_(" messages in ")},
    Entry{Text::PurgeSavedAlready, N_(" Of those, already in the archive and not saved again: ")},
    Entry{Text::ArchiveMisnamed, N_(
         "The packet for the purged messages must bear the destination packet's name "
         "(before the dot) and be another file: no packet was changed.")},
    Entry{Text::ArchiveInvalid, N_(
         "The packet for the purged messages is invalid: no packet was changed.")},
    Entry{Text::ArchiveBusy, N_(
         "The packet for the purged messages is in use by another run of Velmora: no "
         "packet was changed.")},
    Entry{Text::ArchiveNotSaved, N_("Could not save the purged messages: no packet was changed.")},
    Entry{Text::NoSpaceBesideArchive, N_(
         "Not enough free space in the folder of the packet for the purged messages: "
         "no packet was changed.")},
    Entry{Text::ArchiveChangedAfterStop, N_(
         "The packet for the purged messages was changed by someone else after a "
         "purge that was stopped: Velmora leaves it as it is, with the copy from "
         "before beside it. No packet was changed.")},
    Entry{Text::WaitingForArchive, N_(
         "Waiting for another run of Velmora to finish with the packet for the purged "
         "messages...")},
    Entry{Text::PurgeDaysLabel, N_("Keep messages of last days:")},
    Entry{Text::KeepMarkedOption, N_("Keep messages marked in the reader")},
    Entry{Text::KeepUnreadOption, N_("Keep unread messages")},
    Entry{Text::SaveDroppedOption, N_("Save purged messages in")},
    Entry{Text::BrowseButton, N_("Browse...")},
    Entry{Text::ChooseArchive, N_("Choose the packet for the purged messages:")},
    Entry{Text::SelectSources, N_("Select the packets to merge in the list.")},
    Entry{Text::PickAPacket, N_(
         "Choose a Blue Wave packet: the archive your BBS prepared for you, named "
         "after the packet (such as kestrove.999 or kestrove.mo1).")},
    Entry{Text::PacketFileMissing, N_("The file is no longer in the work directory.")},
    Entry{Text::NotAZipArchive, N_(
         "The file is not a ZIP archive, which a Blue Wave packet always is.")},
    Entry{Text::NoPacketFiles, N_(
         "The archive does not hold the four files of a packet (.inf, .mix, .fti and "
         ".dat).")},
    Entry{Text::HelpLookedFor, N_("Looked for the file ")},
    Entry{Text::HelpLookedIn, N_(" in:")},
    Entry{Text::HelpTitle, N_("Velmora – Help")},
    Entry{Text::StillRunning, N_(
         "An operation is still running: Velmora can be closed once it has finished.")},
    Entry{Text::PacketChanged, N_(
         "The destination packet was changed by another program during this "
         "operation: Velmora wrote nothing and nothing was lost. Try the operation "
         "again.")},
    Entry{Text::SourceNotDeletedBefore, N_("Could not delete the source packet ")},
    Entry{Text::SourceNotDeletedAfter, N_(
         ". The file stays where it is; the messages merged are in the destination "
         "packet.")},
    Entry{Text::SourceChangedSinceMerged, N_("it was changed after it was merged")},
    Entry{Text::SourceOtherNamesBefore, N_("The source packet ")},
    Entry{Text::SourceOtherNamesAfter, N_(
         " was deleted, but the same file is still there under other names: ")},
    Entry{Text::SourceAlreadyMergedBefore, N_("Every message of the source packet ")},
    Entry{Text::SourceAlreadyMergedAfter, N_(
         " is already in the destination packet: it is not merged again.")},
    Entry{Text::MessagesLeftOut, N_("Messages already in the destination packet and left out: ")},
    Entry{Text::MergeTableSource, N_("Source")},
    Entry{Text::MergeTableOutcome, N_("Outcome")},
    Entry{Text::MergeTableAdded, N_("Added")},
    Entry{Text::MergeTableLeftOut, N_("Left out")},
    Entry{Text::MergeTableArea, N_("area ")},
    Entry{Text::MergeTableTotal, N_("Messages in the destination packet: ")},
    Entry{Text::SourceChangedWhileRead, N_(
         "The source packet was changed by another program while it was read: nothing "
         "of it was merged.")},
    Entry{Text::SourceMemberUnreadableBefore, N_("The file ")},
    Entry{Text::SourceMemberUnreadableAfter, N_(
         " of the source packet cannot be unpacked (it is damaged, encrypted or "
         "stored in an unknown way): the source packet was not merged, nor deleted.")},
    Entry{Text::SourceHoldsUncarried, N_(
         "it holds files a merge does not carry into the destination packet (replies, "
         "or the reader's marks on its own messages): ")},
    Entry{Text::CarriedUnderNewNamesBefore, N_(
         "The destination packet already held files named as those of ")},
    Entry{Text::CarriedUnderNewNamesAfter, N_(
         ", with other contents: its own stay as they were, and the source packet's "
         "were added under new names: ")},
    Entry{Text::CarriedAs, N_(" as ")},
    Entry{Text::ReaderMarksMended, N_(
         "A reader wrote into the packet its marks of the messages as they were "
         "before Velmora's last run: they were put back on the messages they were set "
         "on.")},
    Entry{Text::StoppedBySignal, N_(
         "The operation was stopped on request (a stop signal): no packet was changed.")},
    Entry{Text::NoSpaceBesidePacket, N_(
         "Not enough free space in the destination packet's folder: no packet was "
         "changed.")},
    Entry{Text::HoldsBefore, N_(" holds ")},
    Entry{Text::HoldsMessages, N_(" messages")},
    Entry{Text::HoldsNewest, N_(", the newest dated ")},
    Entry{Text::HoldsUnreadable, N_(" cannot be read as a packet.")},
    Entry{Text::ReplaceToTrash, N_(
         " goes to the desktop's Trash, where a file manager can restore it.")},
    Entry{Text::TrashFailedBefore, N_("Could not move to the Trash ")},
    Entry{Text::TrashFailedAfter, N_(
         ". Nothing was replaced: the chosen file is the destination under its own "
         "name.")},
    Entry{Text::RenameFailedBefore, N_("Could not rename ")},
    Entry{Text::RenameFailedMiddle, N_(" into ")},
    Entry{Text::RenameFailedAfter, N_(". The chosen file is the destination under its own name.")},
    Entry{Text::FolderReadOnly, N_("the work directory cannot be changed (it is read-only)")},
    Entry{Text::PurgeGoingBefore, N_(" ")},
    Entry{Text::PurgeGoingOf, N_(" of the ")},
    Entry{Text::PurgeGoingDays, N_(" messages go, those ")},
    Entry{Text::PurgeGoingOlder, N_(" days old or older")},
    Entry{Text::PurgeGoingArea, N_(" from ")},
    Entry{Text::PurgeGoingMoreBefore, N_(" and ")},
    Entry{Text::PurgeGoingMoreAfter, N_(" from other areas")},
    Entry{Text::FolderHoldsNoFiles, N_(
         "The work directory holds no files: choose the folder of your packets with "
         "the button beside Work Directory.")},
    Entry{Text::CancelButton, N_("Cancel")},
    Entry{Text::HelpCopyHint, N_(
         "Copy helpeng.html and helpita.html beside the program (or into one of these "
         "folders) for the help to open.")},
    Entry{Text::AddSourceButton, N_("Add...")},
    Entry{Text::ChooseSourcesToAdd, N_("Choose the packets to merge:")},
    Entry{Text::PurgedMailMark, N_("(purged mail)")},
    Entry{Text::PurgedMailTip,
          N_("The messages the purge saved: merging them brings them back into the packet. ")},
};

// Compares each entry's id with its position, because TrEnglish finds a text by position without
// looking at the id. Were the entries of DestinationHeading (2) and MergeButton (3) swapped, the
// build would otherwise pass and the merge button would read "Destination Packet:". Being
// constexpr, it can run inside the static_assert below and costs nothing when the program starts.
constexpr bool catalogueInOrder() {
    // Goes over the entries the table has, not over the enumerators, so entries missing at the
    // very end do not show here; the check on the size is there for them.
    for (std::size_t i = 0; i < kCatalogue.size(); ++i) {
        // One comparison covers several slips. With the entries at 2 and 3 swapped, position 2
        // holds id 3. With the entry of WorkDirectoryHeading (1) left out, the later ones move up
        // and position 1 holds id 2. With LanguageHeading (0) entered twice, position 1 holds id
        // 0. The cast is needed because a scoped enumeration does not convert to a number by
        // itself.
        if (static_cast<std::size_t>(kCatalogue[i].id) != i) return false;
    }
    // Reached when position and id agree all the way, which also rules out duplicates: two entries
    // with one id cannot both stand at that id's position.
    return true;
}
// A failure stops the build but does not say which entry is out of place: look for the first one
// whose neighbours differ from those in the enumeration, often the text added last.
static_assert(catalogueInOrder(), "every text has its pair, in enumeration order");
// Complements the order check, which a table cut short at its end would still pass: without its
// last entry the remaining ids match their positions, but the size is one too small. The array
// takes its size from the entries listed, so a forgotten one makes it shorter instead of leaving
// an empty text. The enumerator named here must be the last one, as the bound on TrEnglish's index
// rests on it. A text added at the end therefore takes its place in this line, and until then its
// new entry makes the size one too large and stops the build.
static_assert(kCatalogue.size() == static_cast<std::size_t>(Text::PurgedMailTip) + 1);

}  // namespace

// Indexes the table directly: Text::MergeButton is 3, and the entry at 3 holds "Merge!". The index
// is not checked at run time, so id must be a real enumerator, not a number cast to Text. The
// result points into the constant table, so it can be kept without a copy. It is the source
// wording whatever language is set, which makes it the wrong one to show to a user directly; Tr is
// for that.
std::string_view TrEnglish(Text id) { return kCatalogue[static_cast<std::size_t>(id)].english; }

// The view is whatever the language hands back, so the lifetime of TrEnglish's result is not to be
// assumed for this one. Session::text and the helpers in Question.cpp copy it into a std::string
// at once, which also lets them join it to other strings with +.
std::string_view Tr(Text id, const Language& language) {
    // The language receives the wording and not the id, so the English text is the key to its
    // translation. Rewording an entry, even by one letter or blank, changes that key, and the
    // catalogues have to follow. For the same reason two ids with the same wording ask for the
    // same thing here.
    return language.text(TrEnglish(id));
}

}  // namespace velmora
