// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/TextFit.h"

#include <QFontMetrics>
#include <QStringList>

namespace velmora {
namespace {

// Fits text to labels of fixed size, by shrinking the font of wrapped text or by cutting lines in
// the middle. Both label setters measure the label's contents rectangle at the time of the call,
// so its geometry must be set beforehand and a later resize needs a new call. BreakablePaths
// touches no widget; it adds invisible characters, so its result is for display and not for use as
// a path.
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
    // The size is tested before the text, so it never drops below the minimum: from 8.0 points at
    // most eight steps lead to 6.0, which is kept even if the text still overflows.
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
    // The lines already fit the width; wrapping could add more.
    label.setWordWrap(false);
    label.setText(lines.join(QLatin1Char('\n')));
    // An empty tooltip also clears the one left by an earlier, longer text.
    label.setToolTip(cut ? text : QString());
}

QString BreakablePaths(const QString& text) {
    static const QChar kZeroWidthSpace(0x200B);
    static const QChar kWordJoiner(0x2060);
    QString out;
    out.reserve(text.size() + text.size() / 8);
    for (qsizetype i = 0; i < text.size();) {
        // One blank-free run at a time; a path is one that holds a '/'.
        qsizetype end = i;
        while (end < text.size() && !text.at(end).isSpace()) ++end;
        const QStringView run = QStringView(text).sliced(i, end - i);
        const bool path = run.contains(QLatin1Char('/'));
        for (qsizetype k = 0; k < run.size(); ++k) {
            out += run.at(k);
            // Nothing follows a run's last character, which also keeps the look-ahead at k + 1 in
            // range.
            if (!path || k + 1 == run.size()) continue;
            // After a separator a line may break; after the hyphen or the dot of a name
            // ("kestrove-old", "kestrove.999") it may not.
            const QChar c = run.at(k);
            if (c == QLatin1Char('/')) {
                // In "a//b" the only break comes after the second slash.
                if (run.at(k + 1) != QLatin1Char('/')) out += kZeroWidthSpace;
            } else if ((c.isPunct() || c.isSymbol()) && run.at(k + 1) != QLatin1Char('/')) {
                out += kWordJoiner;
            }
        }
        while (end < text.size() && text.at(end).isSpace()) out += text.at(end++);
        i = end;
    }
    return out;
}

}  // namespace velmora
