#pragma once
// Font files compiled into the program (see cmake/EmbedFonts.cmake).
#include <cstddef>

namespace crisp::fonts {

struct EmbeddedFile {
    const unsigned char* data;
    std::size_t size;  // bytes
};

EmbeddedFile QuicksandRegular();
EmbeddedFile QuicksandBold();

}  // namespace crisp::fonts
