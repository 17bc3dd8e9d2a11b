// icon.cpp: the icon maker's picture work: the figure's box, and the figure drawn onto the
// icon's clear square in whole-pixel blocks.
#include "icon.h"

namespace {

struct Box {
    int x, y, w, h;
};

// A 32-bit surface, which any picture blits into and whose pixels are one Uint32 each;
// the icon's has an alpha channel in the top byte, the same colour masks below it.
SDL_Surface* rgb32(int w, int h, Uint32 amask)
{
    return SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 32, 0xff0000, 0x00ff00, 0x0000ff, amask);
}

Uint32* row(SDL_Surface* s, int y)
{
    return reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
}

int is_key(SDL_Surface* s, Uint32 v)
{
    Uint8 r, g, b;
    SDL_GetRGB(v, s->format, &r, &g, &b);
    return r == 255 && g == 255 && b == 255;
}

// The smallest box holding every pixel that is not the white key; w is 0 when none is.
Box figure_box(SDL_Surface* pic)
{
    int x0 = pic->w, y0 = pic->h, x1 = -1, y1 = -1;
    for (int y = 0; y < pic->h; y++)
        for (int x = 0; x < pic->w; x++)
            if (!is_key(pic, row(pic, y)[x])) {
                if (x < x0) x0 = x;
                if (x > x1) x1 = x;
                if (y < y0) y0 = y;
                if (y > y1) y1 = y;
            }
    if (x1 < 0)
        return Box{0, 0, 0, 0};
    return Box{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

// The figure centred on the size x size icon, within the centred room x room square: each
// picture pixel becomes a block of the largest whole number of icon pixels that lets the
// figure's longer side fit (nearest neighbour keeps pixel art sharp), the rest is back. A
// figure larger than the room is sampled down, still nearest neighbour.
void draw_icon(SDL_Surface* pic, Box fig, SDL_Surface* icon, int room, Uint32 back)
{
    const int size = icon->w;
    const int side = fig.w > fig.h ? fig.w : fig.h;
    // Icon pixels per picture pixel as num / den: a whole number, or below 1.
    const int num = side <= room ? room / side : room;
    const int den = side <= room ? 1 : side;
    const int dw = fig.w * num / den, dh = fig.h * num / den;
    const int ox = (size - dw) / 2, oy = (size - dh) / 2;
    for (int y = 0; y < size; y++)
        for (int x = 0; x < size; x++) {
            Uint32 v = back;
            if (x >= ox && x < ox + dw && y >= oy && y < oy + dh) {
                const Uint32 p = row(pic, fig.y + (y - oy) * den / num)[fig.x + (x - ox) * den / num];
                if (!is_key(pic, p))
                    v = p | icon->format->Amask;
            }
            row(icon, y)[x] = v;
        }
}

SDL_Surface* icon_of(SDL_Surface* picture, int size, int maskable, const char** why)
{
    if (picture->w < 1 || picture->h < 1) {
        *why = "the picture has no pixels: no figure to make an icon of";
        return nullptr;
    }
    SDL_Surface* pic = rgb32(picture->w, picture->h, 0);
    SDL_Surface* icon = rgb32(size, size, 0xff000000);
    if (!pic || !icon) {
        *why = "out of memory for the icon";
        SDL_FreeSurface(pic);
        SDL_FreeSurface(icon);
        return nullptr;
    }
    // The key would keep the white out of the copy, and the figure's box needs it there.
    const Uint32 flags = picture->flags & SDL_SRCCOLORKEY, key = picture->format->colorkey;
    SDL_SetColorKey(picture, 0, 0);
    SDL_BlitSurface(picture, nullptr, pic, nullptr);
    if (flags)
        SDL_SetColorKey(picture, flags, key);
    SDL_LockSurface(pic);
    SDL_LockSurface(icon);
    const Box fig = figure_box(pic);
    // A maskable icon's figure keeps inside the circle every mask leaves (its diameter is
    // MASK_SAFE of the side): the square inscribed in it, on the opaque background.
    const int room = maskable ? size * MASK_SAFE_PERMILLE / 1000 * 7071 / 10000 : size;
    const Uint32 back = maskable ? SDL_MapRGBA(icon->format, MASK_BACK_R, MASK_BACK_G, MASK_BACK_B, SDL_ALPHA_OPAQUE)
                                 : SDL_MapRGBA(icon->format, 0, 0, 0, SDL_ALPHA_TRANSPARENT);
    if (fig.w && room > 0)
        draw_icon(pic, fig, icon, room, back);
    SDL_UnlockSurface(icon);
    SDL_UnlockSurface(pic);
    SDL_FreeSurface(pic);
    if (!fig.w) {
        *why = "the picture is all white (the see-through colour): no figure to make an icon of";
        SDL_FreeSurface(icon);
        return nullptr;
    }
    return icon;
}

}  // namespace

SDL_Surface* make_icon(SDL_Surface* picture, int size, const char** why)
{
    return icon_of(picture, size, 0, why);
}

SDL_Surface* make_maskable_icon(SDL_Surface* picture, int size, const char** why)
{
    return icon_of(picture, size, 1, why);
}
