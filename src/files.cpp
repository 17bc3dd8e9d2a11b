// files.cpp: opening data files (regular files only, never waiting) and the BMP header
// check that every picture passes before SDL decodes it.
#include "files.h"

#include <cstdint>
#include <cstring>

#include "SDL_mxf.h"
#include "platform.h"

// Opening ------------------------------------------------------------------------------

// How a file is opened without waiting is the operating system's business (platform.cpp).
FILE* open_regular(const char* path)
{
    long long size = 0;
    return platform_open_regular(path, &size);
}

// The BMP header -------------------------------------------------------------------------

// Byte offsets in the file header and the info header that follows it.
static constexpr size_t BF_OFF_BITS = 10;   // where the pixels start
static constexpr size_t BI_SIZE = 14;       // the info header's own length
static constexpr size_t FILE_HEAD = 14;     // the file header's length
static constexpr Uint32 CORE_HEAD = 12;     // the old OS/2 info header: 16-bit sides
static constexpr Uint32 INFO_HEAD = 40;     // the Windows info header and its longer kin
static constexpr size_t CORE_WIDTH = 18, CORE_HEIGHT = 20, CORE_BITS = 24;
static constexpr size_t INFO_WIDTH = 18, INFO_HEIGHT = 22, INFO_BITS = 28;
static constexpr size_t INFO_COMPRESSION = 30, INFO_COLOURS = 46;
static constexpr Uint32 BI_RGB = 0, BI_RLE8 = 1, BI_RLE4 = 2, BI_BITFIELDS = 3;
static constexpr long long RLE_END_BYTES = 2;  // the shortest run-length stream: its end mark
// The pictures of a data tree may decode to PICTURE_BUDGET bytes in all; a run-length picture,
// whose file says nothing of its size, may take a share of it: one 8-bit byte a pixel.
static constexpr long long PICTURE_BUDGET = 64LL << 20;
static constexpr long long PICTURE_FILES = 64;  // the game loads 46 and keeps room for more
static constexpr long long RUN_LENGTH_MAX_PIXELS = PICTURE_BUDGET / PICTURE_FILES;
static_assert(RUN_LENGTH_MAX_PIXELS == 1048576, "the message names the share");
static_assert(INFO_COLOURS + 4 <= BMP_HEAD_BYTES && BMP_HEAD_BYTES == FILE_HEAD + INFO_HEAD,
              "the check reads the file header and the Windows info header");

static Uint32 le16(const Uint8* p)
{
    return Uint32(p[0]) | Uint32(p[1]) << 8;
}

static Uint32 le32(const Uint8* p)
{
    return Uint32(p[0]) | Uint32(p[1]) << 8 | Uint32(p[2]) << 16 | Uint32(p[3]) << 24;
}

static int known_depth(Uint32 bits)
{
    return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

// Run-length pictures are bottom-up 8- or 4-bit ones; bit fields come with 16 or 32 bits.
static int known_compression(Uint32 compression, Uint32 bits, long long height)
{
    switch (compression) {
    case BI_RGB: return 1;
    case BI_RLE8: return bits == 8 && height > 0;
    case BI_RLE4: return bits == 4 && height > 0;
    case BI_BITFIELDS: return bits == 16 || bits == 32;
    default: return 0;
    }
}

const char* bmp_header_fault(const Uint8* head, size_t n, long long size)
{
    if (n < BI_SIZE + 4 || head[0] != 'B' || head[1] != 'M')
        return "not a BMP file";
    const long long info = le32(head + BI_SIZE);
    if (info != CORE_HEAD && info < INFO_HEAD)
        return "an info header of unknown length";
    const long long fields = info == CORE_HEAD ? CORE_HEAD : INFO_HEAD;  // the ones read below
    if (static_cast<long long>(FILE_HEAD) + info > size ||
        static_cast<long long>(n) < static_cast<long long>(FILE_HEAD) + fields)
        return "a header longer than the file";
    long long width, height;
    Uint32 bits, compression = BI_RGB, colours = 0;
    if (info == CORE_HEAD) {
        width = le16(head + CORE_WIDTH);
        height = le16(head + CORE_HEIGHT);
        bits = le16(head + CORE_BITS);
    } else {
        width = int32_t(le32(head + INFO_WIDTH));
        height = int32_t(le32(head + INFO_HEIGHT));
        bits = le16(head + INFO_BITS);
        compression = le32(head + INFO_COMPRESSION);
        colours = le32(head + INFO_COLOURS);
    }
    const long long rows = height < 0 ? -height : height;
    if (width < 1 || width > PICTURE_MAX_SIDE)
        return "a width of 0 or more than 4096 pixels";
    if (rows < 1 || rows > PICTURE_MAX_SIDE)
        return "a height of 0 or more than 4096 pixels";
    if (!known_depth(bits))
        return "a depth other than 1, 4, 8, 16, 24 or 32 bits";
    if (!known_compression(compression, bits, height))
        return "a compression SDL does not read";
    if (bits <= 8 && colours > (Uint32(1) << bits))
        return "more colours than its depth can index";
    const long long start = le32(head + BF_OFF_BITS);
    if (compression == BI_RLE8 || compression == BI_RLE4) {
        // A run-length stream may leave pixels out, so its length bounds nothing: a few bytes
        // may claim the largest sides. Such a picture gets its share of the budget instead.
        if (start + RLE_END_BYTES > size)
            return "pixels past the end of the file";
        if (width * rows > RUN_LENGTH_MAX_PIXELS)
            return "a run-length picture of more than 1048576 pixels";
        return nullptr;
    }
    const long long row_bytes = (width * bits + 31) / 32 * 4;
    if (start > size || row_bytes * rows > size - start)
        return "pixels past the end of the file";
    return nullptr;
}

// Loading pictures --------------------------------------------------------------------------

// The game never blends: a picture is opaque wherever it is not white, and white is see-through
// by the colour key. A picture that comes with an alpha channel (the compatibility layer gives
// one to a 32-bit BMP whenever its fourth bytes are not all 0, plain or not) would be blended
// by SDL's blit with whatever that byte holds, while the mirrored blit copies colours and
// compares the key alpha included, so the two facings drew differently. Such a picture is
// copied into the same layout without alpha; the browser's pictures, which its blit never
// blends, keep theirs (normalise_pixels then makes them opaque).
static SDL_Surface* drop_alpha(SDL_Surface* s)
{
    const SDL_PixelFormat* f = s->format;
    if (!f->Amask || !(s->flags & SDL_SRCALPHA) || f->palette)
        return s;
    SDL_Surface* out = SDL_CreateRGBSurface(SDL_SWSURFACE, s->w, s->h, f->BitsPerPixel, f->Rmask, f->Gmask,
                                            f->Bmask, 0);
    const Uint8* in = static_cast<const Uint8*>(lock(s));
    Uint8* px = out ? static_cast<Uint8*>(lock(out)) : nullptr;
    const int copied = in && px && out->format->BytesPerPixel == f->BytesPerPixel;
    if (copied)
        for (int y = 0; y < s->h; y++)
            memcpy(px + size_t(y) * out->pitch, in + size_t(y) * s->pitch, size_t(s->w) * f->BytesPerPixel);
    if (out)
        unlock(out);
    unlock(s);
    SDL_FreeSurface(s);
    if (!copied) {
        SDL_FreeSurface(out);
        SDL_SetError("no memory for the picture without alpha");
        return nullptr;
    }
    return out;
}

// Bits of a pixel that hold no channel (the fourth byte of a 32-bit pixel without alpha, the
// top bit of a 5-5-5 one) come as the file has them, and some writers fill them: they are
// cleared. Alpha bits that stay (the browser's) are set, as SDL_MapRGB sets them. Then every
// white pixel holds exactly the value its format maps white to, so the white key finds it in
// SDL's keyed blit and in the mirrored blit alike. Colours do not change.
static void normalise_pixels(SDL_Surface* s)
{
    const SDL_PixelFormat* f = s->format;
    const int size = f->BytesPerPixel;
    if (f->palette || (size != 2 && size != 4))
        return;
    const Uint32 colour = f->Rmask | f->Gmask | f->Bmask;
    const Uint32 all = size == 4 ? 0xFFFFFFFF : 0xFFFF;
    if ((colour & all) == all)
        return;
    if (Uint8* px = static_cast<Uint8*>(lock(s))) {
        for (int y = 0; y < s->h; y++) {
            Uint8* row = px + size_t(y) * s->pitch;
            for (int x = 0; x < s->w; x++) {
                if (size == 4)
                    reinterpret_cast<Uint32*>(row)[x] = (reinterpret_cast<Uint32*>(row)[x] & colour) | f->Amask;
                else
                    reinterpret_cast<Uint16*>(row)[x] = Uint16((reinterpret_cast<Uint16*>(row)[x] & colour) | f->Amask);
            }
        }
    }
    unlock(s);
}

// A palette may hold pure white more than once; a colour key keys one index, the one
// SDL_MapRGB gives for white. The pixels of every other white entry are moved to that index,
// so all white is see-through (the colours stay the same: both entries are white).
static void one_white(SDL_Surface* s)
{
    const SDL_PixelFormat* f = s->format;
    if (!f->palette || f->BytesPerPixel != 1)
        return;
    const SDL_Palette* p = f->palette;
    const Uint32 key = SDL_MapRGB(f, 255, 255, 255);
    auto white = [p](Uint32 i) {
        return i < Uint32(p->ncolors) && p->colors[i].r == 255 && p->colors[i].g == 255 && p->colors[i].b == 255;
    };
    if (!white(key))
        return;
    Uint8 to[256];
    int moves = 0;
    for (Uint32 i = 0; i < 256; i++) {
        to[i] = Uint8(i);
        if (i != key && white(i)) {
            to[i] = Uint8(key);
            moves = 1;
        }
    }
    if (!moves)
        return;
    if (Uint8* px = static_cast<Uint8*>(lock(s)))
        for (int y = 0; y < s->h; y++)
            for (Uint8* q = px + size_t(y) * s->pitch, *end = q + s->w; q < end; q++)
                *q = to[*q];
    unlock(s);
}

SDL_Surface* load_picture_rw(SDL_RWops* rw, long long size)
{
    if (!rw)
        return nullptr;
    Uint8 head[BMP_HEAD_BYTES] = {};
    const int got = SDL_RWread(rw, head, 1, sizeof head);
    const char* fault = got < 0 ? "cannot be read" : bmp_header_fault(head, size_t(got), size);
    if (!fault && SDL_RWseek(rw, 0, RW_SEEK_SET) != 0)
        fault = "cannot be read again from its start";
    if (fault) {
        SDL_SetError("%s", fault);
        SDL_RWclose(rw);
        return nullptr;
    }
    return settle_picture(SDL_LoadBMP_RW(rw, 1));
}

SDL_Surface* settle_picture(SDL_Surface* s)
{
    if (s)
        s = drop_alpha(s);
    if (s) {
        normalise_pixels(s);
        one_white(s);
    }
    return s;
}

SDL_Surface* load_picture_mem(const void* data, size_t size)
{
    if (size > size_t(INT32_MAX))
        return nullptr;
    return load_picture_rw(SDL_RWFromConstMem(data, int(size)), (long long)size);
}

SDL_Surface* load_picture(const char* path)
{
    long long size = 0;
    FILE* f = platform_open_regular(path, &size);
    if (!f) {
        SDL_SetError("%s: not a regular file that can be opened", path ? path : "(null)");
        return nullptr;
    }
    SDL_RWops* rw = SDL_RWFromFP(f, 1);
    if (!rw) {
        fclose(f);
        return nullptr;
    }
    SDL_Surface* s = load_picture_rw(rw, size);
    if (!s) {
        char why[256];
        snprintf(why, sizeof why, "%s", SDL_GetError());
        SDL_SetError("%s: %s", path, why);
    }
    return s;
}
