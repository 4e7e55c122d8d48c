// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/HelpWindow.h"

#include <QKeySequence>
#include <QShortcut>
#include <QUrl>
#include <QVBoxLayout>
#include <system_error>

#include "gui/Pictures.h"
#include "gui/ScreenFit.h"
#include "gui/WindowButtons.h"

namespace velmora {
namespace {

// Shows one of two HTML help files in a window of its own. Find() locates the file for a language
// by the name that FileName() gives, and showFile() loads a path into the browser and brings the
// window forward. A window that is already open is reused for the next file.
constexpr const char* kItalianHelp = "helpita.html";
constexpr const char* kEnglishHelp = "helpeng.html";

}  // namespace

HelpWindow::HelpWindow(QWidget* owner)
    : QWidget(owner, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("Help"));
    setWindowIcon(Pictures::icon(Picture::Help));
    browser_ = new QTextBrowser(this);
    browser_->setObjectName(QStringLiteral("HelpText"));
    // Links between local pages still open in the browser; links to outside addresses are not
    // handed to the desktop.
    browser_->setOpenExternalLinks(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(browser_);
    for (const QKeySequence& key :
         {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)}) {
        // The shortcut belongs to this window and by default acts only while the window is active,
        // so Escape elsewhere does not close it.
        auto* shortcut = new QShortcut(key, this);
        connect(shortcut, &QShortcut::activated, this, &QWidget::close);
    }
    resize(kWidth, kHeight);
}

void HelpWindow::showFile(const std::filesystem::path& file, const QString& title) {
    file_ = file;
    setWindowTitle(title);
    browser_->setSource(QUrl::fromLocalFile(QString::fromStdString(file.string())));
    // Tested before show(): a window already open keeps the size and place the user gave it, and
    // only its content and title change.
    if (!isVisible()) {
        // Opened afresh: as big as it asks, if the screen has room, over the main window.
        FitOnScreen(*this, QSize(kWidth, kHeight));
        // The owner may be null, or a widget inside a window; window() finds the top-level one to
        // centre on.
        if (parentWidget()) CentreOn(*this, *parentWidget()->window());
    }
    show();
    raise();
    activateWindow();
}

void HelpWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    OfferOnlyTitleAndBorder(*this, WindowOffer::ResizeAndClose);
}

const char* HelpWindow::FileName(bool italian) {
    return italian ? kItalianHelp : kEnglishHelp;
}

std::filesystem::path HelpWindow::Find(const std::vector<std::filesystem::path>& folders,
                                       bool italian) {
    // The order of the folders matters, as the first hit wins. A folder that cannot be read counts
    // as not holding the file, and the other language is not tried instead.
    for (const auto& folder : folders) {
        const auto file = folder / FileName(italian);
        std::error_code ec;
        if (std::filesystem::is_regular_file(file, ec)) return file;
    }
    return {};
}

}  // namespace velmora
