// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Texts.h"

#include <array>

#include "app/Language.h"

namespace velmora {
namespace {

struct Pair {
    Text id;
    std::string_view italian;
    std::string_view english;
};

// In the order of the enumeration; checked at compile time below.
constexpr std::array kCatalogue{
    Pair{Text::LanguageHeading, "Linguaggio:", "Language:"},
    Pair{Text::WorkDirectoryHeading, "Directory di Lavoro:", "Work Directory:"},
    Pair{Text::DestinationHeading, "Pacchetto di destinaz.:", "Destination Packet:"},
    Pair{Text::MergeButton, "Unisci!", "Merge!"},
    Pair{Text::SourceListHeading, "File sorgente:", "Source File:"},
    Pair{Text::StatusFrame, "Stato:", "Status:"},
    Pair{Text::ExitButton, "Esci", "Exit"},
    Pair{Text::Ready, "Pronto", "Ready"},
    Pair{Text::PurgeButton, "Pulisci", "Purge"},
    Pair{Text::ChooseWorkDirectory, "Scegli la directory di Lavoro:", "Choose work directory:"},
    Pair{Text::ChooseDestination, "Scegli il file di destinazione:", "Choose destination file:"},
    Pair{Text::ValidatingDestination, "Sto controllando il file di destinazione.... ",
         "Validating destination fille...."},
    Pair{Text::NotAPacket, "Il file specificato non e' un pacchetto Blue Wave",
         "Specified File is invalid"},
    Pair{Text::RenameOfferBefore, "Vuoi rinominare il file specificato con il nome di ",
         "Do you wont rename selected file into "},
    Pair{Text::RenameOfferAfter, "999 ?", "999 ?"},
    Pair{Text::NameTakenBefore, "Attenzione: ", "Warning: "},
    Pair{Text::NameTakenAfter, "999 e' gia' presente! Vuoi sovrascriverlo?",
         "999 is already in your destination directory! Do you wont to replace it?"},
    Pair{Text::ReselectDestination, "Devi riselezionare il file di destinazione.",
         "Please reselect destination file."},
    Pair{Text::DestinationInvalid, "Il file di destinazione non e' valido",
         "Destination file is invalid"},
    Pair{Text::SourceInvalid, "Il file sorgente non e' valido", "Source file is invalid"},
    Pair{Text::SpecifyDestination, "Devi specificare un file di destinazione.",
         "You must specify a destination file."},
    Pair{Text::SpecifySource, "Devi specificare un file sorgente.",
         "You must specify a source file."},
    Pair{Text::SameSourceAndDestination,
         "Attenzione: il pacchetto sorgente e di destinazione coincidono.",
         "Warning: you have to specify two different files"},
    Pair{Text::PacketOrdinalBefore, "Pacchetto ", "Packet "},
    Pair{Text::PacketOrdinalMiddle, " di ", " of "},
    Pair{Text::PacketOrdinalAfter, ".", "."},
    Pair{Text::UnpackingAndChecking, "Scompattamento e controllo dei files in corso",
         "Unpacking and checking files in progress"},
    Pair{Text::Merging, "Unione in corso, attendere prego...",
         "Merging in progress, please wait..."},
    Pair{Text::WritingDestination, "Scrittura del file destinazione in corso",
         "Writing destination file"},
    Pair{Text::MergeDoneBefore,
         "L'unione ha avuto buon esito. Sono ora presenti nel pacchetto di destinazione ",
         "Merge successfully. Now you have "},
    Pair{Text::MergeDoneAfter, " messaggi. Vuoi cancellare il/i vecchio/i file origine?",
         " messages in the destination packet. Do you wont delete old source(s) packet?"},
    Pair{Text::KeepDaysPrompt,
         "Tenere i messaggi degli ultimi giorni: ", "Keep messages of last days:"},
    Pair{Text::PurgeQuestionBefore, "Cancellare i messaggi precedenti ai ",
         "Do you wont delete messages written more than "},
    Pair{Text::PurgeQuestionAfter, " giorni dalla data attuale?", " days ago?"},
    Pair{Text::Purging, "Pulizia del pacchetto in corso. Attendere prego...",
         "Purging in progress, please wait..."},
    Pair{Text::PurgeDoneBefore,
         "La cancellazione ha avuto buon esito. Ora il pacchetto di destinazione contiene ",
         "Purge sucessfully. Now destination packet contains "},
    Pair{Text::PurgeDoneMiddle, " messaggi. Sono stati eliminati ", " messages . "},
    Pair{Text::PurgeDoneAfter, " messaggi.", " were deleted"},
    Pair{Text::SourceTooLarge,
         "Il pacchetto sorgente e' troppo grande per essere unito: il pacchetto di "
         "destinazione non e' stato modificato.",
         "The source packet is too large to be merged: the destination packet was left "
         "unchanged."},
    Pair{Text::PackFailed,
         "Impossibile scrivere il file di destinazione: il pacchetto precedente non e' stato "
         "modificato.",
         "Could not write the destination file: the previous packet was left unchanged."},
    Pair{Text::WriteFailed,
         "Errore di lettura o scrittura nella cartella di lavoro: il pacchetto di destinazione "
         "non e' stato modificato.",
         "Read or write error in the work area: the destination packet was left unchanged."},
    Pair{Text::HelpMissing, "Impossibile trovare il file della guida.",
         "The help file could not be found."},
    Pair{Text::NoSpace,
         "Spazio insufficiente nella cartella di lavoro: nessun pacchetto e' stato modificato.",
         "Not enough free space in the work folder: no packet was changed."},
    Pair{Text::MemberNotWritten,
         "Impossibile scrivere un file del pacchetto nella cartella di lavoro: nessun "
         "pacchetto e' stato modificato.",
         "A file of the packet could not be written in the work folder: no packet was "
         "changed."},
    Pair{Text::UnpackTooLarge,
         "L'archivio si espanderebbe ben oltre quanto serve a un pacchetto: e' stato "
         "rifiutato.",
         "The archive would unpack to far more than any packet needs: it was refused."},
    Pair{Text::SourceGivenTwice,
         "Il pacchetto sorgente e' indicato piu' di una volta: viene unito una volta sola.",
         "This source packet is given more than once: it is merged only once."},
    Pair{Text::PacketBusy,
         "Il pacchetto di destinazione e' in uso da parte di un'altra esecuzione di Velmora: "
         "riprova quando avra' finito. Il pacchetto non e' stato modificato.",
         "The destination packet is in use by another run of Velmora: try again when it has "
         "finished. The packet was left unchanged."},
    Pair{Text::WaitingForPacket,
         "Attendo che un'altra esecuzione di Velmora finisca di usare il pacchetto di "
         "destinazione...",
         "Waiting for another run of Velmora to finish with the destination packet..."},
    Pair{Text::PacketOpenElsewhere,
         "Il pacchetto di destinazione e' aperto in un altro programma, che potrebbe rimetterlo "
         "com'era: riprova quando lo avra' chiuso. Il pacchetto non e' stato modificato.",
         "The destination packet is open in another program, which may put it back as it "
         "was: try again once that program has closed it. The packet was left unchanged."},
    Pair{Text::WaitingForOtherProgram,
         "Il pacchetto di destinazione e' aperto in un altro programma: attendo che lo "
         "chiuda...",
         "The destination packet is open in another program: waiting for it to close it..."},
    Pair{Text::PacketReplacedAfterWrite,
         "Il pacchetto di destinazione e' stato sostituito da un altro programma subito dopo "
         "che Velmora l'aveva scritto: i pacchetti sorgente non sono stati cancellati, cosi' "
         "che nulla vada perso. Riprova l'operazione.",
         "The destination packet was replaced by another program right after Velmora wrote "
         "it: the source packets were not deleted, so that nothing is lost. Try the operation "
         "again."},
    Pair{Text::HeldSourceMergedAgainBefore, "Il pacchetto sorgente ", "The source packet "},
    Pair{Text::HeldSourceMergedAgainAfter,
         " era stato unito a questo pacchetto, ma i suoi messaggi non ci sono piu' (un "
         "lettore ha rimesso il pacchetto com'era, o ne e' stata ripristinata una copia): e' "
         "stato unito di nuovo.",
         " had been merged into this packet, but its mail is no longer there (a reader put the "
         "packet back as it was, or a backup of it was restored): it was merged again."},
    Pair{Text::PacketLockFailed,
         "Impossibile riservare il pacchetto di destinazione per questa operazione (la sua "
         "cartella e' scrivibile?): il pacchetto non e' stato modificato.",
         "Could not reserve the destination packet for this operation (can its folder be "
         "written?): the packet was left unchanged."},
    Pair{Text::SourceBusy,
         "Il pacchetto sorgente e' in uso da parte di un'altra esecuzione di Velmora: non e' "
         "stato unito.",
         "The source packet is in use by another run of Velmora: it was not merged."},
    Pair{Text::SourceLockFailed,
         "Impossibile bloccare il pacchetto sorgente (la sua cartella e' di sola lettura, o il "
         "file di blocco non si puo' creare): non e' stato unito.",
         "The source packet cannot be locked (its folder is read-only, or the lock file cannot "
         "be created): it was not merged."},
    Pair{Text::ProgramFolderBusy,
         "Velmora e' gia' aperto su questa cartella del programma: usa la finestra gia' "
         "aperta.",
         "Velmora is already open on this program folder: use the window that is already "
         "open."},
    Pair{Text::DestinationNotWhole,
         "Il pacchetto di destinazione non puo' essere estratto per intero (un file e' "
         "danneggiato, cifrato o compresso in un modo sconosciuto): il pacchetto non e' stato "
         "modificato.",
         "The destination packet cannot be unpacked whole (a file in it is damaged, encrypted "
         "or stored in an unknown way): the packet was left unchanged."},
    Pair{Text::NoTerminalToAnswer,
         "nessun terminale su cui rispondere: non confermato (--yes risponde si')",
         "no terminal to answer on: not confirmed (--yes answers yes)"},
    Pair{Text::AnswerYesNo, "[s/N] ", "[y/N] "},
    Pair{Text::PathNotFollowed,
         "Impossibile seguire il percorso indicato: nessun pacchetto e' stato modificato.",
         "The path given could not be followed: no packet was changed."},
    Pair{Text::DryRunBefore, "Prova, nulla viene modificato: una pulizia a ",
         "Dry run, nothing is changed: a purge of "},
    Pair{Text::DryRunCountedTo, " giorni, contati fino al ", " days, counted to "},
    Pair{Text::DryRunWouldDrop, ", eliminerebbe ", ", would drop "},
    Pair{Text::DryRunOf, " messaggi su ", " of "},
    Pair{Text::DryRunAfter, ".", " messages."},
    Pair{Text::DryRunKeptUnreadDates,
         "Tenuti qualunque sia l'eta', perche' la loro data non si legge (eta' ?):",
         "Kept whatever their age, as their date cannot be read (age ?):"},
    Pair{Text::PurgeKeepsMarked, " Verranno tenuti i messaggi marcati nel lettore.",
         " Messages marked in the reader will be kept."},
    Pair{Text::PurgeKeepsUnread, " Verranno tenuti i messaggi non letti.",
         " Unread messages will be kept."},
    Pair{Text::PurgeSavesInBefore, " I messaggi eliminati verranno salvati in ",
         " The purged messages will be saved in "},
    Pair{Text::PurgeSavesInAfter, ".", "."},
    Pair{Text::PurgeSavedBefore, " Salvati: ", ". Saved: "},
    Pair{Text::PurgeSavedMiddle, " messaggi in ", " messages in "},
    Pair{Text::PurgeSavedAlready, " Di questi, gia' presenti nell'archivio e non salvati di nuovo: ",
         " Of those, already in the archive and not saved again: "},
    Pair{Text::ArchiveMisnamed,
         "Il pacchetto per i messaggi eliminati deve avere il nome del pacchetto di "
         "destinazione (prima del punto) ed essere un altro file: nessun pacchetto e' stato "
         "modificato.",
         "The packet for the purged messages must bear the destination packet's name (before "
         "the dot) and be another file: no packet was changed."},
    Pair{Text::ArchiveInvalid,
         "Il pacchetto per i messaggi eliminati non e' valido: nessun pacchetto e' stato "
         "modificato.",
         "The packet for the purged messages is invalid: no packet was changed."},
    Pair{Text::ArchiveBusy,
         "Il pacchetto per i messaggi eliminati e' in uso da parte di un'altra esecuzione di "
         "Velmora: nessun pacchetto e' stato modificato.",
         "The packet for the purged messages is in use by another run of Velmora: no packet "
         "was changed."},
    Pair{Text::ArchiveNotSaved,
         "Impossibile salvare i messaggi eliminati: nessun pacchetto e' stato modificato.",
         "Could not save the purged messages: no packet was changed."},
    Pair{Text::NoSpaceBesideArchive,
         "Spazio insufficiente nella cartella del pacchetto per i messaggi eliminati: nessun "
         "pacchetto e' stato modificato.",
         "Not enough free space in the folder of the packet for the purged messages: no packet "
         "was changed."},
    Pair{Text::ArchiveChangedAfterStop,
         "Il pacchetto per i messaggi eliminati e' stato modificato da altri dopo una pulizia "
         "interrotta: Velmora lo lascia com'e', con la copia di prima accanto. Nessun pacchetto "
         "e' stato modificato.",
         "The packet for the purged messages was changed by someone else after a purge that "
         "was stopped: Velmora leaves it as it is, with the copy from before beside it. No "
         "packet was changed."},
    Pair{Text::WaitingForArchive,
         "Attendo che un'altra esecuzione di Velmora finisca di usare il pacchetto per i "
         "messaggi eliminati...",
         "Waiting for another run of Velmora to finish with the packet for the purged "
         "messages..."},
    Pair{Text::PurgeDaysLabel,
         "Tenere i messaggi degli ultimi giorni:", "Keep messages of last days:"},
    Pair{Text::KeepMarkedOption, "Tenere i messaggi marcati nel lettore",
         "Keep messages marked in the reader"},
    Pair{Text::KeepUnreadOption, "Tenere i messaggi non letti", "Keep unread messages"},
    Pair{Text::SaveDroppedOption, "Salva i messaggi eliminati in", "Save purged messages in"},
    Pair{Text::BrowseButton, "Sfoglia...", "Browse..."},
    Pair{Text::ChooseArchive, "Scegli il pacchetto per i messaggi eliminati:",
         "Choose the packet for the purged messages:"},
    Pair{Text::SelectSources, "Seleziona nella lista i pacchetti da unire.",
         "Select the packets to merge in the list."},
    Pair{Text::PickAPacket,
         "Scegli un pacchetto Blue Wave: l'archivio che il BBS ha preparato per te, chiamato "
         "come il pacchetto (per esempio kestrove.999 o kestrove.mo1).",
         "Choose a Blue Wave packet: the archive your BBS prepared for you, named after the "
         "packet (such as kestrove.999 or kestrove.mo1)."},
    Pair{Text::PacketFileMissing, "Il file non si trova piu' nella directory di lavoro.",
         "The file is no longer in the work directory."},
    Pair{Text::NotAZipArchive,
         "Il file non e' un archivio ZIP, mentre un pacchetto Blue Wave lo e' sempre.",
         "The file is not a ZIP archive, which a Blue Wave packet always is."},
    Pair{Text::NoPacketFiles,
         "L'archivio non contiene i quattro file di un pacchetto (.inf, .mix, .fti e .dat).",
         "The archive does not hold the four files of a packet (.inf, .mix, .fti and .dat)."},
    Pair{Text::HelpLookedFor, "Ho cercato il file ", "Looked for the file "},
    Pair{Text::HelpLookedIn, " in:", " in:"},
    Pair{Text::HelpTitle, "Velmora \u2013 Guida", "Velmora \u2013 Help"},
    Pair{Text::StillRunning,
         "Un'operazione e' ancora in corso: Velmora si potra' chiudere quando sara' finita.",
         "An operation is still running: Velmora can be closed once it has finished."},
    Pair{Text::PacketChanged,
         "Il pacchetto di destinazione e' stato modificato da un altro programma durante "
         "questa operazione: Velmora non ha scritto nulla e nulla e' andato perso. Riprova "
         "l'operazione.",
         "The destination packet was changed by another program during this operation: "
         "Velmora wrote nothing and nothing was lost. Try the operation again."},
    Pair{Text::SourceNotDeletedBefore, "Impossibile cancellare il pacchetto sorgente ",
         "Could not delete the source packet "},
    Pair{Text::SourceNotDeletedAfter,
         ". Il file resta dov'e'; i messaggi uniti sono nel pacchetto di destinazione.",
         ". The file stays where it is; the messages merged are in the destination packet."},
    Pair{Text::SourceChangedSinceMerged, "e' stato modificato dopo essere stato unito",
         "it was changed after it was merged"},
    Pair{Text::SourceOtherNamesBefore, "Il pacchetto sorgente ", "The source packet "},
    Pair{Text::SourceOtherNamesAfter,
         " e' stato cancellato, ma lo stesso file esiste ancora con altri nomi: ",
         " was deleted, but the same file is still there under other names: "},
    Pair{Text::SourceAlreadyMergedBefore, "Tutti i messaggi del pacchetto sorgente ",
         "Every message of the source packet "},
    Pair{Text::SourceAlreadyMergedAfter,
         " sono gia' nel pacchetto di destinazione: non viene unito di nuovo.",
         " is already in the destination packet: it is not merged again."},
    Pair{Text::MessagesLeftOut,
         "Messaggi gia' presenti nel pacchetto di destinazione e lasciati fuori: ",
         "Messages already in the destination packet and left out: "},
    Pair{Text::MergeTableSource, "Sorgente", "Source"},
    Pair{Text::MergeTableOutcome, "Esito", "Outcome"},
    Pair{Text::MergeTableAdded, "Aggiunti", "Added"},
    Pair{Text::MergeTableLeftOut, "Gia' c'erano", "Left out"},
    Pair{Text::MergeTableArea, "area ", "area "},
    Pair{Text::MergeTableTotal, "Messaggi nel pacchetto di destinazione: ",
         "Messages in the destination packet: "},
    Pair{Text::SourceChangedWhileRead,
         "Il pacchetto sorgente e' stato modificato da un altro programma mentre veniva letto: "
         "non e' stato unito nulla di esso.",
         "The source packet was changed by another program while it was read: nothing of it "
         "was merged."},
    Pair{Text::SourceMemberUnreadableBefore, "Il file ", "The file "},
    Pair{Text::SourceMemberUnreadableAfter,
         " del pacchetto sorgente non puo' essere estratto (e' danneggiato, cifrato o compresso "
         "in un modo sconosciuto): il pacchetto sorgente non e' stato unito, ne' cancellato.",
         " of the source packet cannot be unpacked (it is damaged, encrypted or stored in an "
         "unknown way): the source packet was not merged, nor deleted."},
    Pair{Text::SourceHoldsUncarried,
         "contiene file che un'unione non porta nel pacchetto di destinazione (risposte, o i "
         "segni del lettore sui suoi messaggi): ",
         "it holds files a merge does not carry into the destination packet (replies, or the "
         "reader's marks on its own messages): "},
    Pair{Text::CarriedUnderNewNamesBefore,
         "Il pacchetto di destinazione aveva gia' file con gli stessi nomi di quelli di ",
         "The destination packet already held files named as those of "},
    Pair{Text::CarriedUnderNewNamesAfter,
         ", con un altro contenuto: i suoi restano com'erano, e quelli del pacchetto sorgente "
         "sono stati aggiunti con un nome nuovo: ",
         ", with other contents: its own stay as they were, and the source packet's were added "
         "under new names: "},
    Pair{Text::CarriedAs, " come ", " as "},
    Pair{Text::ReaderMarksMended,
         "Un lettore ha scritto nel pacchetto i segni dei messaggi com'erano prima dell'ultima "
         "operazione di Velmora: sono stati rimessi sui messaggi su cui erano stati messi.",
         "A reader wrote into the packet its marks of the messages as they were before "
         "Velmora's last run: they were put back on the messages they were set on."},
    Pair{Text::StoppedBySignal,
         "Operazione interrotta su richiesta (segnale di arresto): nessun pacchetto e' stato "
         "modificato.",
         "The operation was stopped on request (a stop signal): no packet was changed."},
    Pair{Text::NoSpaceBesidePacket,
         "Spazio insufficiente nella cartella del pacchetto di destinazione: nessun pacchetto "
         "e' stato modificato.",
         "Not enough free space in the destination packet's folder: no packet was changed."},
    Pair{Text::HoldsBefore, " contiene ", " holds "},
    Pair{Text::HoldsMessages, " messaggi", " messages"},
    Pair{Text::HoldsNewest, ", il piu' recente del ", ", the newest dated "},
    Pair{Text::HoldsUnreadable, " non si puo' leggere come pacchetto.",
         " cannot be read as a packet."},
    Pair{Text::ReplaceToTrash,
         " andra' nel Cestino del desktop, da cui un file manager puo' ripristinarlo.",
         " goes to the desktop's Trash, where a file manager can restore it."},
    Pair{Text::TrashFailedBefore, "Impossibile spostare nel Cestino ",
         "Could not move to the Trash "},
    Pair{Text::TrashFailedAfter,
         ". Non e' stato sostituito nulla: il file scelto resta la destinazione con il suo "
         "nome.",
         ". Nothing was replaced: the chosen file is the destination under its own name."},
    Pair{Text::RenameFailedBefore, "Impossibile rinominare ", "Could not rename "},
    Pair{Text::RenameFailedMiddle, " in ", " into "},
    Pair{Text::RenameFailedAfter, ". Il file scelto resta la destinazione con il suo nome.",
         ". The chosen file is the destination under its own name."},
    Pair{Text::FolderReadOnly, "la directory di lavoro non si puo' modificare (sola lettura)",
         "the work directory cannot be changed (it is read-only)"},
    Pair{Text::PurgeGoingBefore, " ", " "},
    Pair{Text::PurgeGoingOf, " dei ", " of the "},
    Pair{Text::PurgeGoingDays, " messaggi vanno eliminati, quelli di ",
         " messages go, those "},
    Pair{Text::PurgeGoingOlder, " giorni o piu'", " days old or older"},
    Pair{Text::PurgeGoingArea, " da ", " from "},
    Pair{Text::PurgeGoingMoreBefore, " e altri ", " and "},
    Pair{Text::PurgeGoingMoreAfter, " da altre aree", " from other areas"},
    Pair{Text::FolderHoldsNoFiles,
         "La directory di lavoro non contiene file: scegli la cartella dei tuoi pacchetti con il "
         "pulsante accanto a Directory di Lavoro.",
         "The work directory holds no files: choose the folder of your packets with the button "
         "beside Work Directory."},
    Pair{Text::CancelButton, "Annulla", "Cancel"},
    Pair{Text::HelpCopyHint,
         "Copia helpeng.html e helpita.html accanto al programma (o in una di queste cartelle) "
         "perche' la guida si apra.",
         "Copy helpeng.html and helpita.html beside the program (or into one of these folders) "
         "for the help to open."},
    Pair{Text::AddSourceButton, "Aggiungi...", "Add..."},
    Pair{Text::ChooseSourcesToAdd, "Scegli i pacchetti da unire:", "Choose the packets to merge:"},
    Pair{Text::PurgedMailMark, "(posta tolta)", "(purged mail)"},
    Pair{Text::PurgedMailTip,
         "I messaggi salvati dalla pulizia: unirli li riporta nel pacchetto. ",
         "The messages the purge saved: merging them brings them back into the packet. "},
};

constexpr bool catalogueInOrder() {
    for (std::size_t i = 0; i < kCatalogue.size(); ++i) {
        if (static_cast<std::size_t>(kCatalogue[i].id) != i) return false;
    }
    return true;
}
static_assert(catalogueInOrder(), "every text has its pair, in enumeration order");
static_assert(kCatalogue.size() == static_cast<std::size_t>(Text::PurgedMailTip) + 1);

}  // namespace

std::string_view TrItalian(Text id) { return kCatalogue[static_cast<std::size_t>(id)].italian; }
std::string_view TrEnglish(Text id) { return kCatalogue[static_cast<std::size_t>(id)].english; }

std::string_view Tr(Text id, std::string_view language) {
    return IsItalian(language) ? TrItalian(id) : TrEnglish(id);
}

}  // namespace velmora
