// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/WindowTexts.h"

#include <array>

#include "app/Language.h"
#include "app/Translatable.h"

namespace velmora {
namespace {

// Supplies the tooltips and puts into captions the '&' that Qt reads as the mark of an access key.
// Both lookups walk a small constant table and take the wording from the language passed in; one
// table holds the English text to look up, the other the letter to mark. The mark is added after
// translation, so its place follows the translated caption.
struct TipEntry {
    Tip tip;
    std::string_view english;
};

constexpr std::array kTips{
    TipEntry{Tip::Help, N_("Help")},
    TipEntry{Tip::WorkDirectory, N_("Choose the work directory")},
    TipEntry{Tip::Destination, N_("Choose the destination packet")},
    TipEntry{Tip::Italian, N_("Italian")},
    TipEntry{Tip::English, N_("English")},
};

struct AccessKey {
    Text id;
    char italian;
    char english;
};

// Main window: Unisci/Merge, Pulisci/Purge, Esci/Exit, the source list's heading, and the
// headings of the two chooser buttons.
constexpr std::array kAccessKeys{
    AccessKey{Text::MergeButton, 'U', 'M'},
    AccessKey{Text::PurgeButton, 'P', 'P'},
    AccessKey{Text::ExitButton, 'E', 'E'},
    AccessKey{Text::SourceListHeading, 's', 'S'},
    AccessKey{Text::WorkDirectoryHeading, 'L', 'W'},
    AccessKey{Text::DestinationHeading, 'd', 'D'},
    AccessKey{Text::AddSourceButton, 'A', 'A'},
    // The Purge dialog (OK is "&OK" in both).
    AccessKey{Text::PurgeDaysLabel, 'u', 'l'},
    AccessKey{Text::KeepMarkedOption, 'c', 'r'},
    AccessKey{Text::KeepUnreadOption, 'l', 'u'},
    AccessKey{Text::SaveDroppedOption, 'S', 'S'},
    AccessKey{Text::BrowseButton, 'f', 'B'},
    AccessKey{Text::CancelButton, 'A', 'C'},
};

QString FromView(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

QString TipText(Tip tip, const Language& language) {
    for (const auto& entry : kTips) {
        if (entry.tip == tip) return FromView(language.text(entry.english));
    }
    // A tip without an entry gets an empty string, which Qt shows as no tooltip.
    return {};
}

// Marks the first match of the letter, and case counts: 'M' turns "Merge!" into "&Merge!", while
// 'm' would find nothing. A caption that lacks its letter comes back unmarked. Any language that
// is not Italian uses the English letter.
QString WithAccessKey(Text id, const Language& language) {
    QString text = FromView(Tr(id, language));
    for (const auto& key : kAccessKeys) {
        if (key.id != id) continue;
        const QChar letter = QLatin1Char(language.isItalian() ? key.italian : key.english);
        const qsizetype at = text.indexOf(letter);
        if (at >= 0) text.insert(at, QLatin1Char('&'));
        break;
    }
    return text;
}

QString WithoutAccessKey(QString caption) {
    return caption.remove(QLatin1Char('&'));
}

}  // namespace velmora
