// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/HelpWindow.h"

#include <QUrl>
#include <QVBoxLayout>
#include <system_error>

#include "gui/Pictures.h"

namespace velmora {
namespace {

constexpr const char* kItalianHelp = "helpita.html";
constexpr const char* kEnglishHelp = "helpeng.html";
constexpr int kWidth = 640;
constexpr int kHeight = 560;

}  // namespace

HelpWindow::HelpWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("Help"));
    setWindowTitle(QStringLiteral("Velmora"));
    setWindowIcon(Pictures::icon(Picture::Help));
    browser_ = new QTextBrowser(this);
    browser_->setObjectName(QStringLiteral("HelpText"));
    browser_->setOpenExternalLinks(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(browser_);
    resize(kWidth, kHeight);
}

void HelpWindow::showFile(const std::filesystem::path& file) {
    file_ = file;
    browser_->setSource(QUrl::fromLocalFile(QString::fromStdString(file.string())));
    show();
    raise();
    activateWindow();
}

std::filesystem::path HelpWindow::Find(const std::vector<std::filesystem::path>& folders,
                                       bool italian) {
    for (const auto& folder : folders) {
        const auto file = folder / (italian ? kItalianHelp : kEnglishHelp);
        std::error_code ec;
        if (std::filesystem::is_regular_file(file, ec)) return file;
    }
    return {};
}

}  // namespace velmora
