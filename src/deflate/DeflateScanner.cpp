// SPDX-License-Identifier: GPL-3.0-or-later
#include "deflate/DeflateScanner.h"

#include <libdeflate.h>

namespace velmora {
namespace {

// inflate()'s data_type after a Z_BLOCK return: the unused bits of the last byte taken, and
// flags for "in the final block" and "at a block boundary".
constexpr int kUnusedBitsMask = 7;
constexpr int kFinalBlockFlag = 64;
constexpr int kBoundaryFlag = 128;
constexpr int kRawWindowBits = -15;
constexpr unsigned kBitsPerByte = 8;

}  // namespace

DeflateScanner::DeflateScanner(bool checksum) : checksum_(checksum) {
    ready_ = inflateInit2(&stream_, kRawWindowBits) == Z_OK;
    damaged_ = !ready_;
    crc_ = static_cast<std::uint32_t>(crc32(0, nullptr, 0));
}

DeflateScanner::~DeflateScanner() {
    if (ready_) inflateEnd(&stream_);
}

bool DeflateScanner::feed(const std::uint8_t* data, std::size_t size, const Sink& sink) {
    if (damaged_) return false;
    while (!finished_ && size > 0) {
        const auto piece = static_cast<uInt>(size < (1u << 30) ? size : (1u << 30));
        stream_.next_in = const_cast<Bytef*>(data);  // zlib's interface; it does not write there
        stream_.avail_in = piece;
        // With all input taken, inflate may still hold output back (a long match): it is
        // called again as long as it fills the window.
        bool windowFilled = false;
        while (!finished_ && (stream_.avail_in > 0 || windowFilled)) {
            stream_.next_out = window_.data();
            stream_.avail_out = static_cast<uInt>(window_.size());
            const int result = inflate(&stream_, Z_BLOCK);
            const auto produced = window_.size() - stream_.avail_out;
            windowFilled = stream_.avail_out == 0;
            if (produced > 0) {
                if (checksum_) {
                    crc_ = libdeflate_crc32(crc_, window_.data(), produced);  // the faster
                }
                inflatedSize_ += produced;
                if (sink && !sink(window_.data(), produced)) {
                    damaged_ = true;
                    return false;
                }
            }
            if (result == Z_BUF_ERROR && stream_.avail_in == 0 && produced == 0) {
                break;  // nothing was held back after all: the next bytes are needed
            }
            if (result != Z_OK && result != Z_STREAM_END) {
                damaged_ = true;
                return false;
            }
            const int type = stream_.data_type;
            if ((type & kBoundaryFlag) != 0) {
                const auto taken = static_cast<std::uint64_t>(stream_.total_in);
                const auto unused = static_cast<unsigned>(type & kUnusedBitsMask);
                if ((type & kFinalBlockFlag) != 0) {
                    // The end of the final block: what follows is of no interest.
                    endByte_ = taken;
                    unusedBits_ = unused;
                    finished_ = true;
                } else if (unused != 0) {
                    finalHeaderByte_ = taken - 1;
                    finalHeaderBit_ = static_cast<std::uint8_t>(1u << (kBitsPerByte - unused));
                } else {
                    finalHeaderByte_ = taken;
                    finalHeaderBit_ = 1;
                }
            }
            if (result == Z_STREAM_END && !finished_) {
                damaged_ = true;  // cannot be: the final block's end comes first
                return false;
            }
        }
        data += piece;
        size -= piece;
    }
    return true;
}

}  // namespace velmora
