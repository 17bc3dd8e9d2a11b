// fuzz_sheet: the font compiler's sheet reader on arbitrary bytes; a sheet that parses is
// compiled to MXF, loaded as a font and written back as a sheet, which must give the same glyphs.
#include "../tools/mxfc/sheet.h"
#include "../tools/mxfc/sheet.cpp"

#include <cstdint>
#include <cstdio>
#include <unistd.h>

namespace {

// Compiles sh, loads the file and parses the sheet written from the font into back.
bool round_trip(const char* path, const FontSheet& sh, FontSheet* back)
{
    std::vector<Uint8> bytes;
    sheet_to_mxf(sh, &bytes);
    FILE* f = fopen(path, "wb");
    if (!f)
        return false;
    const bool whole = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    if (fclose(f) != 0 || !whole)
        return false;
    SDL_Font* font = SDL_InitFont(path);
    if (!font)
        __builtin_trap();  // mxfc wrote a file its own loader refuses
    std::string text;
    sheet_from_font(font, &text);
    SDL_FreeFont(font);
    std::string err;
    if (!sheet_parse("written.sheet", text, back, &err))
        __builtin_trap();  // the written sheet does not read back
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static char path[64];
    if (!path[0])
        snprintf(path, sizeof path, "/tmp/fuzz_sheet_%d.mxf", static_cast<int>(getpid()));
    const std::string text(reinterpret_cast<const char*>(data), size);
    FontSheet sh;
    std::string err;
    if (!sheet_parse("fuzz.sheet", text, &sh, &err)) {
        if (err.empty())
            __builtin_trap();  // every refusal says why
        return 0;
    }
    FontSheet back;
    const bool read_back = round_trip(path, sh, &back);
    remove(path);  // one file a process, gone between inputs and when the run ends
    if (!read_back)
        return 0;
    if (back.width != sh.width || back.height != sh.height || back.cells != sh.cells)
        __builtin_trap();
    return 0;
}
