// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/CliLanguage.h"

#include <utility>

#include "app/Languages.h"
#include "app/ProgramFolder.h"
#include "app/Translatable.h"

namespace velmora {

Language CliLanguage(const std::optional<std::string>& lang) {
    // Asked for once a run: the catalogue read here lives on in the Language given back.
    Languages languages(Languages::Folders(ProgramFolder::ExecutableFolder()));
    // Without a name given, the environment decides. A caller that has parsed --lang must pass its
    // value on, as nothing here looks at the command line.
    return lang ? languages.named(*lang) : languages.fromEnvironment();
}

std::string Say(const Language& language, std::string_view english,
                std::initializer_list<std::string_view> values) {
    const std::string_view text = language.text(english);
    std::string out;
    auto value = values.begin();
    std::size_t at = 0;
    for (;;) {
        // Ends at the last "%s" or the last value, whichever comes first: spare values are dropped
        // and a spare "%s" stays in the text. Only text is searched, so a "%s" inside a value, say
        // in a file name, is left alone.
        const std::size_t mark =
            value == values.end() ? std::string_view::npos : text.find("%s", at);
        if (mark == std::string_view::npos) break;
        out += text.substr(at, mark - at);
        out += *value++;
        at = mark + 2;
    }
    return out + std::string(text.substr(at));
}

std::string SayDetail(const Language& language, const std::string& detail) {
    static constexpr std::pair<std::string_view, const char*> kLeads[] = {
        {"cannot open ", N_("cannot open %s")},
        {"cannot read ", N_("cannot read %s")},
        {"cannot write ", N_("cannot write %s")},
        {"cannot create ", N_("cannot create %s")},
        {"cannot lock ", N_("cannot lock %s")},
    };
    for (const auto& [lead, text] : kLeads) {
        // Only a lead at the very start counts. "cannot open a.zip: why" passes "a.zip: why" as
        // the value, and a detail with no known lead comes back unchanged.
        if (detail.rfind(lead, 0) == 0) return Say(language, text, {detail.substr(lead.size())});
    }
    return detail;
}

}  // namespace velmora
