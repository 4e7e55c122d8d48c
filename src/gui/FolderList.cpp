// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/FolderList.h"

#include <QApplication>
#include <QKeyEvent>
#include <QStyle>
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>
#include <vector>

namespace velmora {
namespace {

namespace fs = std::filesystem;

// Shows one branch of the directory tree as flat rows and lets the user walk it. path_ holds the
// open folder, and rebuild() derives the rows from it: the folders from the root down, then the
// subfolders. Each row carries its full path as item data, so openRow() can hand that to
// setPath(), which settles on a folder, rebuilds and emits pathChanged(). Typed search only moves
// the highlight and opens nothing.
constexpr int kIndentPerLevel = 2;  // blanks before a name, per level of depth

// Resolves "." and ".." by text alone and drops trailing slashes: "/usr/share/../" becomes "/usr/"
// and then "/usr". The size test keeps the root as "/".
std::string tidy(const fs::path& path) {
    std::string text = path.lexically_normal().string();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
}

bool lessIgnoringCase(const std::string& a, const std::string& b) {
    // The comparison takes unsigned chars because std::tolower is undefined for negative values,
    // which UTF-8 bytes can be as plain char.
    return std::lexicographical_compare(
        a.begin(), a.end(), b.begin(), b.end(),
        [](unsigned char x, unsigned char y) { return std::tolower(x) < std::tolower(y); });
}

std::vector<std::string> subfolders(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    // Errors go to ec instead of being thrown: an unreadable folder gives no names, and a failure
    // midway keeps those found so far.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const auto name = it->path().filename().string();
        if (name.empty() || name[0] == '.') continue;
        std::error_code typeError;
        // is_directory() follows symbolic links, so a link to a folder is listed too.
        if (it->is_directory(typeError)) names.push_back(name);
    }
    std::sort(names.begin(), names.end(), lessIgnoringCase);
    return names;
}

}  // namespace

FolderList::FolderList(const QString& name, QWidget* parent) : QListWidget(parent) {
    setObjectName(name);
    setSelectionMode(QAbstractItemView::SingleSelection);
    connect(this, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { openRow(row(item)); });
    rebuild();
}

std::string FolderList::NearestExistingFolder(const std::string& path) {
    if (path.empty() || path.front() != '/') return "/";
    fs::path folder = tidy(path);
    std::error_code ec;
    // Climbs one level at a time. The second condition stops at "/", which has no relative part,
    // so the loop ends even if the root cannot be examined.
    while (!fs::is_directory(folder, ec) && folder.has_relative_path()) {
        folder = folder.parent_path();
    }
    return tidy(folder);
}

void FolderList::setPath(const std::string& path) {
    path_ = NearestExistingFolder(path);
    rebuild();
    emit pathChanged(QString::fromStdString(path_));
}

std::string FolderList::pathOf(int row) const {
    const auto* it = item(row);
    return it ? it->data(Qt::UserRole).toString().toStdString() : std::string();
}

void FolderList::rebuild() {
    clear();
    const QIcon openIcon = style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closedIcon = style()->standardIcon(QStyle::SP_DirClosedIcon);
    const auto add = [this](const QIcon& icon, int depth, const std::string& name,
                            const std::string& full) {
        auto* it = new QListWidgetItem(
            icon, QString(depth * kIndentPerLevel, QLatin1Char(' ')) + QString::fromStdString(name),
            this);
        it->setData(Qt::UserRole, QString::fromStdString(full));
    };
    // The root, then each folder down to the open one.
    fs::path walked = "/";
    add(openIcon, 0, "/", "/");
    int depth = 0;
    // For "/usr/share" the rows are "/", "usr" and "share" at depths 0, 1 and 2, and the
    // subfolders follow at depth 3. For "/" the loop adds nothing.
    for (const auto& part : fs::path(path_).relative_path()) {
        walked /= part;
        add(openIcon, ++depth, part.string(), walked.string());
    }
    // Taken before the subfolders are added, while the last row is still the open folder.
    const int openRow = count() - 1;
    for (const auto& name : subfolders(path_)) {
        add(closedIcon, depth + 1, name, (fs::path(path_) / name).string());
    }
    setCurrentRow(openRow);
}

void FolderList::openRow(int row) {
    // The path is copied out first, because setPath() rebuilds the list and deletes the row it
    // came from.
    const std::string target = pathOf(row);
    if (!target.empty()) setPath(target);
}

void FolderList::keyboardSearch(const QString& search) {
    if (search.isEmpty() || count() == 0) return;
    // The timer is invalid until the first key, so that key starts a new search.
    const bool goingOn =
        sinceTyped_.isValid() && sinceTyped_.elapsed() < QApplication::keyboardInputInterval();
    typed_ = goingOn ? typed_ + search : search;
    sinceTyped_.restart();
    // A new search starts after the current entry; a longer one may stay on it.
    const int first = std::max(currentRow(), 0) + (typed_.size() == 1 ? 1 : 0);
    for (int step = 0; step < count(); ++step) {
        // The modulo wraps past the end, so a new search tries the current entry last. If "s"
        // lands on row 5, a quick "h" looks for "sh" from row 5 on.
        const int row = (first + step) % count();
        if (item(row)->text().trimmed().startsWith(typed_, Qt::CaseInsensitive)) {
            setCurrentRow(row);
            return;
        }
    }
}

void FolderList::keyPressEvent(QKeyEvent* event) {
    // Enter is used up here, so it does not reach a dialog's default button.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        openRow(currentRow());
        event->accept();
        return;
    }
    QListWidget::keyPressEvent(event);
}

}  // namespace velmora
