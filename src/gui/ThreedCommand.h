// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A raised push button that shows a picture, a text, or a picture above a text.

#include <QIcon>
#include <QString>
#include <QToolButton>

namespace velmora {

class ThreedCommand : public QToolButton {
    Q_OBJECT
public:
    enum class Look { PictureOnly, PictureAndText, TextOnly };

    ThreedCommand(const QString& name, Look look, QWidget* parent);

    // The standard caption; an ampersand marks the access key.
    QString caption() const { return text(); }
    void setCaption(const QString& caption) { setText(caption); }
    void setPicture(const QIcon& picture) { setIcon(picture); }

protected:
    // Enter, like Space, presses the button that has the focus.
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace velmora
