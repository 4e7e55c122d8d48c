// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window. It owns the settings for the whole run, fills itself from the settings
// file when it is built, and is the front end through which the destination chooser, the
// Merge and the Purge speak to the user.

#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>

#include "app/Clock.h"
#include "app/FrontEnd.h"
#include "app/Languages.h"
#include "app/ProgramPlaces.h"
#include "app/Settings.h"
#include "app/Texts.h"
#include "gui/HelpWindow.h"
#include "gui/OperationProgress.h"
#include "gui/OutsideSources.h"

namespace velmora {

class FileListBox;
class Gauge;
class ThreedCommand;
class ThreedFrame;
class ThreedRibbon;

class Velmora : public QWidget, public FrontEnd {
    Q_OBJECT
public:
    static constexpr const char* kTitle = "Velmora - 32Bit";
    static constexpr const char* kTitleLabel = "Velmora 2.0";
    static constexpr const char* kDialogTitle = "Velmora";
    static constexpr const char* kInitialCount = "(0 Sel.)";
    static constexpr const char* kInitialDestination = "kestrove.999";

    // One caption that sceglilingua writes: the control's name and its text.
    struct Caption {
        const char* control;
        Text text;
    };
    // In the order sceglilingua writes them, after pressing the language's button.
    static const std::array<Caption, 9>& CaptionOrder();

    // Builds the window and runs the start-up: settings read from the settings folder, the
    // language applied, the source list pointed at the work directory. The work areas lie in
    // places.state, the program folder.
    Velmora(const ProgramPlaces& places, const Clock& clock, QWidget* parent = nullptr);
    // A portable copy: settings and work areas in one folder.
    Velmora(const std::filesystem::path& programFolder, const Clock& clock,
            QWidget* parent = nullptr)
        : Velmora(ProgramPlaces{programFolder, programFolder}, clock, parent) {}
    ~Velmora() override;

    const std::filesystem::path& programFolder() const { return programFolder_; }
    Settings& settings() { return settings_; }
    // The language of the settings, with its catalogue.
    Language language() const;
    const Clock& clock() const { return clock_; }
    bool isBusy() const { return busy_; }
    // An operation (destination check, Merge, Purge) is running on its worker thread.
    bool isRunning() const { return running_; }
    FileListBox& files() { return *files_; }
    HelpWindow* helpWindow() const { return help_; }

    // The text of WorkDirectory (the work directory chooser puts a line break into it).
    QString workDirectoryText() const;
    void setWorkDirectoryText(const QString& text);

    // Writes the captions of the language in use.
    void sceglilingua();

    // The handlers of the buttons.
    void chooseWorkDirectory();  // SSCommand1
    void chooseDestination();    // SSCommand2
    void showHelp();             // SSCommand4
    // The help at the section of a dialog, over it: a modal dialog does not block it.
    enum class HelpSection { WorkDirectory, Destination, Purge };
    void showHelpAt(HelpSection section, QWidget& over);
    void exitProgram();          // SSCommand5
    void merge();                // SSCommand6
    // Add...: packets from any folder into the source list, through a file dialog.
    void addSources();
    // Add...'s file dialog, sized to the screen and centred on the window, not yet open.
    std::unique_ptr<QFileDialog> sourceChooser();
    // Files brought to the source list (Add..., a drop): each packet the destination can
    // take is listed and selected, each other refused with its cause.
    void takeSources(const QStringList& paths);
    void purge();                // Purge
    void chooseEnglish();        // SSRibbon1
    void chooseItalian();        // SSRibbon2

    // FrontEnd.
    void progress(const Progress& progress) override;
    void notice(const Notice& notice) override;
    // The message box titled "Velmora", OK only.
    void showMessage(const std::string& text);
    bool ask(const Question& question) override;
    // The desktop's Trash, through Qt (the freedesktop.org Trash on Linux).
    bool hasTrash() const override { return true; }
    Status moveToTrash(const std::filesystem::path& file) override;
    // The Yes/No box; every question the program asks defaults to No.
    bool askYesNo(const std::string& text);

    // Busy state: every button but Help, both language buttons and the source list disabled,
    // gauge marked busy. Leaving it also restores the default pointer.
    void setBusy(bool busy);
    // The hourglass pointer over the main window.
    void setHourglass(bool on);
    // A report of what an operation did: a message box like the others, as news.
    void showResult(const std::string& text);
    // One pass through the event loop.
    void yield();

    // Status label Label1(0) and the Merge's progress label Label5.
    void setStatus(const std::string& text);
    void setPacketText(const std::string& text);

    // The input box; nullopt when cancelled.
    std::optional<std::string> askText(const std::string& prompt, const std::string& defaultAnswer);
    // The source list Files.
    int sourceCount() const;
    std::string sourceEntry(int index) const;
    bool isSourceSelected(int index) const;
    void deselectSource(int index);
    int currentSourceIndex() const;  // -1 when it has none
    void setSourceFolder(const std::string& folder);
    void setSourcePattern(const std::string& pattern);
    void refreshSources();    // reads the folder again; entries keep no selection
    void recountSelection();  // Label4, "( n Sel.)"
    // The DestPacket label. When its text changes the list follows the settings' destination.
    void setDestPacketText(const std::string& text);
    // The destination archive the settings name; empty when none is chosen.
    std::filesystem::path destinationArchive() const;

    // Runs the operation on a worker thread, with a front end that brings each of its calls
    // to this window's thread, and serves the window's event loop until it ends. A second
    // operation is refused while one runs. The operation's signs of life are signs of progress.
    // The operation must hold its own copy of what it needs (its request): the window's
    // settings may change under it. Whatever it throws is told as a failure; the packet is
    // only ever replaced whole, so it stays as it was.
    // The window is busy from before the operation starts until it has ended and told its
    // report (afterwards, run once it ended unless it threw); the status of its step Done
    // waits for that report. The hourglass follows the operation's steps and boxes.
    void runOperation(const std::function<void(FrontEnd&)>& operation,
                      const std::function<void()>& afterwards = {});

    // Bytes of the destination archive written of bytes to write, for the gauge; callable from
    // any thread while an operation runs.
    void reportWriting(std::int64_t done, std::int64_t total);

signals:
    // Exit has written the settings: the program ends.
    void exitRequested();

protected:
    // A close request from the window manager: refused while busy, with a word why; else the
    // same as Exit.
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void buildControls();
    void buildTitle();
    void buildLanguageChoice();
    void buildSourceList();
    void buildFolderChoices();
    void buildStatusFrame();
    void buildOperationButtons();
    void connectControls();
    // A picture's size on a button, given in pixels at 96 dots per inch.
    QSize pictureSize(int points96) const;
    void startUp();
    QLabel* addLabel(const QString& name, QWidget* parent, QRect place, bool bold);
    QRect place(int left, int top, int width, int height) const;
    QWidget* control(const char* name) const;
    static void setCaptionOf(QWidget* control, const QString& text);
    // The text in the language in use.
    QString say(Text id) const;
    void finishRun();
    void showFocus();
    void showProgress();
    // Once a run or a refusal has ended: "Ready" and an empty gauge, whatever it reached.
    void settleIdle();
    bool refuseWhileRunning();
    // The line under a notice's text: the packet it is about, or what to choose instead.
    QString noticeNote(const Notice& notice) const;
    // The message box; the failure's detail, when there is one, behind its details button.
    // Under the text, the note.
    void showMessageBox(const std::string& text, const std::string& detail,
                        QMessageBox::Icon icon = QMessageBox::Warning, const QString& note = {});
    void sourceFolderChanged();
    void operationYielded();

    std::filesystem::path settingsFolder_;
    std::filesystem::path programFolder_;
    Settings settings_;
    // The catalogues, each read once when its language is first chosen.
    mutable Languages languages_;
    const Clock& clock_;
    double dpi_;
    bool busy_ = false;
    bool exiting_ = false;
    bool running_ = false;
    bool holdDone_ = false;  // the running operation's report comes before its "Ready"
    bool doneHeld_ = false;  // and it reported its step Done
    bool refusingClose_ = false;
    bool validating_ = false;  // the destination chooser's check: the gauge follows its unpacking
    bool sourceFolderChangedMeanwhile_ = false;
    // While an operation runs the bar shows progress_.
    OperationProgress progress_;

    QLabel* label2_ = nullptr;
    ThreedCommand* helpButton_ = nullptr;
    QLabel* languageHeading_ = nullptr;  // Linguaggio(0)
    ThreedRibbon* italian_ = nullptr;    // SSRibbon2
    ThreedRibbon* english_ = nullptr;    // SSRibbon1
    QLabel* sourceHeading_ = nullptr;    // Linguaggio(2)
    QLabel* label4_ = nullptr;
    FileListBox* files_ = nullptr;
    ThreedCommand* addButton_ = nullptr;  // AddSource
    OutsideSources outside_;
    QLabel* workHeading_ = nullptr;        // Label3(0)
    ThreedCommand* workButton_ = nullptr;  // SSCommand1
    QLabel* workDirectory_ = nullptr;
    QLabel* destinationHeading_ = nullptr;        // Label3(1)
    ThreedCommand* destinationButton_ = nullptr;  // SSCommand2
    QLabel* destPacket_ = nullptr;
    // The texts of WorkDirectory and DestPacket, whole; the labels may show them cut.
    QString workDirectoryText_;
    QString destPacketText_;
    ThreedFrame* frame_ = nullptr;  // SSFrame1
    QLabel* status_ = nullptr;      // Label1(0)
    QLabel* label5_ = nullptr;
    ThreedCommand* mergeButton_ = nullptr;  // SSCommand6
    ThreedCommand* purgeButton_ = nullptr;  // Purge
    ThreedCommand* exitButton_ = nullptr;   // SSCommand5
    Gauge* gauge_ = nullptr;                // Gauge1
    QPointer<HelpWindow> help_;
};

}  // namespace velmora
