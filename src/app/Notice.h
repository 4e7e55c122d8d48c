// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Something an operation tells the user: which text, about which file, and the failure behind
// it, if any.

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "app/Language.h"
#include "app/Texts.h"
#include "base/Status.h"

namespace velmora {

struct Notice {
    Notice(Text told, std::string about = {}, Status why = Status::Ok(), std::string more = {})
        : text(told), file(std::move(about)), failure(std::move(why)), extra(std::move(more)) {}

    Text text;
    std::string file;                 // the packet it is about, as named to the user; may be empty
    Status failure = Status::Ok();    // the technical side, if there is one
    std::string extra;                // what the text composes beyond the file (a reason, names)
    std::optional<Text> explanation;  // told in place of the failure's detail, in the language
};

// The notice's sentence in the language, as the window and the command line show it.
std::string NoticeText(const Notice& notice, const Language& language);
// What is told beside it for those who can use it: the explanation, else the failure's
// detail; empty when there is neither.
std::string NoticeDetail(const Notice& notice, const Language& language);

}  // namespace velmora
