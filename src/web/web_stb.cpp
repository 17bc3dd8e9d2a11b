// web_stb.cpp: stb_image, in the copy emscripten ships, with its BMP reader alone: the
// web layer decodes every picture with it (web_load_bmp_rw).
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_BMP
#define STBI_NO_STDIO
#include <stb_image.h>
