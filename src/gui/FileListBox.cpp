// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/FileListBox.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFontMetrics>
#include <QMimeData>
#include <QUrl>
#include <QSignalBlocker>
#include <filesystem>
#include <system_error>

#include "app/SourceList.h"

namespace velmora {
namespace {

// The local files a drag carries; none when it carries anything else.
QStringList LocalFiles(const QMimeData* data) {
    QStringList files;
    if (!data || !data->hasUrls()) return files;
    for (const QUrl& url : data->urls()) {
        // Links to anything but a local file are passed over one by one, so a mixed drag still
        // gives its local files.
        if (url.isLocalFile()) files << url.toLocalFile();
    }
    return files;
}

}  // namespace

FileListBox::FileListBox(const QString& name, QAbstractItemView::SelectionMode mode,
                         QWidget* parent)
    : QListWidget(parent) {
    setObjectName(name);
    setSelectionMode(mode);
    setSortingEnabled(false);  // entries arrive sorted, without regard to case
    // Packets dropped from a file manager; nothing is dragged out or within.
    setAcceptDrops(true);
    // A scroll area receives its drag events through the viewport, so accepting drops on the list
    // alone is not enough.
    viewport()->setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DropOnly);
    // The signal is only passed on. The list does not read the folder again by itself; its owner
    // chooses when, and whether the selection is kept.
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, &FileListBox::folderChanged);
}

bool FileListBox::setFolder(const std::string& folder) {
    std::error_code ec;
    // Tested before anything changes, so a bad path leaves folder, watch and entries as they were.
    // With ec an unreadable path gives false instead of an exception.
    if (folder.empty() || !std::filesystem::is_directory(folder, ec)) return false;
    // One folder is watched at a time; the test is there because Qt warns when asked to remove an
    // empty list.
    if (!watcher_.directories().isEmpty()) watcher_.removePaths(watcher_.directories());
    folder_ = folder;
    watcher_.addPath(QString::fromStdString(folder_));
    refresh();
    return true;
}

void FileListBox::setPattern(const std::string& pattern) {
    pattern_ = pattern;
    refresh();
}

// Rebuilds all entries, so item pointers taken before are no longer valid. Each item keeps its
// bare name or path under UserRole, and the other methods go by that, since the text shown may
// have a label added.
void FileListBox::refresh() {
    clear();
    // Without a folder the list stays empty, and the outside entries are not asked for either.
    if (folder_.empty()) return;
    std::vector<ListedSource> listed;
    if (lister_) {
        listed = lister_(folder_, pattern_);
    } else {
        for (auto& name : ListSourcePackets(folder_, pattern_)) listed.push_back({name, {}});
    }
    const QFontMetrics metrics(font());
    const int room = viewport()->width() - 2 * frameWidth();
    for (const auto& entry : listed) {
        const QString name = QString::fromStdString(entry.name);
        auto* it = new QListWidgetItem(name, this);
        it->setData(Qt::UserRole, name);
        if (entry.label.empty()) continue;
        const QString label = QString::fromStdString(entry.label);
        it->setToolTip(label);
        const QString both = name + QStringLiteral("  ") + label;
        // With room for 246 pixels, a name and label of 246 are shown together; at 247 the name
        // stands alone and the label is found only in the tooltip.
        if (metrics.horizontalAdvance(both) <= room) it->setText(both);
    }
    if (outsideLister_) {
        for (const auto& outside : outsideLister_()) {
            auto* it = new QListWidgetItem(outside.text, this);
            it->setData(Qt::UserRole, QString::fromStdString(outside.path));
            it->setToolTip(outside.tip);
        }
    }
    // No entry is current after a reading, so chosenEntry is empty until one is picked.
    setCurrentRow(-1);
}

// Remembers the entries by name or path, because refresh deletes the items themselves. An entry
// that has gone is simply not selected again.
void FileListBox::refreshKeepingSelection() {
    QStringList selected;
    for (const auto* it : selectedItems()) selected << it->data(Qt::UserRole).toString();
    const QString current =
        currentItem() ? currentItem()->data(Qt::UserRole).toString() : QString();
    // The list sends no signals until the end, or its owner would see the selection vanish and
    // come back. An owner that keeps a count must therefore take it again after this call.
    const QSignalBlocker quiet(this);
    refresh();
    for (int i = 0; i < count(); ++i) {
        auto* it = item(i);
        const QString name = it->data(Qt::UserRole).toString();
        // NoUpdate moves the current entry without selecting it; otherwise an entry that was
        // current but not selected would come back selected.
        if (name == current) setCurrentItem(it, QItemSelectionModel::NoUpdate);
        if (selected.contains(name)) it->setSelected(true);
    }
}

std::string FileListBox::entry(int index) const {
    // item() gives null for an index outside the list, which becomes an empty string here.
    const auto* it = item(index);
    return it ? it->data(Qt::UserRole).toString().toStdString() : std::string();
}

bool FileListBox::isEntrySelected(int index) const {
    const auto* it = item(index);
    return it && it->isSelected();
}

void FileListBox::deselect(int index) {
    if (auto* it = item(index)) it->setSelected(false);
}

int FileListBox::selectedCount() const {
    int n = 0;
    for (int i = 0; i < count(); ++i) n += isEntrySelected(i) ? 1 : 0;
    return n;
}

// Gives the stored name or path, not the text shown, so a label never gets into it.
std::string FileListBox::chosenEntry() const {
    const auto* it = currentItem();
    return it && it->isSelected() ? it->data(Qt::UserRole).toString().toStdString()
                                  : std::string();
}

void FileListBox::mouseReleaseEvent(QMouseEvent* event) {
    // The base class goes first, so the selection is already settled when userClicked is heard. A
    // click on the empty part of the list sends it too.
    QListWidget::mouseReleaseEvent(event);
    emit userClicked();
}

void FileListBox::dragEnterEvent(QDragEnterEvent* event) {
    if (LocalFiles(event->mimeData()).isEmpty()) {
        event->ignore();
        return;
    }
    // A copy is answered whatever the drag proposes, because after a move the source may delete
    // its file.
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

// The base class would judge the place under the pointer; here the whole list takes the files,
// wherever they are held.
void FileListBox::dragMoveEvent(QDragMoveEvent* event) {
    if (LocalFiles(event->mimeData()).isEmpty()) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

// The base class is not called, so Qt adds no item of its own; entries change only when the owner
// acts on filesDropped.
void FileListBox::dropEvent(QDropEvent* event) {
    const QStringList files = LocalFiles(event->mimeData());
    if (files.isEmpty()) {
        event->ignore();
        return;
    }
    // The file stays where it is: the list only names it.
    event->setDropAction(Qt::CopyAction);
    event->accept();
    emit filesDropped(files);
}

void FileListBox::keyPressEvent(QKeyEvent* event) {
    // Compared before and after, so a key that leaves the selection as it was, such as one that
    // only moves the current entry in a multiple selection, sends nothing.
    const auto before = selectedItems();
    QListWidget::keyPressEvent(event);
    if (selectedItems() != before) emit userClicked();
}

}  // namespace velmora
