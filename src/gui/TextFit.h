// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Texts in boxes of fixed size: a status text wrapped, in a smaller font if it must be, so
// that all of it shows; a path cut in the middle, each of its lines, with the whole as tooltip.

#include <QFont>
#include <QLabel>
#include <QSize>
#include <QString>

namespace velmora {

// Smallest font size a fitted text is given.
inline constexpr double kSmallestFitPoints = 6.0;

// True when the text, wrapped at blanks, shows whole in the box in that font.
bool TextFits(const QFont& font, const QString& text, QSize box);

// The label shows the text wrapped, in the largest size from base's down to the smallest
// that lets all of it show.
void SetFittedText(QLabel& label, const QFont& base, const QString& text);

// The label shows each line of the text cut in the middle where it is too wide, and the whole
// text as tooltip when something was cut.
void SetElidedText(QLabel& label, const QString& text);

// The text with a break opportunity (a zero-width space) after every '/' inside a path and
// none after the other signs of its names (a word joiner after '-', '.' ...), so that a
// wrapped line breaks a long path between its folders, never inside a name.
QString BreakablePaths(const QString& text);

}  // namespace velmora
