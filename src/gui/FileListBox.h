// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A list of the files of one folder whose names match a pattern (case ignored), sorted by
// name, hidden files aside, then the files from elsewhere that were added to it, each with its
// mark. Setting the folder or the pattern reads the folder again and leaves nothing selected.
// Files dropped on it are handed on, not taken: whoever owns the list decides.

#include <QFileSystemWatcher>
#include <QListWidget>
#include <QStringList>
#include <functional>
#include <string>
#include <vector>

#include "app/PacketsInOrder.h"

namespace velmora {

class FileListBox : public QListWidget {
    Q_OBJECT
public:
    FileListBox(const QString& name, QAbstractItemView::SelectionMode mode, QWidget* parent);

    const std::string& folder() const { return folder_; }
    const std::string& pattern() const { return pattern_; }

    // False, and the list unchanged, when the path is not a folder.
    bool setFolder(const std::string& folder);
    void setPattern(const std::string& pattern);
    // What the list shows of a folder and pattern, in order; by name, without labels, unless
    // set. A label is shown beside its entry where the list is wide enough for both.
    using Lister = std::function<std::vector<ListedSource>(const std::string& folder,
                                                           const std::string& pattern)>;
    void setLister(Lister lister) { lister_ = std::move(lister); }
    // An entry from outside the folder, shown after the folder's: its path (the entry), the
    // text shown and the tooltip.
    struct Outside {
        std::string path;
        QString text;
        QString tip;
    };
    // What the list shows after the folder's entries, asked at every reading of the folder.
    void setOutsideLister(std::function<std::vector<Outside>()> lister) {
        outsideLister_ = std::move(lister);
    }
    void refresh();
    // Reads the folder again, keeping selected the entries still there, and the current one.
    void refreshKeepingSelection();

    std::string entry(int index) const;
    bool isEntrySelected(int index) const;
    void deselect(int index);
    int selectedCount() const;
    // The text of the current entry when it is selected; empty otherwise.
    std::string chosenEntry() const;

signals:
    // The user clicked the list or moved its selection with the keyboard.
    void userClicked();
    // Files appeared in the folder or left it.
    void folderChanged();
    // Files were dropped on the list: their paths, in the order given.
    void filesDropped(const QStringList& paths);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QFileSystemWatcher watcher_;
    std::string folder_;
    std::string pattern_ = "*.*";
    Lister lister_;
    std::function<std::vector<Outside>()> outsideLister_;
};

}  // namespace velmora
