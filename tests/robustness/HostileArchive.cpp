// SPDX-License-Identifier: GPL-3.0-or-later
#include "HostileArchive.h"

#include <zip.h>

#include <stdexcept>

#include "support/TempDir.h"

namespace velmora::test {
namespace {

// Stores the value low byte first, the order ZIP headers use: 3000000000 (0xB2D05E00) becomes 00
// 5E D0 B2. It overwrites four bytes in place without a bounds check, so the caller must keep at +
// 4 within the string.
void PutLong(std::string& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes[at + static_cast<std::size_t>(i)] = static_cast<char>(value >> (8 * i));
}

// Each byte goes through uint8_t first, since a plain char may be signed and a byte of 0x80 or
// more would otherwise set the high bits of the result.
std::uint32_t Word(const std::string& bytes, std::size_t at) {
    return static_cast<std::uint8_t>(bytes[at]) |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[at + 1])) << 8;
}

}  // namespace

void HostileArchive::Write(const std::filesystem::path& archive, const Entries& entries) {
    std::filesystem::remove(archive);
    int error = 0;
    zip_t* zip = zip_open(archive.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!zip) throw std::runtime_error("cannot create " + archive.string());
    for (const auto& [name, bytes] : entries) {
        zip_int64_t added = -1;
        if (!name.empty() && name.back() == '/') {
            added = zip_dir_add(zip, name.c_str(), ZIP_FL_ENC_UTF_8);
        } else {
            // The entries outlive zip_close, so libzip may read them in place.
            zip_source_t* source = zip_source_buffer(zip, bytes.data(), bytes.size(), 0);
            added = source ? zip_file_add(zip, name.c_str(), source, ZIP_FL_ENC_UTF_8) : -1;
            // libzip takes over the source only when the add succeeds; after a failed add it still
            // belongs to this code.
            if (added < 0 && source) zip_source_free(source);
        }
        if (added < 0) {
            zip_discard(zip);
            throw std::runtime_error("cannot add " + name);
        }
    }
    // A failed zip_close leaves the handle open, so it still has to be discarded before the throw.
    if (zip_close(zip) != 0) {
        zip_discard(zip);
        throw std::runtime_error("cannot write " + archive.string());
    }
}

namespace {

// Keeps only the low 16 bits of value; 77 is stored as 4D 00.
void PutWord(std::string& bytes, std::size_t at, std::uint32_t value) {
    bytes[at] = static_cast<char>(value);
    bytes[at + 1] = static_cast<char>(value >> 8);
}

// Offsets of (local header, central header) and width of a field.
struct FieldPlace {
    std::size_t local;
    std::size_t central;
    int width;
};

}  // namespace

void HostileArchive::Patch(const std::filesystem::path& archive, const std::string& name,
                           Field field, std::uint32_t value) {
    // Offsets count from the header's signature. The central header has one more two-byte field
    // near its start, so each of these fields sits two bytes further on there.
    const FieldPlace place = field == Field::Flags    ? FieldPlace{6, 8, 2}
                             : field == Field::Method ? FieldPlace{8, 10, 2}
                                                      : FieldPlace{14, 16, 4};
    std::string bytes = ReadBytes(archive);
    int patched = 0;
    // Tries every byte position instead of following the directory. A central header's fixed part
    // is 46 bytes, so the bound keeps the fixed-offset reads below inside the buffer.
    for (std::size_t at = 0; at + 46 <= bytes.size(); ++at) {
        std::size_t offset = 0;
        if (bytes.compare(at, 4, std::string("PK\x03\x04", 4)) == 0 &&
            Word(bytes, at + 26) == name.size() && bytes.compare(at + 30, name.size(), name) == 0) {
            offset = at + place.local;
        } else if (bytes.compare(at, 4, std::string("PK\x01\x02", 4)) == 0 &&
                   Word(bytes, at + 28) == name.size() &&
                   bytes.compare(at + 46, name.size(), name) == 0) {
            offset = at + place.central;
        } else {
            continue;
        }
        if (place.width == 2) {
            PutWord(bytes, offset, value);
        } else {
            PutLong(bytes, offset, value);
        }
        ++patched;
    }
    // One local and one central header must match. An absent name gives 0 and a name held by two
    // members gives 4; both throw before the file is rewritten.
    if (patched != 2) throw std::runtime_error("cannot find " + name + " in " + archive.string());
    WriteBytes(archive, bytes);
}

void HostileArchive::DeclareSize(const std::filesystem::path& archive, const std::string& name,
                                 std::uint32_t size) {
    std::string bytes = ReadBytes(archive);
    int patched = 0;
    // Local headers: signature PK 3 4, name length at 26, name at 30, size at 22.
    // Central headers: signature PK 1 2, name length at 28, name at 46, size at 24.
    for (std::size_t at = 0; at + 46 <= bytes.size(); ++at) {
        if (bytes.compare(at, 4, std::string("PK\x03\x04", 4)) == 0 &&
            bytes.compare(at + 30, Word(bytes, at + 26), name) == 0 &&
            Word(bytes, at + 26) == name.size()) {
            // Only the unpacked size changes. The packed size at 18 stays, so the member's data is
            // still found where it was.
            PutLong(bytes, at + 22, size);
            ++patched;
        } else if (bytes.compare(at, 4, std::string("PK\x01\x02", 4)) == 0 &&
                   Word(bytes, at + 28) == name.size() &&
                   bytes.compare(at + 46, name.size(), name) == 0) {
            PutLong(bytes, at + 24, size);
            ++patched;
        }
    }
    if (patched != 2) throw std::runtime_error("cannot find " + name + " in " + archive.string());
    WriteBytes(archive, bytes);
}

}  // namespace velmora::test
