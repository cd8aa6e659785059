// Feeds arbitrary bytes to the save-stream reader. It must refuse them with a reason or
// read a record; a record read must write a stream that reads back as the same record and
// writes the same bytes again; and the shortcut for our own layout must agree with the
// full reader.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "progress/state/SaveStream.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using crisp::SaveStream;
    auto read = SaveStream::Read(std::span(data, size));
    // The shortcut for our own layout must answer as the full reader does.
    auto full = SaveStream::ReadAnyLayout(std::span(data, size));
    if (read.ok() != full.ok() || read.error != full.error) std::abort();
    if (read.ok() && !crisp::SameRecord(read.record, full.record)) std::abort();
    if (!read.ok()) {
        if (read.error.empty()) std::abort();
        return 0;
    }
    crisp::Bytes written = SaveStream::Write(read.record);
    auto again = SaveStream::Read(written);
    if (!again.ok() || !crisp::SameRecord(again.record, read.record)) std::abort();
    if (SaveStream::Write(again.record) != written) std::abort();
    return 0;
}
