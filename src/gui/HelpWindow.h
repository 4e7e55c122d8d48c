// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's own help window: one of the shipped HTML help files, with its links.

#include <QTextBrowser>
#include <QWidget>
#include <filesystem>
#include <vector>

namespace velmora {

class HelpWindow : public QWidget {
    Q_OBJECT
public:
    explicit HelpWindow(QWidget* parent = nullptr);

    // Shows the file and brings the window to the front.
    void showFile(const std::filesystem::path& file);
    const std::filesystem::path& file() const { return file_; }
    QTextBrowser& browser() { return *browser_; }

    // The help file of the language among the folders, or empty when none holds it.
    static std::filesystem::path Find(const std::vector<std::filesystem::path>& folders,
                                      bool italian);

private:
    QTextBrowser* browser_;
    std::filesystem::path file_;
};

}  // namespace velmora
