// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A message text cut into lines as the offline readers show it: a leading blank (which hosts
// put before every text) is skipped, CR, CR LF and LF end a line, a soft return (0x8D before
// LF) ends one too, a zero byte shows as a blank. 0x8D anywhere else is the letter of code
// page 437 it stands for. The bytes are handed on as they are (code page 437); a line longer
// than the limit goes out in pieces, so that memory stays at the limit whatever the text.

#include <cstddef>
#include <string>
#include <string_view>

namespace velmora {

class MessageLines {
public:
    // A piece of a line: starts when it begins the line, ends when the line ends with it.
    struct Piece {
        std::string_view bytes;
        bool starts;
        bool ends;
    };

    explicit MessageLines(std::size_t maxPiece = kDefaultMaxPiece) : maxPiece_(maxPiece) {}

    // Feeds the next bytes of the text; each piece made is handed to sink(const Piece&).
    template <typename Sink>
    void feed(std::string_view bytes, Sink&& sink);
    // The text is over: its last line, if it was not ended, goes out.
    template <typename Sink>
    void finish(Sink&& sink);

    static constexpr std::size_t kDefaultMaxPiece = std::size_t{64} << 10;

private:
    static constexpr char kSoftReturn = static_cast<char>(0x8D);

    template <typename Sink>
    void end(Sink& sink) {
        sink(Piece{line_, !continued_, true});
        line_.clear();
        continued_ = false;
    }
    template <typename Sink>
    void add(char c, Sink& sink) {
        line_ += c;
        if (line_.size() >= maxPiece_) {
            sink(Piece{line_, !continued_, false});
            line_.clear();
            continued_ = true;
        }
    }

    std::size_t maxPiece_;
    std::string line_;
    bool first_ = true;       // no byte seen yet
    bool afterCr_ = false;    // an LF now belongs to the CR before it
    bool afterSoft_ = false;  // a 0x8D waits to see whether an LF follows
    bool continued_ = false;  // line_ goes on a piece already handed out
};

template <typename Sink>
void MessageLines::feed(std::string_view bytes, Sink&& sink) {
    std::size_t i = 0;
    const std::size_t n = bytes.size();
    while (i < n) {
        const char c = bytes[i];
        if (first_) {
            first_ = false;
            if (c == ' ') {
                ++i;
                continue;
            }
        }
        if (afterCr_) {
            afterCr_ = false;
            if (c == '\n') {
                ++i;
                continue;
            }
        }
        if (afterSoft_) {
            afterSoft_ = false;
            if (c == '\n') {
                end(sink);
                ++i;
                continue;
            }
            add(kSoftReturn, sink);
        }
        switch (c) {
            case '\r':
                end(sink);
                afterCr_ = true;
                ++i;
                continue;
            case '\n':
                end(sink);
                ++i;
                continue;
            case kSoftReturn:
                afterSoft_ = true;
                ++i;
                continue;
            case '\0':
                add(' ', sink);
                ++i;
                continue;
            default:
                break;
        }
        // A run of plain bytes, taken at once up to the piece's limit.
        std::size_t stop = i + 1;
        const std::size_t limit = i + (maxPiece_ - line_.size());
        while (stop < n && stop < limit) {
            const char d = bytes[stop];
            if (d == '\r' || d == '\n' || d == kSoftReturn || d == '\0') break;
            ++stop;
        }
        line_.append(bytes.data() + i, stop - i);
        i = stop;
        if (line_.size() >= maxPiece_) {
            sink(Piece{line_, !continued_, false});
            line_.clear();
            continued_ = true;
        }
    }
}

template <typename Sink>
void MessageLines::finish(Sink&& sink) {
    if (afterSoft_) add(kSoftReturn, sink);
    afterSoft_ = false;
    if (!line_.empty() || continued_) end(sink);
}

}  // namespace velmora
