// fuzz_tiled: the Tiled map reader on arbitrary bytes, TMX or JSON (input starting with '{',
// after blanks, is read as JSON). Whatever it accepts must write back as a TMX map (in each
// layer encoding) and a JSON map that read to the same record.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tiled.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    size_t first = text.find_first_not_of(" \t\r\n");
    int format = first != std::string::npos && text[first] == '{' ? TILED_JSON : TILED_TMX;
    std::vector<_Level> a(1), b(1);
    std::string err;
    if (!read_tiled_map(text, format, &a[0], &err)) {
        if (err.empty())
            abort();
        return 0;
    }
    for (int f : {TILED_TMX, TILED_JSON})
        for (int d : {DATA_CSV, DATA_BASE64, DATA_ZLIB, DATA_GZIP}) {
            if (f == TILED_JSON && d != DATA_CSV)
                continue;
            std::string back = write_tiled_map(&a[0], f, "kit", d);
            if (!read_tiled_map(back, f, &b[0], &err) || memcmp(&a[0], &b[0], sizeof(_Level)) != 0)
                abort();
        }
    return 0;
}
