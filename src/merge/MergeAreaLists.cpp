#include "merge/MergeAreaLists.h"

#include <optional>
#include <string>

#include "merge/AreaOrderedMerge.h"
#include "packet/RecordIo.h"

namespace velmora {
namespace {

// One side of the merge: its file and its current area record (none once exhausted).
class AreaList {
public:
    explicit AreaList(const std::filesystem::path& path) : path_(path), file_(path) {}

    Status openAtFirstArea(InfHeader& header) {
        if (!file_.isOpen()) return Status::Fail("cannot open " + path_.string());
        const auto got = ReadInfHeader(file_, header);
        if (got == ReadResult::Failed) return Status::Fail("cannot read " + path_.string());
        if (got == ReadResult::EndOfFile) return Status::Fail(path_.string() + " has no header");
        return advance();
    }
    Status advance() {
        InfAreaRecord next;
        switch (ReadAreaRecord(file_, next)) {
            case ReadResult::Record:
                current_ = next;
                return Status::Ok();
            case ReadResult::EndOfFile:
                current_.reset();
                return Status::Ok();
            case ReadResult::Failed:
                break;
        }
        return Status::Fail("cannot read " + path_.string());
    }
    const std::optional<InfAreaRecord>& current() const { return current_; }
    std::optional<std::string_view> number() const {
        if (!current_) return std::nullopt;
        return current_->areaNumber();
    }

private:
    std::filesystem::path path_;
    InputFile file_;
    std::optional<InfAreaRecord> current_;
};

}  // namespace

Status MergeAreaLists(const std::filesystem::path& sourceInf,
                      const std::filesystem::path& destinationInf,
                      const std::filesystem::path& outputInf, InfHeader& sourceHeader) {
    AreaList source(sourceInf);
    AreaList destination(destinationInf);
    InfHeader destinationHeader;  // read only to reach the first area record
    if (auto s = source.openAtFirstArea(sourceHeader); !s) return s;
    if (auto s = destination.openAtFirstArea(destinationHeader); !s) return s;

    OutputFile out(outputInf, OutputFile::Mode::Create);
    WriteInfHeader(out, sourceHeader);
    while (source.current() || destination.current()) {
        switch (NextAreaTake(source.number(), destination.number())) {
            case AreaTake::Destination:
                WriteAreaRecord(out, *destination.current());
                if (auto s = destination.advance(); !s) return s;
                break;
            case AreaTake::Both:
                WriteAreaRecord(out, *source.current());
                if (auto s = source.advance(); !s) return s;
                if (auto s = destination.advance(); !s) return s;
                break;
            case AreaTake::Source:
                WriteAreaRecord(out, *source.current());
                if (auto s = source.advance(); !s) return s;
                break;
        }
        if (!out.ok()) break;  // failures are sticky; stop reading early
    }
    if (!out.close()) return Status::IoFail("cannot write " + outputInf.string(), out.error());
    return Status::Ok();
}

}  // namespace velmora
