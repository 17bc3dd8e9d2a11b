// mkico.cpp: mkico, the Windows program icon: square PNG icons (mkicon's) packed whole into
// one .ico file, one entry a size, as Windows reads icons since Vista.
//   mkico OUT.ico ICON.png...
#include <stb_image.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "io.h"

namespace {

constexpr size_t PNG_MAX = 4u << 20;  // far above a 256-pixel icon
constexpr int ICO_MAX_SIDE = 256;     // an entry's side is one byte, 0 standing for 256
constexpr int ICO_MAX_ENTRIES = 32;

void put16(std::string* out, unsigned v)
{
    out->push_back(char(v & 0xFF));
    out->push_back(char(v >> 8 & 0xFF));
}

void put32(std::string* out, uint32_t v)
{
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3 || argc - 2 > ICO_MAX_ENTRIES) {
        fprintf(stderr, "usage: mkico OUT.ico ICON.png... (1 to %d icons)\n", ICO_MAX_ENTRIES);
        return 2;
    }
    std::string images[ICO_MAX_ENTRIES];
    int sides[ICO_MAX_ENTRIES];
    const int n = argc - 2;
    for (int i = 0; i < n; i++) {
        const char* path = argv[i + 2];
        std::string why;
        if (!io_read(path, PNG_MAX, 0, &images[i], &why)) {
            fprintf(stderr, "mkico: cannot read %s\n", why.c_str());
            return 1;
        }
        int w = 0, h = 0, channels = 0;
        if (!stbi_info_from_memory(reinterpret_cast<const stbi_uc*>(images[i].data()), int(images[i].size()), &w,
                                   &h, &channels) ||
            stbi_is_16_bit_from_memory(reinterpret_cast<const stbi_uc*>(images[i].data()), int(images[i].size()))) {
            fprintf(stderr, "mkico: %s: not an 8-bit PNG picture\n", path);
            return 1;
        }
        if (w != h || w < 1 || w > ICO_MAX_SIDE || images[i].compare(0, 4, "\x89PNG") != 0) {
            fprintf(stderr, "mkico: %s: a PNG of %d x %d pixels; an icon is a square PNG of at most %d\n", path, w, h,
                    ICO_MAX_SIDE);
            return 1;
        }
        sides[i] = w;
    }
    // The icon directory, then each entry's PNG whole.
    std::string ico;
    put16(&ico, 0);  // reserved
    put16(&ico, 1);  // an icon, not a cursor
    put16(&ico, unsigned(n));
    uint32_t at = 6 + 16 * uint32_t(n);
    for (int i = 0; i < n; i++) {
        ico.push_back(char(sides[i] == ICO_MAX_SIDE ? 0 : sides[i]));  // width
        ico.push_back(char(sides[i] == ICO_MAX_SIDE ? 0 : sides[i]));  // height
        ico.push_back(0);  // no palette
        ico.push_back(0);  // reserved
        put16(&ico, 1);    // colour planes
        put16(&ico, 32);   // bits a pixel
        put32(&ico, uint32_t(images[i].size()));
        put32(&ico, at);
        at += uint32_t(images[i].size());
    }
    for (int i = 0; i < n; i++)
        ico += images[i];
    std::string why;
    if (!io_write(argv[1], ico.data(), ico.size(), &why)) {
        fprintf(stderr, "mkico: %s\n", why.c_str());
        return 1;
    }
    return 0;
}
