// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Purge's question: the days to keep (30 unless typed otherwise), whether to keep what the
// reader marked or left unread, and whether and where to save the purged mail. OK writes the
// choices into the settings (remembered at Exit) and gives the days as typed.

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <filesystem>
#include <optional>
#include <string>

#include "app/Language.h"
#include "app/Settings.h"

namespace velmora {

class ThreedCommand;

class PurgeDialog : public QDialog {
    Q_OBJECT
public:
    PurgeDialog(QWidget* parent, Settings& settings, Language language,
                const std::string& daysPrompt,
                const std::string& defaultDays);

    // The days field, as an input box has it.
    QString labelText() const;
    QString textValue() const { return days_->text(); }
    void setTextValue(const QString& text) { days_->setText(text); }
    QCheckBox& keepMarked() { return *keepMarked_; }
    QCheckBox& keepUnread() { return *keepUnread_; }
    QCheckBox& saveDropped() { return *saveDropped_; }
    QLineEdit& archive() { return *archive_; }

    // OK: the choices into the settings, then close.
    void accept() override;

    // Shows the dialog; the days as typed, nullopt when cancelled.
    static std::optional<std::string> Ask(QWidget* parent, Settings& settings,
                                          const Language& language,
                                          const std::string& daysPrompt,
                                          const std::string& defaultDays);

protected:
    void showEvent(QShowEvent* event) override;
    // Enter is OK wherever the focus is but on a button, which Enter presses.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void browse();
    // The archive as the purge will take it, and the destination's path.
    std::filesystem::path archivePath() const;
    std::filesystem::path destinationPath() const;
    // Refused with a message, when the purge would refuse it after the question.
    bool refuseArchive();

    Settings& settings_;
    Language language_;
    QString defaultArchive_;  // shown when no archive was named; stored as none
    QLabel* label1_;
    QLineEdit* days_;
    QCheckBox* keepMarked_;
    QCheckBox* keepUnread_;
    QCheckBox* saveDropped_;
    QLineEdit* archive_;
    ThreedCommand* browse_;
    ThreedCommand* ok_;
    ThreedCommand* cancel_;
};

}  // namespace velmora
