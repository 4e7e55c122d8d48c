// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A folder list: the open folder, the folders above it and its subfolders, indented like a
// tree. A double click or Enter on a folder opens it.

#include <QElapsedTimer>
#include <QListWidget>
#include <string>

namespace velmora {

class FolderList : public QListWidget {
    Q_OBJECT
public:
    FolderList(const QString& name, QWidget* parent);

    // The open folder: a full path without a trailing separator, "/" for the root.
    const std::string& path() const { return path_; }
    // Opens the folder, or, when it is missing, its nearest existing parent. An empty or
    // relative path opens the root.
    void setPath(const std::string& path);
    // The folder of the entry, or empty.
    std::string pathOf(int row) const;

    // The folder that setPath() opens for the path.
    static std::string NearestExistingFolder(const std::string& path);

signals:
    void pathChanged(const QString& path);

protected:
    void keyPressEvent(QKeyEvent* event) override;

public:
    // Typing jumps to the next folder whose name starts with the letters typed in quick
    // succession, without regard to case or to the indentation.
    void keyboardSearch(const QString& search) override;

private:
    QString typed_;
    QElapsedTimer sinceTyped_;

private:
    void openRow(int row);
    void rebuild();

    std::string path_ = "/";
};

}  // namespace velmora
