// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One side of a merge read strictly in sequence: its file and the record it is at (none once
// the file is spent). The two sides of a list are walked side by side by their area numbers.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/InputFile.h"
#include "packet/RecordIo.h"
#include "base/Status.h"

namespace velmora {

template <typename Record>
class CurrentRecord {
public:
    explicit CurrentRecord(const std::filesystem::path& path) : file_(path) {}

    // The file itself, for what comes before the first record (an .inf's header).
    InputFile& file() { return file_; }
    const std::filesystem::path& path() const { return file_.path(); }

    // Reads the next record; at the end of the file none is current. A failure (Input, naming
    // the file) when it cannot be opened or read.
    Status advance() {
        Record next;
        switch (ReadRecord(file_, next)) {
            case ReadResult::Record:
                current_ = next;
                return Status::Ok();
            case ReadResult::EndOfFile:
                current_.reset();
                return Status::Ok();
            case ReadResult::Failed:
                break;
        }
        current_.reset();
        return Status::Fail("cannot read " + path().string());
    }

    const std::optional<Record>& current() const { return current_; }
    // The current record's area number; none once the file is spent.
    std::optional<std::string_view> number() const {
        if (!current_) return std::nullopt;
        return current_->areaNumber();
    }

private:
    InputFile file_;
    std::optional<Record> current_;
};

}  // namespace velmora
