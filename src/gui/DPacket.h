// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The destination packet chooser: the work directory's files, OK and Cancel. OK hands the
// chosen file to the destination check, with the main window as front end.

#include <QDialog>
#include <QLabel>

namespace velmora {

class FileListBox;
class ThreedCommand;
class Velmora;

class DPacket : public QDialog {
    Q_OBJECT
public:
    // Load: clears the scratch work areas, sets the heading and the work directory's text,
    // lists every file of the work directory.
    explicit DPacket(Velmora& main);

    FileListBox& fileList() { return *file1_; }

    // OK: hides the window, lets the main window repaint, checks and sets the destination.
    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    Velmora& main_;
    QLabel* label1_;
    QLabel* label2_;
    FileListBox* file1_;
    ThreedCommand* ok_;
    ThreedCommand* cancel_;
};

}  // namespace velmora
