// SPDX-License-Identifier: GPL-3.0-or-later
#include "packet/PacketUser.h"

#include <algorithm>
#include <cctype>

#include "packet/InfHeader.h"
#include "packet/RecordIo.h"

namespace velmora {
namespace {

// A name as compared for personal mail: trailing blanks cut, letters in capitals.
std::string NameKey(std::string name) {
    while (!name.empty() && name.back() == ' ') name.pop_back();
    // The cast to unsigned char comes first because toupper is undefined for negative values,
    // which bytes above 0x7F become where char is signed.
    for (auto& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name;
}

}  // namespace

Status PacketUser::read(const std::filesystem::path& inf) {
    // Cleared before anything can fail, so a failed or short read never leaves the names of an
    // earlier call behind.
    names_.clear();
    InputFile file;
    if (!file.open(inf)) return Status::Fail("cannot open " + inf.filename().string());
    InfHeader header;
    switch (ReadInfHeader(file, header)) {
        case ReadResult::Failed:
            return Status::Fail("cannot read " + inf.filename().string());
        case ReadResult::EndOfFile:
            return Status::Ok();
        case ReadResult::Record:
            break;
    }
    for (const auto& name : {header.loginName(), header.aliasName()}) {
        auto key = NameKey(name);
        // An empty name is left out; kept, it would match each message whose to-field is blank.
        if (!key.empty()) names_.push_back(std::move(key));
    }
    return Status::Ok();
}

bool PacketUser::addressedTo(const FtiRecord& message) const {
    // The to-field goes through the same NameKey as the stored names, so "Sysop  " finds "SYSOP".
    return std::find(names_.begin(), names_.end(), NameKey(message.to())) != names_.end();
}

}  // namespace velmora
