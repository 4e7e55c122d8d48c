// SPDX-License-Identifier: GPL-3.0-or-later
#include "zip/MemberStream.h"

#include <zip.h>

#include <array>
#include <utility>

namespace velmora {
namespace {
// Pulls a member's bytes through zip_fread in order, with a failure that sticks: after a failed
// read later reads give 0 bytes, so failed() is what tells damage from the end of the member.
constexpr std::size_t kSkipPiece = 16 * 1024;
}

MemberStream::~MemberStream() {
    close();
}

MemberStream::MemberStream(MemberStream&& other) noexcept {
    *this = std::move(other);
}

MemberStream& MemberStream::operator=(MemberStream&& other) noexcept {
    if (this != &other) {
        close();
        file_ = std::exchange(other.file_, nullptr);
        // The stream moved from is left failed and without a file, so reading it gives nothing and
        // its destructor closes nothing.
        failed_ = std::exchange(other.failed_, true);
        position_ = other.position_;
    }
    return *this;
}

void MemberStream::close() {
    if (file_) zip_fclose(file_);
    file_ = nullptr;
}

std::size_t MemberStream::read(void* destination, std::size_t n) {
    if (!file_ || failed_) return 0;
    auto* out = static_cast<std::uint8_t*>(destination);
    std::size_t done = 0;
    while (done < n) {
        const zip_int64_t got = zip_fread(file_, out + done, n - done);
        if (got < 0) {
            failed_ = true;
            break;
        }
        if (got == 0) break;
        done += static_cast<std::size_t>(got);
    }
    position_ += done;
    return done;
}

bool MemberStream::readToEnd() {
    std::array<std::uint8_t, kSkipPiece> piece{};
    // A full piece means more may follow. A member of exactly 16384 bytes therefore takes a second
    // read, which gives 0 and ends the loop.
    while (read(piece.data(), piece.size()) == piece.size()) {
    }
    return !failed_;
}

}  // namespace velmora
