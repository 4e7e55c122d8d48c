// SPDX-License-Identifier: GPL-3.0-or-later
// Catalogue::Parse on fuzzed .mo files. Beyond reading nothing outside the bytes (the sanitizers
// watch): a catalogue that is read finds every text at most once the same way, and a text it
// has is never empty; one that is refused says so with its origin named.

#include <cstdint>
#include <string>
#include <string_view>

#include "Expect.h"
#include "app/Catalogue.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velmora;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const auto read = Catalogue::Parse(bytes, "fuzz.mo");
    if (!read.ok()) {
        VELMORA_EXPECT(read.error().detail().rfind("fuzz.mo: ", 0) == 0,
                       "a refusal does not name the file");
        return 0;
    }
    const Catalogue& catalogue = *read.value();
    // Every string of the file looked up as a text: each NUL-ended run of bytes.
    std::size_t start = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '\0') continue;
        const std::string_view text(bytes.data() + start, i - start);
        const auto found = catalogue.find(text);
        VELMORA_EXPECT(!found || !found->empty(), "an empty translation is found");
        VELMORA_EXPECT(found == catalogue.find(text), "find is not a function of its text");
        start = i + 1;
    }
    VELMORA_EXPECT(!catalogue.find(""), "the header is found as a text");
    return 0;
}
