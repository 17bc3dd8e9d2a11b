// main.cpp: grdc, the level compiler: "build" turns a level text into a .grd file and
// "text" turns any .grd file back into a level text.
#include <cstdio>
#include <string>
#include <vector>

#include "io.h"
#include "level_text.h"

namespace {

// A bound on a level text far above any real one: the writer's longest text, every cell on a
// 'cell' and a 'reserved' line, is under 400 KB.
constexpr size_t LEVEL_TEXT_MAX = 4u << 20;

int build(const char* in, const char* out)
{
    std::string text, why;
    if (!io_read(in, LEVEL_TEXT_MAX, 0, &text, &why)) {
        fprintf(stderr, "grdc: cannot read %s\n", why.c_str());
        return 1;
    }
    std::vector<_Level> level(1);
    std::string err;
    std::vector<std::string> warnings;
    bool parsed = parse_level_text(text, &level[0], &err, &warnings);
    for (const std::string& w : warnings)
        fprintf(stderr, "%s:%s\n", in, w.c_str());
    if (!parsed) {
        fprintf(stderr, "%s:%s\n", in, err.c_str());
        return 1;
    }
    std::vector<unsigned char> bytes(LEVEL_BYTES);
    level_to_bytes(&level[0], bytes.data());
    if (!io_write(out, bytes.data(), bytes.size(), &why)) {
        fprintf(stderr, "grdc: %s\n", why.c_str());
        return 1;
    }
    return 0;
}

int text(const char* in, const char* out)
{
    // As the game reads a level: its first LEVEL_BYTES bytes, however long the file.
    std::string bytes, why;
    if (!io_read(in, LEVEL_BYTES, 1, &bytes, &why)) {
        fprintf(stderr, "grdc: cannot read %s\n", why.c_str());
        return 1;
    }
    std::vector<_Level> level(1);
    level_from_bytes(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), &level[0]);
    std::string t = write_level_text(&level[0]);
    if (!io_write(out, t.data(), t.size(), &why)) {
        fprintf(stderr, "grdc: %s\n", why.c_str());
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    std::string cmd = argc > 1 ? argv[1] : "";
    if (argc == 4 && cmd == "build")
        return build(argv[2], argv[3]);
    if (argc == 4 && cmd == "text")
        return text(argv[2], argv[3]);
    fprintf(stderr, "usage: grdc build IN.txt OUT.grd\n       grdc text IN.grd OUT.txt\n");
    return 2;
}
