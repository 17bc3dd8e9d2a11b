// Fuzzes the .art source reader: the input bytes are one source file beside the real palettes.
#include "../tools/artc/artc.h"
#include "../tools/artc/artsource.cpp"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

// A made-up source path inside assets/art, so `palette base` finds the shipped palettes.
std::string source_path()
{
    std::string here = __FILE__;
    size_t slash = here.find_last_of('/');
    std::string root = slash == std::string::npos ? std::string("..") : here.substr(0, slash) + "/..";
    return root + "/assets/art/img/fuzz.art";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = source_path();
    std::string text((const char*)data, size);
    ArtPicture pic;
    std::string err;
    if (art_parse(path.c_str(), text, &pic, &err)) {
        if (pic.w < 1 || pic.h < 1 || pic.rgb.size() != (size_t)pic.w * pic.h * 3)
            __builtin_trap();
    } else if (err.empty()) {
        __builtin_trap();
    }
    return 0;
}
