// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/DPacket.h"

#include <QShortcut>

#include "app/DestinationChooser.h"
#include "app/SourceList.h"
#include "gui/FileListBox.h"
#include "gui/ScreenFit.h"
#include "gui/TextFit.h"
#include "gui/ThreedCommand.h"
#include "gui/Twips.h"
#include "gui/Velmora.h"
#include "gui/WindowButtons.h"

namespace velmora {
namespace {

// Sizes and positions are in twips, 1440 to the inch: at 96 dpi the window is 280 by 300 pixels.
constexpr int kClientWidth = 4200;
constexpr int kClientHeight = 4500;
constexpr double kHeadingPoints = 7.8;
constexpr const char* kEveryFile = "*.*";

}  // namespace

// Builds the controls, connects them and then fills them, all before the window is first shown.
// The connections must stand before the list is filled, since highlighting the current destination
// relies on one of them.
DPacket::DPacket(Velmora& main)
    : QDialog(&main, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint),
      main_(main) {
    setObjectName(QStringLiteral("DPacket"));
    setWindowTitle(QString::fromLatin1(Velmora::kDialogTitle));
    setModal(true);
    const double dpi = logicalDpiY();
    setFixedSize(TwipsRect(0, 0, kClientWidth, kClientHeight, dpi).size());

    label1_ = new QLabel(QStringLiteral("Choose Destination Packet from:"), this);
    label1_->setObjectName(QStringLiteral("Label1"));
    label1_->setGeometry(TwipsRect(240, 120, 3720, 372, dpi));
    label1_->setAlignment(Qt::AlignCenter);
    QFont bold = font();
    bold.setPointSizeF(kHeadingPoints);
    bold.setBold(true);
    label1_->setFont(bold);

    // This text is only a placeholder; the work directory replaces it below.
    label2_ = new QLabel(QStringLiteral("Label2"), this);
    label2_->setObjectName(QStringLiteral("Label2"));
    label2_->setGeometry(TwipsRect(240, 540, 3720, 492, dpi));
    label2_->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    file1_ = new FileListBox(QStringLiteral("File1"), QAbstractItemView::SingleSelection, this);
    file1_->setGeometry(TwipsRect(240, 1080, 3720, 2640, dpi));

    ok_ = new ThreedCommand(QStringLiteral("SSCommand1"), ThreedCommand::Look::TextOnly, this);
    ok_->setGeometry(TwipsRect(240, 3840, 1212, 492, dpi));
    ok_->setCaption(QStringLiteral("&OK"));
    cancel_ = new ThreedCommand(QStringLiteral("SSCommand2"), ThreedCommand::Look::TextOnly, this);
    cancel_->setGeometry(TwipsRect(2748, 3840, 1212, 492, dpi));
    cancel_->setCaption(QStringLiteral("&Cancel"));

    connect(ok_, &QAbstractButton::clicked, this, &DPacket::accept);
    connect(cancel_, &QAbstractButton::clicked, this, &DPacket::reject);
    // The highlighted file is the chosen one, however it came to be highlighted; Enter or a
    // double click on a file takes it at once.
    connect(file1_, &QListWidget::currentItemChanged, this, [](QListWidgetItem* item) {
        // chosenEntry gives the current entry only while it is selected, so the two are kept
        // together. The item is null when the list loses its current entry.
        if (item) item->setSelected(true);
    });
    const auto take = [this](QListWidgetItem* item) {
        // One double click can raise both itemActivated and itemDoubleClicked, and both lead here.
        // accept hides the window first, so the second signal finds it hidden and the destination
        // is not checked twice.
        if (item && isVisible()) {
            item->setSelected(true);
            accept();
        }
    };
    connect(file1_, &QListWidget::itemActivated, this, take);
    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(help, &QShortcut::activated, this,
            [this] { main_.showHelpAt(Velmora::HelpSection::Destination, *this); });
    connect(file1_, &QListWidget::itemDoubleClicked, this, take);

    // Load.
    PrepareDestinationChooser(main_.programFolder());
    const std::string_view heading = Tr(Text::ChooseDestination, main_.language());
    label1_->setText(QString::fromUtf8(heading.data(), static_cast<qsizetype>(heading.size())));
    SetElidedText(*label2_, main_.workDirectoryText());
    // The pattern is set while the list has no folder yet, so that reads nothing; setFolder then
    // reads the folder once. If the path is not a folder, the list stays empty.
    file1_->setPattern(kEveryFile);
    file1_->setFolder(main_.settings().workDirectory);
    // The current destination highlighted, so that OK by reflex keeps it.
    const auto current = file1_->findItems(
        QString::fromStdString(main_.settings().destinationPacket), Qt::MatchExactly);
    // Only after the folder is read, as each reading leaves no entry current. Becoming current
    // also selects the entry through the connection above; a destination that is not in the list
    // leaves nothing highlighted.
    if (!current.isEmpty()) file1_->setCurrentItem(current.front());
    file1_->setFocus();
    CentreOn(*this, main_);
}

void DPacket::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    OfferOnlyTitleAndBorder(*this, WindowOffer::Close);
    // The entry was made current before the window was shown; in a long list it may lie below the
    // visible part.
    if (file1_->currentItem()) file1_->scrollToItem(file1_->currentItem());
}

// Runs the whole check before done() ends the dialog, so whoever waits for the dialog finds the
// settings and the main window up to date.
void DPacket::accept() {
    // Empty when no file is highlighted; it goes to the check like that, which decides what it
    // means.
    const std::string chosen = file1_->chosenEntry();
    hide();
    main_.yield();
    DestinationRequest request{main_.programFolder(), main_.language(),
                               main_.settings().workDirectory, chosen, true};
    request.today = main_.clock().today();
    DestinationReport report;
    // The work writes into the local report, which is read right after, so runOperation must not
    // return before the work has ended. The request is copied into it.
    main_.runOperation(
        [&report, request](FrontEnd& ui) { report = ConfirmDestination(request, ui); });
    // The closing steps: the destination shown, the list following it.
    Settings& settings = main_.settings();
    // A refusal leaves the former destination in the settings. The steps below read the settings,
    // not the report, so they are right in both cases.
    if (report.accepted) settings.setDestinationPacket(report.name);
    main_.setDestPacketText(settings.destinationPacket);
    main_.setSourcePattern(SourcePattern(settings.destinationPacket, true));
    main_.refreshSources();
    // Counted last, once the source list has been read again under its new pattern.
    main_.recountSelection();
    // Accepted says that OK was carried through, not that the destination was taken: a refusal
    // ends the same way.
    done(QDialog::Accepted);
}

}  // namespace velmora
