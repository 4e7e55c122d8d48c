// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/Velmora.h"

#include <sys/resource.h>
#include <unistd.h>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStandardPaths>
#include <QTextEdit>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <utility>

#include "app/AddedSource.h"
#include "app/FirstWorkDirectory.h"
#include "app/Language.h"
#include "app/MergeRun.h"
#include "app/PacketsInOrder.h"
#include "app/ProgramFolder.h"
#include "app/PurgeRun.h"
#include "app/SourceList.h"
#include "gui/DPacket.h"
#include "gui/FileListBox.h"
#include "gui/Gauge.h"
#include "gui/HelpWindow.h"
#include "gui/Pictures.h"
#include "gui/PurgeDialog.h"
#include "gui/QtTexts.h"
#include "gui/ScreenFit.h"
#include "gui/TextFit.h"
#include "gui/ThreadedFrontEnd.h"
#include "gui/ThreedCommand.h"
#include "gui/ThreedFrame.h"
#include "gui/ThreedRibbon.h"
#include "gui/Twips.h"
#include "gui/WDirectory.h"
#include "gui/WindowButtons.h"
#include "gui/WindowTexts.h"

namespace velmora {
namespace {

// Client area and place on the screen, in twips. The controls reach 5772 twips; the window is
// as wide again as their left margin, so that they do not touch its right border.
constexpr int kControlsRight = 5772;
constexpr int kLeftMargin = 120;
// 5772 + 120 = 5892 twips, which is 393 pixels at 96 dpi (392.8 rounded).
constexpr int kClientWidth = kControlsRight + kLeftMargin;
constexpr int kClientHeight = 5052;
constexpr int kWindowLeft = 4368;
constexpr int kWindowTop = 2640;

// How much the operation's threads yield the CPU to the window's (a nice value).
constexpr int kWorkerNice = 5;
// The highest nice value Linux takes, and so the lowest priority.
constexpr int kLowestNice = 19;

constexpr double kBaseFontPoints = 8.0;
constexpr double kBoldFontPoints = 7.8;
constexpr double kTitleFontPoints = 24.0;

QFont boldFont(const QFont& base, double points) {
    QFont font(base);
    font.setPointSizeF(points);
    font.setBold(true);
    return font;
}

}  // namespace

// Pairs the object name of a control with the text it shows. sceglilingua finds the controls by
// these names, so they must match those given in the build methods. A name that finds no control
// is passed over without a sign.
const std::array<Velmora::Caption, 9>& Velmora::CaptionOrder() {
    static const std::array<Caption, 9> order{{
        {"Linguaggio(0)", Text::LanguageHeading},
        {"Label3(0)", Text::WorkDirectoryHeading},
        {"Label3(1)", Text::DestinationHeading},
        {"SSCommand6", Text::MergeButton},
        {"Linguaggio(2)", Text::SourceListHeading},
        {"SSFrame1", Text::StatusFrame},
        {"SSCommand5", Text::ExitButton},
        {"Label1(0)", Text::Ready},
        {"Purge", Text::PurgeButton},
    }};
    return order;
}

Velmora::Velmora(const ProgramPlaces& places, const Clock& clock, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      settingsFolder_(ProgramFolder::Tidy(places.settings)),
      programFolder_(ProgramFolder::Tidy(places.state)),
      languages_(Languages::Folders(ProgramFolder::ExecutableFolder())),
      clock_(clock),
      dpi_(logicalDpiY()) {
    setObjectName(QStringLiteral("Velmora"));
    QFont base = font();
    base.setPointSizeF(kBaseFontPoints);
    setFont(base);
    setWindowIcon(Pictures::icon(Picture::Window));
    setFixedSize(place(0, 0, kClientWidth, kClientHeight).size());
    move(place(kWindowLeft, kWindowTop, 0, 0).topLeft());
    KeepOnScreen(*this);
    OfferOnlyTitleAndBorder(*this);
    buildControls();
    startUp();
}

// The help window exists only once showHelp has made it; deleting a null pointer does nothing.
Velmora::~Velmora() {
    delete help_;
}

// Turns twips into pixels at the screen's resolution, rounding each of the four values by itself:
// (120, 1200, 1692, 252) becomes (8, 80, 113, 17) at 96 dpi.
QRect Velmora::place(int left, int top, int width, int height) const {
    return TwipsRect(left, top, width, height, dpi_);
}

QLabel* Velmora::addLabel(const QString& name, QWidget* parent, QRect where, bool bold) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setGeometry(where);
    if (bold) label->setFont(boldFont(font(), kBoldFontPoints));
    return label;
}

// The controls are made first and connected last, because connectControls uses pointers set by
// every build method before it.
void Velmora::buildControls() {
    buildTitle();
    buildLanguageChoice();
    buildSourceList();
    buildFolderChoices();
    buildStatusFrame();
    buildOperationButtons();
    connectControls();
}

// Scales a square given for 96 dpi to the screen: 28 becomes 42 at 144 dpi.
QSize Velmora::pictureSize(int points96) const {
    const int dpi = static_cast<int>(dpi_);
    return QSize(points96, points96) * dpi / 96;
}

void Velmora::buildTitle() {
    label2_ = addLabel(QStringLiteral("Label2"), this, place(0, 120, 5772, 612), false);
    label2_->setFont(boldFont(font(), kTitleFontPoints));
    label2_->setAlignment(Qt::AlignCenter);
    label2_->setText(QString::fromLatin1(kTitleLabel));

    helpButton_ =
        new ThreedCommand(QStringLiteral("SSCommand4"), ThreedCommand::Look::PictureOnly, this);
    helpButton_->setGeometry(place(5160, 120, 612, 612));
    helpButton_->setPicture(Pictures::icon(Picture::Help));
    helpButton_->setIconSize(pictureSize(28));
}

void Velmora::buildLanguageChoice() {
    languageHeading_ =
        addLabel(QStringLiteral("Linguaggio(0)"), this, place(120, 1200, 1692, 252), true);
    languageHeading_->setText(QStringLiteral("Language:"));

    // The flags are drawn at the screen's own resolution.
    const int dpi = static_cast<int>(dpi_);
    const qreal ratio = devicePixelRatioF();
    // In device pixels: 28 x 17 at 96 dpi and ratio 2 is drawn as 56 x 34. sharp then marks the
    // pixmap with the ratio, and setPicture divides by it, so the flag still takes 28 x 17 on the
    // button.
    const QSize flagSize = QSize(28, 17) * dpi / 96 * ratio;
    const auto sharp = [ratio](QPixmap flag) {
        flag.setDevicePixelRatio(ratio);
        return flag;
    };
    italian_ = new ThreedRibbon(QStringLiteral("SSRibbon2"), this);
    italian_->setGeometry(place(1920, 1080, 612, 372));
    italian_->setPicture(sharp(Pictures::italianFlag(flagSize)));
    english_ = new ThreedRibbon(QStringLiteral("SSRibbon1"), this);
    english_->setGeometry(place(2520, 1080, 612, 372));
    english_->setPicture(sharp(Pictures::englishFlag(flagSize)));
}

void Velmora::buildSourceList() {
    sourceHeading_ =
        addLabel(QStringLiteral("Linguaggio(2)"), this, place(3360, 1080, 1932, 192), true);
    sourceHeading_->setText(QStringLiteral("Avaible Packets:"));
    sourceHeading_->adjustSize();

    label4_ = addLabel(QStringLiteral("Label4"), this, place(4800, 1080, 972, 252), false);
    label4_->setAlignment(Qt::AlignRight | Qt::AlignTop);
    label4_->setText(QString::fromLatin1(kInitialCount));

    files_ = new FileListBox(QStringLiteral("Files"), QAbstractItemView::ExtendedSelection, this);
    files_->setGeometry(place(3360, 1320, 2412, 1560));
    // The destination's packets in the order they were made, dated and counted (hosts name
    // them by weekday); the rest by name.
    files_->setLister([this](const std::string& folder, const std::string& pattern) {
        const std::string destination =
            settings_.destinationPacket == kNoDestination ? "" : settings_.destinationPacket;
        return SourceListInOrderMade(folder, pattern, destination, {settings_.purgeArchive()},
                                     clock_.today());
    });
    // Under the folder's packets, those from elsewhere and the purged mail.
    files_->setOutsideLister([this] {
        const std::filesystem::path archive =
            settings_.destinationPacket == kNoDestination ? std::filesystem::path()
                                                          : settings_.purgeArchive();
        return outside_.entries(settings_.workDirectory, archive, language());
    });
    // Packets from any folder: Add... under the list, or dropped on it.
    addButton_ =
        new ThreedCommand(QStringLiteral("AddSource"), ThreedCommand::Look::TextOnly, this);
    addButton_->setGeometry(place(3360, 2940, 1212, 372));
}

// The work directory and the destination packet: a heading, a button and what was chosen.
void Velmora::buildFolderChoices() {
    workHeading_ = addLabel(QStringLiteral("Label3(0)"), this, place(120, 1560, 1932, 252), true);
    workHeading_->setText(QStringLiteral("Work Directory:"));

    workButton_ =
        new ThreedCommand(QStringLiteral("SSCommand1"), ThreedCommand::Look::PictureOnly, this);
    workButton_->setGeometry(place(2520, 1440, 612, 372));
    workButton_->setPicture(Pictures::icon(Picture::WorkDirectory));
    workButton_->setIconSize(pictureSize(18));

    workDirectory_ =
        addLabel(QStringLiteral("WorkDirectory"), this, place(120, 1800, 3012, 492), false);
    workDirectory_->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    destinationHeading_ =
        addLabel(QStringLiteral("Label3(1)"), this, place(120, 2280, 2052, 252), true);
    destinationHeading_->setText(QStringLiteral("Destination Packet:"));

    destinationButton_ =
        new ThreedCommand(QStringLiteral("SSCommand2"), ThreedCommand::Look::PictureOnly, this);
    destinationButton_->setGeometry(place(2520, 2160, 612, 372));
    destinationButton_->setPicture(Pictures::icon(Picture::Destination));
    destinationButton_->setIconSize(pictureSize(18));

    destPacket_ = addLabel(QStringLiteral("DestPacket"), this, place(120, 2520, 3132, 252), false);
    // The whole text is kept apart from the label, which may show it cut. setDestPacketText
    // compares with it to see whether anything has changed.
    destPacketText_ = QString::fromLatin1(kInitialDestination);
    destPacket_->setText(destPacketText_);
}

void Velmora::buildStatusFrame() {
    frame_ = new ThreedFrame(QStringLiteral("SSFrame1"), this);
    frame_->setGeometry(place(2040, 3360, 3012, 972));
    frame_->setFont(boldFont(font(), kBoldFontPoints));
    frame_->setCaption(QStringLiteral("Status:"));
    status_ = addLabel(QStringLiteral("Label1(0)"), frame_, place(120, 240, 2772, 372), false);
    // A child label takes over the frame's bold font, so the window's plain one is set again.
    status_->setFont(font());
    status_->setText(QStringLiteral("Processing Area:"));
    label5_ = addLabel(QStringLiteral("Label5"), frame_, place(120, 600, 2772, 252), false);
    label5_->setFont(font());
}

// Merge, Purge and Exit, and the gauge under them.
void Velmora::buildOperationButtons() {
    const QFont captionFont = boldFont(font(), kBoldFontPoints);
    // The captions given here last only until startUp calls sceglilingua, which replaces them with
    // those of the chosen language.
    const auto bigButton = [&](const char* name, Picture picture, QRect where, const char* text) {
        auto* button =
            new ThreedCommand(QString::fromLatin1(name), ThreedCommand::Look::PictureAndText, this);
        button->setGeometry(where);
        button->setFont(captionFont);
        button->setPicture(Pictures::icon(picture));
        button->setIconSize(pictureSize(24));
        button->setCaption(QString::fromLatin1(text));
        return button;
    };
    mergeButton_ = bigButton("SSCommand6", Picture::Merge, place(120, 3480, 972, 852), "Merge");
    purgeButton_ = bigButton("Purge", Picture::Purge, place(1200, 3480, 732, 852), "Pulisci");
    exitButton_ = bigButton("SSCommand5", Picture::Exit, place(5160, 3480, 612, 852), "Exit");

    gauge_ = new Gauge(QStringLiteral("Gauge1"), this);
    gauge_->setGeometry(place(120, 4440, 5652, 492));
}

void Velmora::connectControls() {
    // Access keys of the headings lead to what they head.
    sourceHeading_->setBuddy(files_);
    workHeading_->setBuddy(workButton_);
    destinationHeading_->setBuddy(destinationButton_);

    connect(helpButton_, &QAbstractButton::clicked, this, &Velmora::showHelp);
    connect(workButton_, &QAbstractButton::clicked, this, &Velmora::chooseWorkDirectory);
    connect(destinationButton_, &QAbstractButton::clicked, this, &Velmora::chooseDestination);
    connect(exitButton_, &QAbstractButton::clicked, this, &Velmora::exitProgram);
    connect(mergeButton_, &QAbstractButton::clicked, this, &Velmora::merge);
    connect(addButton_, &QAbstractButton::clicked, this, &Velmora::addSources);
    connect(files_, &FileListBox::filesDropped, this, &Velmora::takeSources);
    connect(purgeButton_, &QAbstractButton::clicked, this, &Velmora::purge);
    connect(english_, &QAbstractButton::clicked, this, &Velmora::chooseEnglish);
    connect(italian_, &QAbstractButton::clicked, this, &Velmora::chooseItalian);
    connect(files_, &FileListBox::userClicked, this, &Velmora::recountSelection);
    connect(files_, &FileListBox::folderChanged, this, &Velmora::sourceFolderChanged);
    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(help, &QShortcut::activated, this, &Velmora::showHelp);
    // Enter in the source list merges what it selects, as Merge! would.
    for (const auto key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto* enter =
            new QShortcut(QKeySequence(key), files_, nullptr, nullptr, Qt::WidgetShortcut);
        connect(enter, &QShortcut::activated, this, [this] {
            if (files_->isEnabled()) merge();
        });
    }

    // Tab follows the work: where the packets are, which one is the destination, which to
    // merge, then the operations, and last help and the language.
    const std::array<QWidget*, 10> chain{workButton_,  destinationButton_, files_,
                                         addButton_,   mergeButton_,       purgeButton_,
                                         exitButton_,  helpButton_,        italian_,
                                         english_};
    for (std::size_t i = 1; i < chain.size(); ++i) setTabOrder(chain[i - 1], chain[i]);
    workButton_->setFocus();
}

void Velmora::startUp() {
    setWindowTitle(QString::fromLatin1(kTitle));
    settings_.load(settingsFolder_, programFolder_);
    // Installed, the program folder is a hidden state folder no packet lives in: the first
    // start looks where the packets are. A portable copy keeps its own folder.
    const char* home = std::getenv("HOME");
    if (!settings_.workDirectoryStored && settingsFolder_ != programFolder_ && home && *home) {
        settings_.setWorkDirectory(FirstWorkDirectory(home).string());
    }
    sceglilingua();
    setWorkDirectoryText(QString::fromStdString(settings_.workDirectory));
    files_->setFolder(programFolder_.string());
    // From here on a step that fails is passed over: a missing work directory leaves the list
    // on the program folder.
    files_->setFolder(settings_.workDirectory);
    setDestPacketText(settings_.destinationPacket);
    files_->setPattern(SourcePattern(settings_.destinationPacket, true));
}

// The search goes through all levels, so it also finds the status label inside the frame. It gives
// null when no widget has the name.
QWidget* Velmora::control(const char* name) const {
    return findChild<QWidget*>(QString::fromLatin1(name));
}

// Each kind of control keeps its caption under another property, so the type is found at run time.
// A null control, or one of another type, is left as it is.
void Velmora::setCaptionOf(QWidget* control, const QString& text) {
    if (auto* button = qobject_cast<ThreedCommand*>(control)) {
        button->setCaption(text);
    } else if (auto* frame = qobject_cast<ThreedFrame*>(control)) {
        frame->setCaption(text);
    } else if (auto* label = qobject_cast<QLabel*>(control)) {
        label->setText(text);
    }
}

Language Velmora::language() const { return languages_.named(settings_.language); }

QString Velmora::say(Text id) const {
    const std::string_view text = Tr(id, language());
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

void Velmora::sceglilingua() {
    const Language language = this->language();
    const bool italian = language.isItalian();
    (italian ? italian_ : english_)->setPressed(true);
    UseQtTexts(language.code());
    for (const auto& caption : CaptionOrder()) {
        setCaptionOf(control(caption.control), WithAccessKey(caption.text, language));
    }
    sourceHeading_->adjustSize();  // the source list's heading sizes itself to its text
    addButton_->setCaption(WithAccessKey(Text::AddSourceButton, language));
    files_->refreshKeepingSelection();  // the purged mail's mark in the language
    helpButton_->setToolTip(TipText(Tip::Help, language));
    workButton_->setToolTip(TipText(Tip::WorkDirectory, language));
    destinationButton_->setToolTip(TipText(Tip::Destination, language));
    italian_->setToolTip(TipText(Tip::Italian, language));
    english_->setToolTip(TipText(Tip::English, language));
    SetFittedText(*status_, font(), status_->text());
}

QString Velmora::workDirectoryText() const {
    return workDirectoryText_;
}

// Keeps the whole path for workDirectoryText, because the label may hold only a shortened form of
// it.
void Velmora::setWorkDirectoryText(const QString& text) {
    workDirectoryText_ = text;
    SetElidedText(*workDirectory_, text);
}

// Clicking the language already in use releases its button, since the buttons are two-state.
// sceglilingua presses it again, so one of the two ends up pressed in either case.
void Velmora::chooseEnglish() {
    if (refuseWhileRunning()) return;
    settings_.setLanguage(std::string(kEnglishName));
    italian_->setPressed(false);
    // Lets the released button be drawn before the texts change.
    yield();
    sceglilingua();
}

void Velmora::chooseItalian() {
    if (refuseWhileRunning()) return;
    settings_.setLanguage(std::string(kItalianName));
    english_->setPressed(false);
    yield();
    sceglilingua();
}

// Returns true when the choice must be dropped. The click has already flipped its button by then,
// so both are set from the settings rather than flipped back.
bool Velmora::refuseWhileRunning() {
    if (!running_) return false;
    // A click that reached a language button before the operation disabled it: the buttons
    // show the language in use again, which the operation reads as it goes.
    const bool italian = IsItalian(settings_.language);
    italian_->setPressed(italian);
    english_->setPressed(!italian);
    return true;
}

void Velmora::chooseWorkDirectory() {
    if (running_) return;
    WDirectory chooser(*this);
    // Runs its own event loop and returns when the dialog has closed; only then can the focus go
    // back to the button.
    chooser.exec();
    workButton_->setFocus();
}

void Velmora::chooseDestination() {
    if (running_) return;
    DPacket chooser(*this);
    chooser.exec();
    destinationButton_->setFocus();
}

void Velmora::showHelpAt(HelpSection section, QWidget& over) {
    const bool italian = IsItalian(settings_.language);
    const auto file = HelpWindow::Find(
        ProgramFolder::HelpFolders(programFolder_, ProgramFolder::ExecutableFolder(),
                                   VELMORA_INSTALLED_HELP),
        italian);
    if (file.empty()) {
        showHelp();  // says where it looked
        return;
    }
    // The sections' anchors in each language's file.
    const char* anchor = "";
    switch (section) {
        case HelpSection::WorkDirectory:
            anchor = italian ? "directory" : "workdir";
            break;
        case HelpSection::Destination:
            anchor = italian ? "destinazione" : "destination";
            break;
        case HelpSection::Purge:
            anchor = italian ? "pulizia" : "purge";
            break;
    }
    // Owned by the dialog, so that its modality lets the help be read and scrolled.
    auto* help = over.findChild<HelpWindow*>(QString(), Qt::FindDirectChildrenOnly);
    if (!help) {
        help = new HelpWindow(&over);
        help->setAttribute(Qt::WA_DeleteOnClose);
    }
    help->showFile(file, say(Text::HelpTitle));
    help->browser().scrollToAnchor(QString::fromLatin1(anchor));
}

void Velmora::showHelp() {
    const bool italian = IsItalian(settings_.language);
    const auto folders = ProgramFolder::HelpFolders(
        programFolder_, ProgramFolder::ExecutableFolder(), VELMORA_INSTALLED_HELP);
    const auto file = HelpWindow::Find(folders, italian);
    if (file.empty()) {
        // Which file, and where: what a packager or a user moving the program must know.
        QString where = say(Text::HelpLookedFor) +
                        QString::fromLatin1(HelpWindow::FileName(italian)) +
                        say(Text::HelpLookedIn);
        for (const auto& folder : folders)
            where += QLatin1Char('\n') + QString::fromStdString(folder.string());
        where += QStringLiteral("\n\n") + say(Text::HelpCopyHint);
        showMessageBox(say(Text::HelpMissing).toStdString(), {}, QMessageBox::Warning, where);
        return;
    }
    if (!help_) help_ = new HelpWindow(this);
    help_->showFile(file, say(Text::HelpTitle));
}

// The common end of the Exit button and the title bar's close. exiting_ is set first, so that a
// close event arriving from here on is accepted at once and the settings are not saved a second
// time.
void Velmora::finishRun() {
    exiting_ = true;
    // As at every Exit, a failed write does not stop the end.
    static_cast<void>(settings_.save(settingsFolder_));
    if (help_) help_->close();
    emit exitRequested();
}

void Velmora::exitProgram() {
    if (exiting_ || running_) return;
    finishRun();
    // Leads to closeEvent, which finds exiting_ set and just accepts.
    close();
}

// There are three cases. An end already begun is accepted, a close during an operation is refused
// with a message, and any other close does the same work as the Exit button before it is accepted.
void Velmora::closeEvent(QCloseEvent* event) {
    if (exiting_) {
        event->accept();
        return;
    }
    if (busy_ || running_) {
        event->ignore();
        // Said once, however often the close button is pressed meanwhile.
        if (!refusingClose_) {
            // The message box runs its own event loop, so another close event can arrive while it
            // is open. The flag keeps that one from opening a second box.
            refusingClose_ = true;
            showMessageBox(say(Text::StillRunning).toStdString(), {}, QMessageBox::Information);
            refusingClose_ = false;
        }
        return;
    }
    finishRun();
    event->accept();
}

void Velmora::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    showFocus();
    KeepOnScreen(*this);
    OfferOnlyTitleAndBorder(*this);
}

void Velmora::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The event comes both when the window gains and when it loses activation; only the gain
    // matters here.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) showFocus();
}

void Velmora::showFocus() {
    // The focus is drawn from the start, not only once Tab has been pressed.
    setAttribute(Qt::WA_KeyboardFocusChange);
}

// An empty path stands for no destination. Otherwise the name is taken relative to the work
// directory, though joining paths this way lets an absolute name replace the directory.
std::filesystem::path Velmora::destinationArchive() const {
    if (settings_.destinationPacket == kNoDestination) return {};
    return std::filesystem::path(settings_.workDirectory) / settings_.destinationPacket;
}

void Velmora::merge() {
    if (running_) return;
    // The selected entries, in the list's order.
    MergeRequest request{programFolder_, language(), destinationArchive(), {}};
    request.heldFolder = ProgramFolder::HeldFolder(programFolder_);
    request.heldDays = settings_.heldDays;
    std::vector<int> rows;
    for (int i = 0; i < files_->count(); ++i) {
        if (!files_->isEntrySelected(i)) continue;
        rows.push_back(i);
        request.sources.push_back(files_->entry(i));
    }
    progress_.begin(static_cast<int>(rows.size()));
    MergeReport report;
    runOperation([&report, request](FrontEnd& ui) { report = RunMerge(request, ui); });
    // The list keeps selected what is still to be merged or deleted.
    if (report.sourcesDeleted) {
        files_->refresh();
    } else {
        const auto left = SourcesLeftSelected(report);
        for (std::size_t i = 0; i < report.sources.size() && i < rows.size(); ++i) {
            if (std::find(left.begin(), left.end(), i) == left.end()) files_->deselect(rows[i]);
        }
    }
    recountSelection();
    setPacketText("");
    mergeButton_->setFocus();
}

void Velmora::addSources() {
    if (running_) return;
    if (destinationArchive().empty()) {
        notice({Text::SpecifyDestination});
        addButton_->setFocus();
        return;
    }
    const auto chooser = sourceChooser();
    if (chooser->exec() == QDialog::Accepted) takeSources(chooser->selectedFiles());
    addButton_->setFocus();
}

std::unique_ptr<QFileDialog> Velmora::sourceChooser() {
    auto chooser = std::make_unique<QFileDialog>(
        this, say(Text::ChooseSourcesToAdd), QString::fromStdString(settings_.workDirectory));
    chooser->setFileMode(QFileDialog::ExistingFiles);
    // Qt's own size for it runs off a small or scaled screen: it fits, over the window.
    chooser->setMinimumSize(0, 0);
    FitOnScreen(*chooser, chooser->sizeHint());
    CentreOn(*chooser, *this);
    HoldOnScreen(*chooser);
    return chooser;
}

void Velmora::takeSources(const QStringList& paths) {
    if (running_) return;
    const std::filesystem::path destination = destinationArchive();
    const std::filesystem::path archive = settings_.purgeArchive();
    QStringList chosen;
    for (const QString& path : paths) {
        std::error_code ec;
        std::filesystem::path file = std::filesystem::absolute(path.toStdString(), ec);
        if (ec) file = path.toStdString();
        file = file.lexically_normal();
        if (const auto refusal = RefusalOfAddedSource(destination, file)) {
            notice(*refusal);
            if (destination.empty()) break;  // said once: the same for every file
            continue;
        }
        chosen << QString::fromStdString(outside_.add(file, settings_.workDirectory, archive));
    }
    if (chosen.isEmpty()) return;
    files_->refreshKeepingSelection();
    for (int i = 0; i < files_->count(); ++i) {
        auto* it = files_->item(i);
        if (chosen.contains(it->data(Qt::UserRole).toString())) it->setSelected(true);
    }
    recountSelection();
}

void Velmora::purge() {
    if (running_) return;
    // Nothing to purge: said before any question.
    if (destinationArchive().empty()) {
        notice({Text::SpecifyDestination});
        purgeButton_->setFocus();
        return;
    }
    // The dialog is the operation's first step: nothing else starts while it is open.
    running_ = true;
    const auto answer = PurgeDialog::Ask(
        this, settings_, language(), std::string(Tr(Text::KeepDaysPrompt, language())), "30");
    running_ = false;
    PurgeRequest request{programFolder_,
                         language(),
                         destinationArchive(),
                         KeepDaysFromAnswer(answer),
                         clock_.today(),
                         settings_.purge.keepMarked,
                         settings_.purge.keepUnread,
                         std::nullopt};
    if (settings_.purge.saveDropped) request.saveDroppedIn = settings_.purgeArchive();
    request.heldFolder = ProgramFolder::HeldFolder(programFolder_);
    request.heldDays = settings_.heldDays;
    progress_.begin(1);
    PurgeReport report;
    runOperation([&report, request](FrontEnd& ui) { report = RunPurge(request, ui); },
                 [this, &report] {
                     if (report.outcome != PurgeRunOutcome::Rebuilt) return;
                     // Full while the report is read.
                     progress_.finish(true);
                     showProgress();
                     showResult(PurgeReportText(report, language()));
                 });
    // The archive may have been made: offered for merging back from now on.
    files_->refreshKeepingSelection();
    recountSelection();
    purgeButton_->setFocus();
}

void Velmora::runOperation(const std::function<void(FrontEnd&)>& operation,
                           const std::function<void()>& afterwards) {
    if (running_) return;
    // The busy state begins with the operation's first step (see progress): a question or a
    // refusal that comes before any work shows over a window that is not yet busy.
    running_ = true;
    holdDone_ = static_cast<bool>(afterwards);
    doneHeld_ = false;
    ThreadedFrontEnd relay(*this, *this, [this] { operationYielded(); });
    relay.setPackProgress([this](std::uint64_t done, std::uint64_t total) {
        reportWriting(static_cast<std::int64_t>(done), static_cast<std::int64_t>(total));
    });
    relay.setUnpackProgress([this](std::uint64_t done, std::uint64_t total) {
        if (validating_ && total > 0) {
            gauge_->setMaximum(OperationProgress::kScale);
            gauge_->setValue(
                static_cast<int>(static_cast<double>(done) / static_cast<double>(total) *
                                 OperationProgress::kScale));
            return;
        }
        if (!progress_.active()) return;
        progress_.unpacked(static_cast<std::int64_t>(done), static_cast<std::int64_t>(total));
        showProgress();
    });
    QEventLoop loop;
    std::optional<std::string> thrown;  // what the operation threw, if it did
    QThread* thread = QThread::create([&operation, &relay, &thrown] {
        // On a loaded machine the window's thread must not wait for the CPU behind the
        // operation's: this thread, and the unpacking's and packing's threads it starts,
        // yield to it.
        // Relative to the window's own: under `nice` the worker must not get ahead of it.
        errno = 0;
        const int windowNice = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
        if (errno == 0) {
            static_cast<void>(setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()),
                                          std::min(windowNice + kWorkerNice, kLowestNice)));
        }
        try {
            operation(relay);
        } catch (const std::exception& e) {
            thrown = e.what();
        } catch (...) {
            thrown = "unknown exception";
        }
    });
    connect(thread, &QThread::finished, &loop, &QEventLoop::quit);
    thread->start();
    loop.exec();
    thread->wait();
    delete thread;
    running_ = false;
    setHourglass(false);
    if (thrown) {
        setPacketText("");
        setBusy(false);
        showMessageBox(say(Text::WriteFailed).toStdString(), *thrown);
    } else {
        if (afterwards) afterwards();
        // "Ready" once the report has been told.
        if (doneHeld_) progress({Step::Done});
        setBusy(false);
    }
    holdDone_ = doneHeld_ = false;
    settleIdle();
    if (sourceFolderChangedMeanwhile_) sourceFolderChanged();
}

void Velmora::settleIdle() {
    // A completed run has shown its full bar while its report was read; a refusal's step
    // and gauge are no state of the idle window.
    validating_ = false;
    progress_ = OperationProgress();
    gauge_->setMaximum(OperationProgress::kScale);
    gauge_->setValue(0);
    setStatus(say(Text::Ready).toStdString());
}

void Velmora::sourceFolderChanged() {
    // An operation reads the list by position: it changes only once the operation is over.
    sourceFolderChangedMeanwhile_ = running_ || busy_;
    if (sourceFolderChangedMeanwhile_) return;
    files_->refreshKeepingSelection();
    recountSelection();
}

// Called through the relay on the window's thread at each sign of life, so the gauge can move even
// when no count arrives.
void Velmora::operationYielded() {
    if (!progress_.active()) return;
    progress_.tick();
    showProgress();
}

void Velmora::reportWriting(std::int64_t done, std::int64_t total) {
    // Called on the window's own thread the function runs at once; from another thread it is
    // queued. The test for activity stands inside because progress may have ended by the time it
    // runs, and the counts are captured by value for the same reason.
    QMetaObject::invokeMethod(this, [this, done, total] {
        if (!progress_.active()) return;
        progress_.written(done, total);
        showProgress();
    });
}

void Velmora::showProgress() {
    // Set each time, because the counting steps give the gauge another maximum when no overall
    // progress is kept.
    gauge_->setMaximum(OperationProgress::kScale);
    gauge_->setValue(progress_.value());
}

void Velmora::setStatus(const std::string& text) {
    // Fitted from the window's font each time, so a short text after a long one gets its full size
    // back.
    SetFittedText(*status_, font(), QString::fromStdString(text));
}

void Velmora::setPacketText(const std::string& text) {
    label5_->setText(QString::fromStdString(text));
}

// FrontEnd.

namespace {

// The gauge of a counting step as the window has always drawn it: a fifth of the messages
// counted, 3 more at every fifteenth, full once all are done.
constexpr std::int64_t kMessagesPerStep = 15;
constexpr std::int64_t kGaugeStep = 3;
constexpr std::int64_t kMessagesPerUnit = 5;
static_assert(kMessagesPerStep / kGaugeStep == kMessagesPerUnit);

// Whole division: 100 messages give a maximum of 20, and fewer than 5 give 0.
int CountGaugeMaximum(const Progress& p) {
    return static_cast<int>(p.total / kMessagesPerUnit);
}

// Moves in jumps: with 100 messages, 44 done give 2 * 3 = 6 and 45 give 9. The last step needs its
// own case, since 100 done would otherwise give 18 and not the full 20.
int CountGaugeValue(const Progress& p) {
    if (p.done == p.total) return CountGaugeMaximum(p);
    return static_cast<int>(p.done / kMessagesPerStep * kGaugeStep);
}

// Within a purge's share of the bar: the count most of it, the work after it the rest.
constexpr int kPurgeGaugeMaximum = 1000;
constexpr double kPurgeCountPart = 0.8;

int PurgeGaugeValue(const Progress& p) {
    const int maximum = CountGaugeMaximum(p);
    const double counted = p.done >= p.total ? 1.0
                           : maximum > 0     ? static_cast<double>(CountGaugeValue(p)) / maximum
                                             : 0.0;
    const double after =
        p.finishing < 0 ? 0.0 : static_cast<double>(p.finishing) / Progress::kFinishingScale;
    return static_cast<int>(kPurgeGaugeMaximum *
                            (kPurgeCountPart * counted + (1.0 - kPurgeCountPart) * after));
}

}  // namespace

void Velmora::progress(const Progress& p) {
    if (p.step == Step::Validating) {
        // The check has a gauge of its own, not the last run's.
        validating_ = true;
        gauge_->setMaximum(OperationProgress::kScale);
        gauge_->setValue(0);
    }
    if (running_) {
        if (!busy_ && p.step != Step::Done) setBusy(true);
        setHourglass(p.step != Step::Done);
        if (p.step == Step::Done && holdDone_) {
            doneHeld_ = true;
            return;
        }
    }
    setStatus(say(StepText(p.step)).toStdString());
    if (p.step == Step::Unpacking && p.packets > 0) {
        setPacketText(PacketOrdinalText(p.packet, p.packets, language()));
    } else if (p.step == Step::Writing) {
        setPacketText("");
    }
    const bool counting = p.step == Step::Merging || p.step == Step::Purging;
    if (!progress_.active()) {
        if (counting) {
            gauge_->setMaximum(CountGaugeMaximum(p));
            gauge_->setValue(CountGaugeValue(p));
        }
        return;
    }
    if (p.step == Step::Unpacking) {
        progress_.packetStarted();
    } else if (p.step == Step::Writing) {
        progress_.writingStarted();
    } else if (p.step == Step::Purging) {
        progress_.counted(PurgeGaugeValue(p), kPurgeGaugeMaximum);
    } else if (counting) {
        progress_.counted(CountGaugeValue(p), CountGaugeMaximum(p));
    } else {
        return;
    }
    showProgress();
}

void Velmora::setBusy(bool busy) {
    busy_ = busy;
    if (!busy && !running_ && sourceFolderChangedMeanwhile_) sourceFolderChanged();
    if (!busy) unsetCursor();
    for (QWidget* w : {static_cast<QWidget*>(mergeButton_), static_cast<QWidget*>(italian_),
                       static_cast<QWidget*>(english_), static_cast<QWidget*>(workButton_),
                       static_cast<QWidget*>(destinationButton_),
                       static_cast<QWidget*>(exitButton_), static_cast<QWidget*>(files_),
                       static_cast<QWidget*>(addButton_)}) {
        w->setEnabled(!busy);
    }
    gauge_->setBusy(busy);
    purgeButton_->setEnabled(!busy);
}

void Velmora::setHourglass(bool on) {
    if (on) {
        setCursor(Qt::WaitCursor);
    } else {
        unsetCursor();
    }
}

void Velmora::showMessage(const std::string& text) {
    showMessageBox(text, {});
}

void Velmora::notice(const Notice& notice) {
    setHourglass(false);
    showMessageBox(NoticeText(notice, language()), NoticeDetail(notice, language()),
                   QMessageBox::Warning, noticeNote(notice));
}

// A report is news; every other message tells of something that went wrong.
void Velmora::showResult(const std::string& text) {
    showMessageBox(text, {}, QMessageBox::Information);
}

Status Velmora::moveToTrash(const std::filesystem::path& file) {
    const QString path = QString::fromStdString(file.string());
    // Qt's Trash needs the data folder it lives in; without it, Qt 6.4 files the packet under
    // the current folder instead. That folder is made first, and a Trash found anywhere but
    // at an absolute place is undone.
    QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
    QString inTrash;
    if (!QFile::moveToTrash(path, &inTrash)) {
        return Status::IoFail("cannot move " + file.string() + " to the Trash");
    }
    if (QFileInfo(inTrash).isAbsolute()) return Status::Ok();
    const QFileInfo stray(inTrash);
    const bool back = QFile::rename(stray.absoluteFilePath(), path);
    QFile::remove(stray.absoluteDir().absoluteFilePath(
        QStringLiteral("../info/") + stray.fileName() + QStringLiteral(".trashinfo")));
    return Status::IoFail(
        "no Trash found for " + file.string() +
        (back ? std::string() : "; it was left at " + stray.absoluteFilePath().toStdString()));
}

bool Velmora::ask(const Question& question) {
    setHourglass(false);

    return askYesNo(QuestionText(question, language()));
}

void Velmora::showMessageBox(const std::string& text, const std::string& detail,
                             QMessageBox::Icon icon, const QString& note) {
    // A long path wraps between its folders; the details keep it as it is, to be copied.
    QMessageBox box(icon, QString::fromLatin1(kDialogTitle),
                    BreakablePaths(QString::fromStdString(text)), QMessageBox::Ok, this);
    box.setInformativeText(BreakablePaths(note));
    if (!detail.empty()) {
        box.setDetailedText(QString::fromStdString(detail));
        // Opened, the details must not take the box past the screen's bottom.
        if (auto* details = box.findChild<QTextEdit*>(); details && screen()) {
            details->setMaximumHeight(screen()->availableGeometry().height() / 4);
        }
    }
    // Enter closes the box even once its details button has the focus.
    box.setDefaultButton(QMessageBox::Ok);
    for (QAbstractButton* button : box.buttons()) {
        auto* push = qobject_cast<QPushButton*>(button);
        if (push && box.buttonRole(button) != QMessageBox::AcceptRole) push->setAutoDefault(false);
        // The details make the box grow downwards: it is brought back onto the screen.
        if (box.buttonRole(button) == QMessageBox::ActionRole) {
            connect(button, &QAbstractButton::clicked, &box,
                    [&box] { QTimer::singleShot(0, &box, [&box] { KeepOnScreen(box); }); });
        }
    }
    box.exec();
}

QString Velmora::noticeNote(const Notice& notice) const {
    // The messages about a packet do not say which file they mean: a line under them does.
    switch (notice.text) {
        case Text::SourceInvalid:
        case Text::SourceTooLarge:
        case Text::DestinationInvalid:
        case Text::ReselectDestination:
        case Text::FolderHoldsNoFiles:
            return QString::fromStdString(notice.file);
        case Text::NotAPacket: {
            // ... and this one what to choose instead.
            const QString pick = say(Text::PickAPacket);
            if (notice.file.empty()) return pick;
            return QString::fromStdString(notice.file) + QStringLiteral("\n\n") + pick;
        }
        default:
            return {};
    }
}

bool Velmora::askYesNo(const std::string& text) {
    QMessageBox box(QMessageBox::Question, QString::fromLatin1(kDialogTitle),
                    BreakablePaths(QString::fromStdString(text)),
                    QMessageBox::Yes | QMessageBox::No, this);
    // Every question of the program either deletes or replaces mail on Yes or offers a change
    // that can be made later: Enter pressed by reflex must keep what is there.
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

std::optional<std::string> Velmora::askText(const std::string& prompt,
                                            const std::string& defaultAnswer) {
    QInputDialog box(this);
    box.setWindowTitle(QString::fromLatin1(kDialogTitle));
    box.setInputMode(QInputDialog::TextInput);
    box.setLabelText(QString::fromStdString(prompt));
    box.setTextValue(QString::fromStdString(defaultAnswer));
    // A cancelled box gives nullopt, which differs from an empty text confirmed with OK.
    if (box.exec() != QDialog::Accepted) return std::nullopt;
    return box.textValue().toStdString();
}

int Velmora::sourceCount() const {
    return files_->count();
}

std::string Velmora::sourceEntry(int index) const {
    return files_->entry(index);
}

bool Velmora::isSourceSelected(int index) const {
    return files_->isEntrySelected(index);
}

void Velmora::deselectSource(int index) {
    files_->deselect(index);
}

int Velmora::currentSourceIndex() const {
    return files_->currentRow();
}

void Velmora::setSourceFolder(const std::string& folder) {
    files_->setFolder(folder);
}

void Velmora::setSourcePattern(const std::string& pattern) {
    files_->setPattern(pattern);
}

void Velmora::refreshSources() {
    files_->refresh();
}

void Velmora::recountSelection() {
    label4_->setText(QString::fromStdString(SelectionCountText(files_->selectedCount())));
    // Drawn at once rather than at the next turn of the event loop.
    label4_->repaint();
}

void Velmora::setDestPacketText(const std::string& text) {
    const QString newText = QString::fromStdString(text);
    if (destPacketText_ == newText) return;
    destPacketText_ = newText;
    SetElidedText(*destPacket_, newText);
    // The change handler: the list follows the destination held in the settings; packets
    // added for another destination are not its sources.
    outside_.clear();
    files_->setPattern(SourcePattern(settings_.destinationPacket, false));  // lists anew
}

// Handles all events waiting at this moment, clicks among them, so other handlers of the window
// may run before it returns.
void Velmora::yield() {
    QCoreApplication::processEvents();
}

}  // namespace velmora
