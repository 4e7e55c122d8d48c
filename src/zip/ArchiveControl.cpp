// SPDX-License-Identifier: GPL-3.0-or-later
#include "zip/ArchiveControl.h"

#include <utility>

#include "zip/ArchiveExtractor.h"
#include "zip/ArchiveWriter.h"

namespace velmora {

ArchiveControl::ArchiveControl(Progress progress) : progress_(std::move(progress)) {}

Status ArchiveControl::setAction(Action action) {
    action_ = action;
    switch (action) {
        case Action::Extract: {
            ArchiveExtractor extractor(folder_, progress_, unpacked_);
            extractor.setHollow(hollow_, checkHollow_);
            return extractor.run(archive_, fileSpec_);
        }
        case Action::Add:
            return ArchiveWriter(progress_, written_).run(archive_, folder_, fileSpec_, inPlace_);
        case Action::None:
            break;
    }
    return Status::Ok();
}

Status ArchiveControl::extractNamed(const std::vector<std::string>& names) {
    action_ = Action::Extract;
    ArchiveExtractor extractor(folder_, progress_, unpacked_);
    extractor.setHollow(hollow_, checkHollow_);
    return extractor.run(archive_, fileSpec_, &names);
}

}  // namespace velmora
