// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/PurgeDialog.h"

#include <QFileDialog>
#include <QKeyEvent>
#include <QMessageBox>
#include <QShortcut>

#include "app/PurgeArchive.h"
#include "app/Texts.h"
#include "gui/ScreenFit.h"
#include "gui/ThreedCommand.h"
#include "gui/Twips.h"
#include "gui/Velmora.h"
#include "gui/WindowButtons.h"
#include "gui/WindowTexts.h"

namespace velmora {
namespace {

// Lays out the purge's question by fixed positions in twips and carries the answers to the
// settings. Ask() runs the dialog and returns the days as text; the check boxes and the archive
// reach the caller's Settings only through accept(), so Cancel leaves them as they were. An
// archive text equal to defaultArchive_ stands for "none named", a rule that archivePath() and
// accept() must apply alike. refuseArchive() checks the archive both after browsing and on OK.
constexpr int kClientWidth = 5400;
constexpr int kClientHeight = 3300;
constexpr int kLeft = 240;
constexpr int kInnerWidth = kClientWidth - 2 * kLeft;
constexpr int kRowHeight = 312;
constexpr int kBrowseWidth = 1212;
constexpr int kButtonWidth = 1212;
constexpr int kButtonHeight = 492;
constexpr char kDialogTitle[] = "Velmora";

QString Say(Text id, const Language& language) {
    const std::string_view text = Tr(id, language);
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// With its access key, so that Alt and the letter reach every control.
QString Keyed(Text id, const Language& language) {
    return WithAccessKey(id, language);
}

}  // namespace

// The settings are held by reference and must outlive the dialog. The language is moved into
// language_, so the body has to read the member and not the parameter.
PurgeDialog::PurgeDialog(QWidget* parent, Settings& settings, Language language,
                         const std::string& daysPrompt,
                         const std::string& defaultDays)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      settings_(settings),
      language_(std::move(language)) {
    setObjectName(QStringLiteral("PurgeDialog"));
    setWindowTitle(QString::fromLatin1(kDialogTitle));
    setModal(true);
    const double dpi = logicalDpiY();
    // A twip is 1/1440 of an inch: at 96 dpi the 5400 by 3300 client area comes to 360 by 220
    // pixels.
    setFixedSize(TwipsRect(0, 0, kClientWidth, kClientHeight, dpi).size());

    static_cast<void>(daysPrompt);  // the label is the same text, with its access key
    label1_ = new QLabel(Keyed(Text::PurgeDaysLabel, language_), this);
    label1_->setObjectName(QStringLiteral("Label1"));
    label1_->setGeometry(TwipsRect(kLeft, 180, kInnerWidth - 1000, kRowHeight, dpi));
    days_ = new QLineEdit(QString::fromStdString(defaultDays), this);
    days_->setObjectName(QStringLiteral("Days"));
    days_->setGeometry(TwipsRect(kClientWidth - kLeft - 900, 160, 900, kRowHeight, dpi));
    // The label cannot take the focus itself; as its buddy, the days field gets it when the
    // label's access key is pressed.
    label1_->setBuddy(days_);

    const PurgeChoices& choices = settings.purge;
    const auto check = [&](const char* name, Text caption, bool on, int top) {
        auto* box = new QCheckBox(Keyed(caption, language_), this);
        box->setObjectName(QLatin1String(name));
        box->setGeometry(TwipsRect(kLeft, top, kInnerWidth, kRowHeight, dpi));
        box->setChecked(on);
        return box;
    };
    keepMarked_ = check("KeepMarked", Text::KeepMarkedOption, choices.keepMarked, 660);
    keepUnread_ = check("KeepUnread", Text::KeepUnreadOption, choices.keepUnread, 1020);
    saveDropped_ = check("SaveDropped", Text::SaveDroppedOption, choices.saveDropped, 1380);

    // A copy without a named archive yields the default path, while the caller's settings stay
    // untouched.
    Settings unnamed = settings;
    unnamed.purge.archive.clear();
    defaultArchive_ = QString::fromStdString(unnamed.purgeArchive().string());
    archive_ = new QLineEdit(QString::fromStdString(settings.purgeArchive().string()), this);
    archive_->setObjectName(QStringLiteral("Archive"));
    archive_->setGeometry(
        TwipsRect(kLeft, 1740, kInnerWidth - kBrowseWidth - 120, kRowHeight, dpi));
    browse_ = new ThreedCommand(QStringLiteral("Browse"), ThreedCommand::Look::TextOnly, this);
    browse_->setGeometry(
        TwipsRect(kClientWidth - kLeft - kBrowseWidth, 1710, kBrowseWidth, 372, dpi));
    browse_->setCaption(Keyed(Text::BrowseButton, language_));
    const auto follow = [this](bool on) {
        archive_->setEnabled(on);
        browse_->setEnabled(on);
    };
    // Called once by hand: the box was set before the connection below exists, and toggled reports
    // only later changes.
    follow(choices.saveDropped);
    connect(saveDropped_, &QCheckBox::toggled, this, follow);

    ok_ = new ThreedCommand(QStringLiteral("SSCommand1"), ThreedCommand::Look::TextOnly, this);
    ok_->setGeometry(
        TwipsRect(kClientWidth / 2 - kButtonWidth - 120, 2520, kButtonWidth, kButtonHeight, dpi));
    ok_->setCaption(QStringLiteral("&OK"));
    cancel_ = new ThreedCommand(QStringLiteral("SSCommand2"), ThreedCommand::Look::TextOnly, this);
    cancel_->setGeometry(TwipsRect(kClientWidth / 2 + 120, 2520, kButtonWidth, kButtonHeight, dpi));
    cancel_->setCaption(Keyed(Text::CancelButton, language_));

    connect(ok_, &QAbstractButton::clicked, this, &PurgeDialog::accept);
    connect(cancel_, &QAbstractButton::clicked, this, &PurgeDialog::reject);
    connect(browse_, &QAbstractButton::clicked, this, &PurgeDialog::browse);
    // The help is shown by the main window, so F1 is set up only when that is the parent.
    if (auto* main = qobject_cast<Velmora*>(parent)) {
        auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
        connect(help, &QShortcut::activated, this,
                [this, main] { main->showHelpAt(Velmora::HelpSection::Purge, *this); });
    }
    days_->selectAll();
    days_->setFocus();
}

void PurgeDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // QDialog places itself over its parent while handling the event, so the position can be
    // corrected only after that.
    KeepOnScreen(*this);
    OfferOnlyTitleAndBorder(*this);
}

void PurgeDialog::browse() {
    QFileDialog chooser(this, Say(Text::ChooseArchive, language_), archive_->text());
    chooser.setAcceptMode(QFileDialog::AcceptSave);
    chooser.setOption(QFileDialog::DontConfirmOverwrite);  // an archive there is merged into
    chooser.selectFile(archive_->text());
    // Qt's own size for it runs off a small or scaled screen: it fits, over this dialog.
    chooser.setMinimumSize(0, 0);
    // The order matters: centring works from the size just set, and the holder acts only once the
    // chooser is visible, correcting moves and resizes that come with or after the showing.
    FitOnScreen(chooser, chooser.sizeHint());
    CentreOn(chooser, *this);
    HoldOnScreen(chooser);
    if (chooser.exec() == QDialog::Accepted && !chooser.selectedFiles().isEmpty()) {
        archive_->setText(chooser.selectedFiles().front());
        refuseArchive();  // the destination itself, picked: said at once
    }
}

QString PurgeDialog::labelText() const {
    return WithoutAccessKey(label1_->text());
}

// Enter goes straight to accept() instead of through a default button. Other keys are left to
// QDialog, which closes on Escape as a cancel.
void PurgeDialog::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        event->modifiers() == Qt::NoModifier) {
        event->accept();
        accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

std::filesystem::path PurgeDialog::destinationPath() const {
    return std::filesystem::path(settings_.workDirectory) / settings_.destinationPacket;
}

std::filesystem::path PurgeDialog::archivePath() const {
    // Works out the path on a copy, so that the text in the field can be checked before anything
    // is written to the settings.
    Settings chosen = settings_;
    const QString archive = archive_->text().trimmed();
    // An emptied field also gives an empty path, and so means the default place just as the
    // unchanged default text does.
    chosen.purge.archive = archive == defaultArchive_ ? std::string() : archive.toStdString();
    return chosen.purgeArchive();
}

bool PurgeDialog::refuseArchive() {
    // With saving switched off the archive is not looked at, so an unsuitable name left in the
    // disabled field does not block OK.
    if (!saveDropped_->isChecked() || FitsAsPurgeArchive(archivePath(), destinationPath())) {
        return false;
    }
    QMessageBox box(QMessageBox::Warning, QString::fromLatin1(kDialogTitle),
                    Say(Text::ArchiveMisnamed, language_), QMessageBox::Ok, this);
    box.setInformativeText(QString::fromStdString(archivePath().string()));
    box.exec();
    // The dialog stays open with the path selected, ready to be typed over.
    archive_->setFocus();
    archive_->selectAll();
    return true;
}

void PurgeDialog::accept() {
    // What the purge would refuse only after its question is refused here.
    if (refuseArchive()) return;
    // Written only after the check above, so a refusal leaves every stored choice as it was.
    PurgeChoices& choices = settings_.purge;
    choices.keepMarked = keepMarked_->isChecked();
    choices.keepUnread = keepUnread_->isChecked();
    choices.saveDropped = saveDropped_->isChecked();
    // The default place follows the destination; a path typed or chosen is kept as it is.
    const QString archive = archive_->text().trimmed();
    // The same mapping as in archivePath(): what was checked must be what is stored.
    choices.archive = archive == defaultArchive_ ? std::string() : archive.toStdString();
    QDialog::accept();
}

// By the time this returns a value, accept() has already updated the settings. The text comes back
// as typed, even when empty; only nullopt means cancelled.
std::optional<std::string> PurgeDialog::Ask(QWidget* parent, Settings& settings,
                                            const Language& language,
                                            const std::string& daysPrompt,
                                            const std::string& defaultDays) {
    PurgeDialog dialog(parent, settings, language, daysPrompt, defaultDays);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.textValue().toStdString();
}

}  // namespace velmora
