// main.cpp: grdc, the level compiler: "build" turns a level text into a .grd file and
// "text" turns any .grd file back into a level text.
#include <cstdio>
#include <string>
#include <vector>

#include "level_text.h"

namespace {

bool read_file(const char* path, std::string* out)
{
    FILE* f = fopen(path, "rb");
    if (!f)
        return false;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0)
        out->append(buf, n);
    bool ok = !ferror(f);
    fclose(f);
    return ok;
}

bool write_file(const char* path, const void* data, size_t n)
{
    FILE* f = fopen(path, "wb");
    if (!f)
        return false;
    bool ok = fwrite(data, 1, n, f) == n;
    ok = fclose(f) == 0 && ok;
    return ok;
}

int build(const char* in, const char* out)
{
    std::string text;
    if (!read_file(in, &text)) {
        fprintf(stderr, "grdc: cannot read %s\n", in);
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
    if (!write_file(out, bytes.data(), bytes.size())) {
        fprintf(stderr, "grdc: cannot write %s\n", out);
        return 1;
    }
    return 0;
}

int text(const char* in, const char* out)
{
    std::string bytes;
    if (!read_file(in, &bytes)) {
        fprintf(stderr, "grdc: cannot read %s\n", in);
        return 1;
    }
    std::vector<_Level> level(1);
    level_from_bytes(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), &level[0]);
    std::string t = write_level_text(&level[0]);
    if (!write_file(out, t.data(), t.size())) {
        fprintf(stderr, "grdc: cannot write %s\n", out);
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
