// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/WDirectory.h"

#include <QShortcut>
#include <QSignalBlocker>

#include "app/Settings.h"
#include "gui/FolderList.h"
#include "gui/ScreenFit.h"
#include "gui/ThreedCommand.h"
#include "gui/Twips.h"
#include "gui/Velmora.h"
#include "gui/WindowButtons.h"

namespace velmora {
namespace {

// Lets the user pick the work directory from a list of volumes and a list of folders that follow
// each other. Picking a volume moves the folder list, and a folder that the list reports as opened
// is remembered for its volume and brings the volume box into step. Until OK these choices stay
// inside the dialog, so Cancel leaves the settings as they were. OK writes the chosen path to the
// main window's label and settings, clears the destination packet and points the source list at
// the folder.
constexpr int kClientWidth = 3588 - 120;
constexpr int kClientHeight = 4332;
constexpr double kPromptPoints = 7.8;

}  // namespace

WDirectory::WDirectory(Velmora& main, std::vector<std::string> volumes)
    : QDialog(&main, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      main_(main),
      volumes_(std::move(volumes)) {
    setObjectName(QStringLiteral("WDirectory"));
    setWindowTitle(QString::fromLatin1(Velmora::kDialogTitle));
    setModal(true);
    const double dpi = logicalDpiY();
    // Places and sizes are in twips, 1440 to the inch: the width of 3468 comes to about 231 pixels
    // at 96 dpi.
    setFixedSize(TwipsRect(0, 0, kClientWidth, kClientHeight, dpi).size());

    label1_ = new QLabel(QStringLiteral("Choose Work Directory"), this);
    label1_->setObjectName(QStringLiteral("Label1"));
    label1_->setGeometry(TwipsRect(480, 240, 2652, 372, dpi));
    label1_->setAlignment(Qt::AlignCenter);
    QFont bold = font();
    bold.setPointSizeF(kPromptPoints);
    bold.setBold(true);
    label1_->setFont(bold);

    drive1_ = new QComboBox(this);
    drive1_->setObjectName(QStringLiteral("Drive1"));
    drive1_->setGeometry(TwipsRect(480, 840, 2652, 288, dpi));
    // The entries keep the order of volumes_, because driveChosen uses the box's index to find the
    // volume.
    for (const auto& volume : volumes_) drive1_->addItem(QString::fromStdString(volume));

    dir1_ = new FolderList(QStringLiteral("Dir1"), this);
    dir1_->setGeometry(TwipsRect(480, 1200, 2652, 2400, dpi));

    ok_ = new ThreedCommand(QStringLiteral("SSCommand1"), ThreedCommand::Look::TextOnly, this);
    ok_->setGeometry(TwipsRect(480, 3720, 1212, 492, dpi));
    ok_->setCaption(QStringLiteral("&OK"));
    cancel_ = new ThreedCommand(QStringLiteral("SSCommand2"), ThreedCommand::Look::TextOnly, this);
    cancel_->setGeometry(TwipsRect(1920, 3720, 1212, 492, dpi));
    cancel_->setCaption(QStringLiteral("&Cancel"));

    connect(ok_, &QAbstractButton::clicked, this, &WDirectory::accept);
    connect(cancel_, &QAbstractButton::clicked, this, &WDirectory::reject);
    // activated comes from the user's pick only, not from the index that folderOpened sets in
    // code.
    connect(drive1_, &QComboBox::activated, this, &WDirectory::driveChosen);
    connect(dir1_, &FolderList::pathChanged, this, &WDirectory::folderOpened);
    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(help, &QShortcut::activated, this,
            [this] { main_.showHelpAt(Velmora::HelpSection::WorkDirectory, *this); });

    // Load: the prompt, then the folder list on the work directory, then its volume.
    const std::string_view prompt = Tr(Text::ChooseWorkDirectory, main_.language());
    label1_->setText(QString::fromUtf8(prompt.data(), static_cast<qsizetype>(prompt.size())));
    const std::string& work = main_.settings().workDirectory;
    // This follows the connection of pathChanged, so that folderOpened can select the volume and
    // remember the starting folder.
    dir1_->setPath(work.empty() ? main_.programFolder().string() : work);
    dir1_->setFocus();
    // Where the eye is: over the main window, as every other dialog.
    CentreOn(*this, main_);
}

void WDirectory::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    OfferOnlyTitleAndBorder(*this);
}

// A path of 30 characters stays on one line; one of 45 becomes lines of 30 and 15. The break is
// for display only: accept stores the path without it.
QString WDirectory::LabelText(const std::string& path) {
    const QString text = QString::fromStdString(path);
    if (text.size() <= kFirstLineLength) return text;
    return text.left(kFirstLineLength) + QLatin1Char('\n') + text.mid(kFirstLineLength);
}

void WDirectory::driveChosen(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= volumes_.size()) return;
    const std::string& volume = volumes_[static_cast<std::size_t>(index)];
    const auto remembered = currentFolder_.find(volume);
    // A volume with no remembered folder opens at its own path.
    dir1_->setPath(remembered != currentFolder_.end() ? remembered->second : volume);
}

void WDirectory::folderOpened(const QString& path) {
    const std::string folder = path.toStdString();
    const std::string volume = MountedVolumes::VolumeOf(folder, volumes_);
    currentFolder_[volume] = folder;
    const QSignalBlocker quiet(drive1_);
    // findText gives -1 for a volume that is not in the box, which leaves no entry selected.
    drive1_->setCurrentIndex(drive1_->findText(QString::fromStdString(volume)));
}

void WDirectory::accept() {
    // The highlighted folder, as the user sees it chosen; the open one when none is.
    std::string path = dir1_->pathOf(dir1_->currentRow());
    if (path.empty()) path = dir1_->path();
    main_.setWorkDirectoryText(LabelText(path));
    Settings& settings = main_.settings();
    settings.setWorkDirectory(path);
    settings.setDestinationPacket(kNoDestination);
    // The settings change before this label, since a new label text makes the list follow the
    // destination they hold.
    main_.setDestPacketText(kNoDestination);
    main_.setSourceFolder(settings.workDirectory);
    main_.recountSelection();
    QDialog::accept();
}

}  // namespace velmora
