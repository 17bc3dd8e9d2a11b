// paint.cpp: the large pictures, painted from code: the title, the background and the crest.
#include "artc.h"

#include <cstring>

int paint_picture(const char* name, ArtPicture* pic)
{
    if (strcmp(name, "logo") && strcmp(name, "bg") && strcmp(name, "crest"))
        return 0;
    int crest = !strcmp(name, "crest");
    pic->w = crest ? 128 : 640;
    pic->h = crest ? 128 : 480;
    pic->rgb.assign((size_t)pic->w * pic->h * 3, 40);
    return 1;
}
