// crisp-save: shows, checks and writes the game's save file (data.morvel).
#include <cstdio>
#include <iostream>
#include <iterator>
#include <string>

#include "crisp-save/SaveJson.h"
#include "platform/files/Files.h"
#include "progress/state/SaveStream.h"

namespace {

constexpr const char* USAGE = "usage: crisp-save show FILE | check FILE | write FILE < record.json";

void Help() {
    std::printf("%s\n\n", USAGE);
    std::printf("  show FILE    print the save record in FILE as JSON\n");
    std::printf("  check FILE   exit 0 when FILE holds a sound save record, else 1 with the reason\n");
    std::printf("  write FILE   write the record given as JSON on standard input to FILE\n");
    std::printf("               (replaced atomically; members left out keep a new record's values)\n");
}

bool Load(const std::string& path, crisp::SaveData& record) {
    auto bytes = crisp::Files::Read(path);
    if (!bytes) {
        std::fprintf(stderr, "%s: cannot be read\n", path.c_str());
        return false;
    }
    auto result = crisp::SaveStream::Read(*bytes);
    if (!result.ok()) {
        std::fprintf(stderr, "%s: %s\n", path.c_str(), result.error.c_str());
        return false;
    }
    record = std::move(result.record);
    return true;
}

int Show(const std::string& path) {
    crisp::SaveData record;
    if (!Load(path, record)) return 1;
    std::printf("%s\n", crisp::SaveJson::ToJson(record).dump(2).c_str());
    return 0;
}

int Check(const std::string& path) {
    crisp::SaveData record;
    if (!Load(path, record)) return 1;
    std::printf("%s: sound\n", path.c_str());
    return 0;
}

int Write(const std::string& path) {
    std::string text((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
    auto json = nlohmann::ordered_json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (json.is_discarded()) {
        std::fprintf(stderr, "crisp-save: standard input is not JSON\n");
        return 1;
    }
    crisp::SaveData record;
    std::string error;
    if (!crisp::SaveJson::FromJson(json, record, error)) {
        std::fprintf(stderr, "crisp-save: %s\n", error.c_str());
        return 1;
    }
    if (!crisp::Files::WriteAtomic(path, crisp::SaveStream::Write(record), &error)) {
        std::fprintf(stderr, "%s: %s\n", path.c_str(), error.c_str());
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
        Help();
        return 0;
    }
    if (argc == 3) {
        std::string command = argv[1];
        if (command == "show") return Show(argv[2]);
        if (command == "check") return Check(argv[2]);
        if (command == "write") return Write(argv[2]);
    }
    std::fprintf(stderr, "%s\n", USAGE);
    return 2;
}
