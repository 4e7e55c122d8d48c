// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A sunken frame with a caption; the controls placed in it are its children.

#include <QGroupBox>
#include <QString>

namespace velmora {

class ThreedFrame : public QGroupBox {
    Q_OBJECT
public:
    ThreedFrame(const QString& name, QWidget* parent);

    QString caption() const { return title(); }
    void setCaption(const QString& caption) { setTitle(caption); }
};

}  // namespace velmora
