// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The work directory chooser: a volume list, a folder list, OK and Cancel. OK makes the open
// folder the work directory and clears the destination packet.

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <map>
#include <string>
#include <vector>

#include "gui/MountedVolumes.h"

namespace velmora {

class FolderList;
class ThreedCommand;
class Velmora;

class WDirectory : public QDialog {
    Q_OBJECT
public:
    // Characters of the work directory shown on WorkDirectory's first line.
    static constexpr int kFirstLineLength = 30;

    // Opens on the work directory (its nearest existing parent when it is gone; the program
    // folder when it is empty), with the volume that holds it shown.
    explicit WDirectory(Velmora& main,
                        std::vector<std::string> volumes = MountedVolumes::Current());

    QComboBox& drives() { return *drive1_; }
    FolderList& folders() { return *dir1_; }

    // WorkDirectory's text for the path: the path, broken after its 30th character.
    static QString LabelText(const std::string& path);

    // OK: the steps that make the open folder the work directory, then close.
    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void driveChosen(int index);
    void folderOpened(const QString& path);

    Velmora& main_;
    std::vector<std::string> volumes_;
    // The folder last open on each volume, where picking the volume again returns.
    std::map<std::string, std::string> currentFolder_;
    QLabel* label1_;
    QComboBox* drive1_;
    FolderList* dir1_;
    ThreedCommand* ok_;
    ThreedCommand* cancel_;
};

}  // namespace velmora
