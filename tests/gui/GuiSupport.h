// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Helpers for the window tests: a window on a temporary program folder, and an answerer that
// replies to the message boxes, input boxes and chooser windows a handler opens.

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <QTimer>
#include <chrono>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/Clock.h"
#include "gui/FileListBox.h"
#include "gui/Velmora.h"

namespace velmora::test {

inline const FixedClock& TestClock() {
    static const FixedClock clock{std::chrono::year_month_day{
        std::chrono::year{1996}, std::chrono::month{8}, std::chrono::day{20}}};
    return clock;
}

inline std::unique_ptr<Velmora> MakeWindow(const std::filesystem::path& programFolder) {
    auto window = std::make_unique<Velmora>(programFolder, TestClock());
    window->show();
    QApplication::processEvents();
    return window;
}

inline QStringList Entries(const FileListBox& list) {
    QStringList out;
    for (int i = 0; i < list.count(); ++i) out << list.item(i)->text();
    return out;
}

// With VELMORA_SHOTS naming a folder, a picture of the window is saved there as name.png (the
// pictures of the dialogs in docs/ are taken so).
inline void SaveShot(QWidget& window, const QString& name) {
    const QString folder = qEnvironmentVariable("VELMORA_SHOTS");
    if (folder.isEmpty()) return;
    QApplication::processEvents();
    window.grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// A box's text as the user reads it: without the invisible marks that say where its paths
// may wrap.
inline QString Readable(QString text) {
    return text.remove(QChar(0x200B)).remove(QChar(0x2060));
}

template <typename T>
T& Child(QWidget& parent, const char* name) {
    auto* found = parent.findChild<T*>(QString::fromLatin1(name));
    if (!found) qFatal("no control named %s", name);
    return *found;
}

// Watches for modal windows and hands each to the next scripted action. Every message box
// seen is recorded as "title|text".
class ModalAnswerer : public QObject {
public:
    using Action = std::function<void(QWidget&)>;

    ModalAnswerer() {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
        timer_.start();
    }

    // The next modal window gets this action.
    void then(Action action) { actions_.push_back(std::move(action)); }
    // The next message box is answered with the button.
    void press(QMessageBox::StandardButton button) {
        then([button](QWidget& w) {
            auto& box = dynamic_cast<QMessageBox&>(w);
            box.button(button)->click();
        });
    }

    QStringList seen;
    int pending() const { return static_cast<int>(actions_.size()); }

private:
    void poll() {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible() || modal->property(kHandled).toBool()) return;
        modal->setProperty(kHandled, true);
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            seen << box->windowTitle() + QLatin1Char('|') + Readable(box->text());
        }
        if (actions_.empty()) return;
        auto action = std::move(actions_.front());
        actions_.pop_front();
        // Run outside this timer's slot: an action that opens another modal window waits in
        // it, and a timer does not fire again while its own slot runs.
        QPointer<QWidget> target(modal);
        QTimer::singleShot(0, this, [target, action = std::move(action)] {
            if (target) action(*target);
        });
    }

    QTimer timer_;
    std::deque<Action> actions_;
    static constexpr const char* kHandled = "velmoraTestHandled";
};

}  // namespace velmora::test
