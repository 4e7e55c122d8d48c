// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's own help window: one of the shipped HTML help files, with its links. It
// belongs to the main window (it opens centred on it), may be resized, never beyond the
// screen's free area, and closes with Escape or Ctrl+W as well as its close button.

#include <QTextBrowser>
#include <QWidget>
#include <filesystem>
#include <vector>

namespace velmora {

class HelpWindow : public QWidget {
    Q_OBJECT
public:
    // The size the window asks for, when the screen has room for it.
    static constexpr int kWidth = 640;
    static constexpr int kHeight = 560;

    explicit HelpWindow(QWidget* owner = nullptr);

    // Shows the file under the title and brings the window to the front.
    void showFile(const std::filesystem::path& file, const QString& title);
    const std::filesystem::path& file() const { return file_; }
    QTextBrowser& browser() { return *browser_; }

    // The help file's name in the language.
    static const char* FileName(bool italian);
    // The help file of the language among the folders, or empty when none holds it.
    static std::filesystem::path Find(const std::vector<std::filesystem::path>& folders,
                                      bool italian);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QTextBrowser* browser_;
    std::filesystem::path file_;
};

}  // namespace velmora
