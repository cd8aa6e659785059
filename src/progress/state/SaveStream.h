#pragma once
// The save file's format: one MS-NRBF stream (the binary object-graph format of .NET's
// BinaryFormatter) whose root is the save record. Files written by the original game, by
// .NET or by Mono read here, and what we write reads there, byte for byte as they write it.
//
// The bytes come from outside (a file anyone can change), so reading trusts nothing: every
// length is checked against what is left before anything is allocated, only the record's
// own three classes (the record, its vector and the list of skins) are ever built, and any
// other stream is refused with a one-line reason.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/files/Files.h"
#include "progress/state/SaveData.h"

namespace crisp {

class SaveStream {
public:
    // Names the stream gives the record's classes and libraries.
    static constexpr std::string_view SAVE_DATA_CLASS = "DataManager+SaveData";
    static constexpr std::string_view VECTOR_CLASS = "DataManager+SerializableVector3";
    static constexpr std::string_view LIST_CLASS =
        "System.Collections.Generic.List`1[[System.Int32, mscorlib, Version=4.0.0.0, Culture=neutral, "
        "PublicKeyToken=b77a5c561934e089]]";
    static constexpr std::string_view LIBRARY = "Crisp, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";

    struct ReadResult {
        SaveData record;
        std::string error;  // empty when the stream held a save record
        bool ok() const { return error.empty(); }
    };

    static Bytes Write(const SaveData& record);
    // Same, into `out` (cleared first), so a caller that writes often reuses one buffer.
    static void WriteTo(const SaveData& record, Bytes& out);
    // The length Write produces for `record`.
    static std::size_t WrittenSize(const SaveData& record);

    // Reads the first stream in `bytes`; anything after its end record is ignored.
    static ReadResult Read(std::span<const std::uint8_t> bytes);
    // The same without the shortcut for streams laid out as ours: what Read answers for
    // every stream, slower. Tests and the fuzzer hold Read to it.
    static ReadResult ReadAnyLayout(std::span<const std::uint8_t> bytes);
};

}  // namespace crisp
