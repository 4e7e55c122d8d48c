// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/WindowTexts.h"

#include <array>

#include "app/Language.h"

namespace velmora {
namespace {

struct TipPair {
    Tip tip;
    const char* italian;
    const char* english;
};

constexpr std::array kTips{
    TipPair{Tip::Help, "Guida", "Help"},
    TipPair{Tip::WorkDirectory, "Scegli la directory di lavoro", "Choose the work directory"},
    TipPair{Tip::Destination, "Scegli il pacchetto di destinazione",
            "Choose the destination packet"},
    TipPair{Tip::Italian, "Italiano", "Italian"},
    TipPair{Tip::English, "Inglese", "English"},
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

QString TipText(Tip tip, std::string_view language) {
    for (const auto& pair : kTips) {
        if (pair.tip == tip) {
            return QString::fromUtf8(IsItalian(language) ? pair.italian : pair.english);
        }
    }
    return {};
}

QString WithAccessKey(Text id, std::string_view language) {
    QString text = FromView(Tr(id, language));
    for (const auto& key : kAccessKeys) {
        if (key.id != id) continue;
        const QChar letter = QLatin1Char(IsItalian(language) ? key.italian : key.english);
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
