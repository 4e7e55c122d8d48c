// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/TextFit.h"

#include <QFontMetrics>
#include <QStringList>

namespace velmora {
namespace {

// Puts texts into labels of fixed size, either by shrinking the font or by cutting lines in the
// middle. Both setters measure the label's contents rectangle, so its geometry must be set before
// they are called.
constexpr double kFitStepPoints = 0.25;

}  // namespace

bool TextFits(const QFont& font, const QString& text, QSize box) {
    const QFontMetrics metrics(font);
    const QRect needed = metrics.boundingRect(
        QRect(QPoint(0, 0), box), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
    return needed.width() <= box.width() && needed.height() <= box.height();
}

void SetFittedText(QLabel& label, const QFont& base, const QString& text) {
    label.setWordWrap(true);
    label.setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QFont font(base);
    const QSize box = label.contentsRect().size();
    // The size test stops the loop at kSmallestFitPoints even if the text still does not fit: from
    // 8.0 it goes down by quarters to 6.0, as 5.75 would be too small. A font set in pixels
    // reports -1 and is left alone.
    while (font.pointSizeF() - kFitStepPoints >= kSmallestFitPoints && !TextFits(font, text, box)) {
        font.setPointSizeF(font.pointSizeF() - kFitStepPoints);
    }
    label.setFont(font);
    label.setText(text);
}

void SetElidedText(QLabel& label, const QString& text) {
    const QFontMetrics metrics(label.font());
    const int width = label.contentsRect().width();
    QStringList lines = text.split(QLatin1Char('\n'));
    bool cut = false;
    for (auto& line : lines) {
        const QString shown = metrics.elidedText(line, Qt::ElideMiddle, width);
        cut = cut || shown != line;
        line = shown;
    }
    // Wrapping goes off because each line has already been cut to the label's width.
    label.setWordWrap(false);
    label.setText(lines.join(QLatin1Char('\n')));
    label.setToolTip(cut ? text : QString());
}

}  // namespace velmora
