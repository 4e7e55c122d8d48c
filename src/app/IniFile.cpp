// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/IniFile.h"

#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>

#include "base/NameCase.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

// Reads and edits a settings file as a plain list of lines, parsed afresh on each call, with
// nothing cached between calls. A lookup loads the lines, finds the section's span and then the
// key inside it; a write follows the same path, changes or inserts single lines, and puts the
// whole list back through a temporary file. Lines that are neither headers nor keys are carried
// along untouched. There is no locking here, so two writers at once can lose one another's
// changes.
constexpr std::string_view kBlanks = " \t";

std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(kBlanks);
    // Text of blanks alone has no first character to keep; without this exit the arithmetic below
    // would run on npos.
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(kBlanks);
    return text.substr(first, last - first + 1);
}

// The file as lines without their line ends. Remembers whether it used CR LF.
struct Lines {
    std::vector<std::string> lines;
    bool crlf = false;
};

// nullopt when the file exists but cannot be read; no lines when it does not exist.
std::optional<Lines> readLines(const fs::path& file) {
    Lines out;
    std::error_code ec;
    const auto status = fs::status(file, ec);
    // A missing file counts as an empty one, which is how write comes to create it.
    if (status.type() == fs::file_type::not_found) return out;
    // A directory or a file whose status cannot be had is refused, so write never takes it for
    // empty and replaces it.
    if (status.type() != fs::file_type::regular) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) return std::nullopt;
    std::size_t start = 0;
    // The text "a\n\nb\n" gives the lines "a", "" and "b": the last line end closes a line and
    // does not open an empty one.
    while (start < text.size()) {
        auto end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
            // The first line alone decides for the whole file; one with mixed line ends is written
            // back with that line's kind throughout.
            if (out.lines.empty()) out.crlf = true;
        }
        out.lines.push_back(std::move(line));
        start = end + 1;
    }
    return out;
}

// The section's name when the line is a section header.
std::optional<std::string_view> sectionName(std::string_view line) {
    const auto text = trimmed(line);
    if (text.empty() || text.front() != '[') return std::nullopt;
    const auto close = text.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    // Whatever follows the bracket is ignored, so " [ Paths ] x" names the section "Paths".
    return trimmed(text.substr(1, close - 1));
}

// The key's name when the line is a "key=value" line.
std::optional<std::string_view> keyName(std::string_view line) {
    const auto text = trimmed(line);
    // A line starting with a semicolon is a comment, even if it holds an equals sign.
    if (text.empty() || text.front() == ';') return std::nullopt;
    const auto equals = text.find('=');
    if (equals == std::string_view::npos) return std::nullopt;
    return trimmed(text.substr(0, equals));
}

// Where a section's lines lie: its header and the line after its last line.
struct SectionSpan {
    std::size_t header;
    std::size_t end;
};

std::optional<SectionSpan> findSection(const std::vector<std::string>& lines,
                                       std::string_view section) {
    // The first section of that name wins; a later one with the same name is not searched.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto name = sectionName(lines[i]);
        if (!name || !EqualsIgnoreCase(*name, section)) continue;
        std::size_t end = i + 1;
        while (end < lines.size() && !sectionName(lines[end])) ++end;
        return SectionSpan{i, end};
    }
    return std::nullopt;
}

std::optional<std::size_t> findKey(const std::vector<std::string>& lines, SectionSpan span,
                                   std::string_view key) {
    // Starts below the header, and the first of duplicate keys wins, for reading and writing
    // alike.
    for (std::size_t i = span.header + 1; i < span.end; ++i) {
        const auto name = keyName(lines[i]);
        if (name && EqualsIgnoreCase(*name, key)) return i;
    }
    return std::nullopt;
}

// A value never spans lines: it stops at the first line end.
std::string oneLine(std::string_view value) {
    // With no line end in the value, npos makes substr take it all. Cutting here keeps a value
    // from adding lines of its own to the file.
    return std::string(value.substr(0, value.find_first_of("\r\n")));
}

void setKey(std::vector<std::string>& lines, std::string_view section, std::string_view key,
            std::string_view value) {
    const std::string line = std::string(key) + "=" + oneLine(value);
    auto span = findSection(lines, section);
    if (!span) {
        // Sets a new section off with one blank line, unless the file is empty or already ends in
        // one.
        if (!lines.empty() && !trimmed(lines.back()).empty()) lines.emplace_back();
        lines.push_back("[" + std::string(section) + "]");
        lines.push_back(line);
        return;
    }
    if (const auto at = findKey(lines, *span, key)) {
        // The whole line is replaced, so the key takes the caller's spelling and any blanks around
        // the equals sign go.
        lines[*at] = line;
        return;
    }
    // After the section's last line that is not blank, so the blank line before the next
    // section stays where it is.
    std::size_t at = span->end;
    while (at > span->header + 1 && trimmed(lines[at - 1]).empty()) --at;
    // With the header at 0, a key at 1, a blank line at 2 and the end at 3, the new line goes in
    // at 2. An empty section gets it right below its header.
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), line);
}

Status replaceFile(const fs::path& file, const std::string& content) {
    fs::path temporary = file;
    temporary += ".tmp";
    {
        // The inner block closes the stream before the rename, so the file is complete under its
        // temporary name first.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(content.data(), static_cast<std::streamsize>(content.size()));
        // Flushing first brings errors of buffered data, such as a full disk, into the check
        // below.
        out.flush();
        if (!out) {
            std::error_code ignored;
            fs::remove(temporary, ignored);
            return Status::IoFail("cannot write " + temporary.string());
        }
    }
    std::error_code ec;
    fs::rename(temporary, file, ec);
    if (ec) {
        std::error_code ignored;
        fs::remove(temporary, ignored);
        return Status::IoFail("cannot rename " + temporary.string(), ec.value());
    }
    return Status::Ok();
}

}  // namespace

std::optional<std::string> IniFile::find(std::string_view section, std::string_view key,
                                         std::size_t maxLength) const {
    const auto content = readLines(file_);
    // An unreadable file looks the same as an absent key here, so read then falls back to its
    // default.
    if (!content) return std::nullopt;
    const auto span = findSection(content->lines, section);
    if (!span) return std::nullopt;
    const auto at = findKey(content->lines, *span, key);
    if (!at) return std::nullopt;
    const std::string_view line = content->lines[*at];
    // findKey matched only lines with an equals sign, so one is there. The first one splits the
    // line: "k = a=b" gives "a=b".
    const auto value = trimmed(line.substr(line.find('=') + 1));
    return std::string(value.substr(0, maxLength));
}

std::string IniFile::read(std::string_view section, std::string_view key,
                          std::string_view defaultValue, std::size_t maxLength) const {
    if (auto value = find(section, key, maxLength)) return *value;
    return std::string(defaultValue.substr(0, maxLength));
}

Status IniFile::write(std::string_view section, const std::vector<Entry>& entries) const {
    auto content = readLines(file_);
    // Stopping here keeps settings that could not be read from being overwritten by the new keys
    // alone.
    if (!content) return Status::IoFail("cannot read " + file_.string());
    // Entries are applied in order to the same lines, so a key given twice keeps its last value,
    // and all of them reach the disk in one replacement.
    for (const auto& [key, value] : entries) setKey(content->lines, section, key, value);
    const std::string_view lineEnd = content->crlf ? "\r\n" : "\n";
    std::ostringstream text;
    for (const auto& line : content->lines) text << line << lineEnd;
    return replaceFile(file_, text.str());
}

Status IniFile::write(std::string_view section, std::string_view key,
                      std::string_view value) const {
    return write(section, {Entry{std::string(key), std::string(value)}});
}

}  // namespace velmora
