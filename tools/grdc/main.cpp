// main.cpp: grdc, the level compiler: "build" turns a level text or a Tiled map into a .grd
// file, "text" turns any .grd file back into a level text, and "tmx" and "tmj" write any
// level as a Tiled map.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "io.h"
#include "level_text.h"
#include "text.h"
#include "tiled.h"

namespace {

// A bound on a level text far above any real one: the writer's longest text, every cell on a
// 'cell' and a 'reserved' line, is under 400 KB.
constexpr size_t LEVEL_TEXT_MAX = 4u << 20;

// A Tiled map is a few hundred kilobytes; this leaves room for any a designer saves.
constexpr size_t MAP_LIMIT = 16 << 20;

enum { AS_TEXT, AS_RECORD };  // how a file that is not a Tiled map is read

bool ends_with(const std::string& s, const char* end)
{
    const size_t n = strlen(end);
    return s.size() > n && s.compare(s.size() - n, n, end) == 0;
}

// What a file holds, told by its content for a message: a TMX map, a Tiled JSON map, XML or
// JSON of another kind, or nothing of the two.
const char* content_name(const std::string& bytes)
{
    const int c = tiled_content_of(bytes);
    if (c == CONTENT_XML)
        return bytes.find("<map") != std::string::npos ? "a TMX map (XML)" : "XML";
    if (c == CONTENT_JSON)
        return bytes.find("\"type\": \"map\"") != std::string::npos || bytes.find("\"type\":\"map\"") != std::string::npos
                   ? "a Tiled JSON map"
                   : "JSON";
    return nullptr;
}

// The name says what a file is and grdc reads it so; a file whose content is another kind is
// refused saying what it holds (a TMX saved as .xml, a .tmj holding XML, a map as .txt).
bool content_matches(const char* in, int format, bool record, const std::string& bytes)
{
    const int c = tiled_content_of(bytes);
    const char* holds = content_name(bytes);
    const char* fix = nullptr;
    if (format == TILED_TMX && c != CONTENT_XML)
        fix = c == CONTENT_JSON ? "a TMX map is XML: save a JSON map as .tmj" : "a TMX map is XML";
    else if (format == TILED_JSON && c != CONTENT_JSON)
        fix = c == CONTENT_XML ? "a JSON map is JSON: save a TMX map as .tmx" : "a JSON map is JSON";
    else if (format == TILED_NONE && !record && c != CONTENT_OTHER)
        fix = "a level text is not; name a Tiled map .tmx (XML) or .tmj (JSON)";
    else if (format == TILED_NONE && record && holds && (!strcmp(holds, "a TMX map (XML)") || !strcmp(holds, "a Tiled JSON map")) &&
             !ends_with(in, ".grd"))
        fix = "name a Tiled map .tmx (XML) or .tmj (JSON)";
    if (!fix)
        return true;
    fprintf(stderr, "%s: this file holds %s: %s\n", in, holds ? holds : "neither XML nor JSON", fix);
    return false;
}

// Reads a level from in: a Tiled map when its name ends in .tmx or .tmj, otherwise a level
// text (AS_TEXT) or a level file read as the game reads it, to its first LEVEL_BYTES bytes
// however long (AS_RECORD); a content of another kind than the name's is refused. Faults and
// warnings are told on stderr.
bool read_level(const char* in, int plain, _Level* l)
{
    const int format = tiled_format_of(in);
    const bool record = format == TILED_NONE && plain == AS_RECORD;
    std::string bytes, why, err;
    if (!io_read(in, record ? LEVEL_BYTES : format != TILED_NONE ? MAP_LIMIT : LEVEL_TEXT_MAX, record,
                 &bytes, &why)) {
        fprintf(stderr, "grdc: cannot read %s\n", why.c_str());
        return false;
    }
    if (!content_matches(in, format, record, bytes))
        return false;
    if (record) {
        level_from_bytes(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), l);
        return true;
    }
    std::vector<std::string> warnings;
    bool ok = format == TILED_NONE ? parse_level_text(bytes, l, &err, &warnings) : read_tiled_map(bytes, format, l, &err, in);
    for (const std::string& w : warnings)
        fprintf(stderr, "%s:%s\n", in, w.c_str());
    if (!ok)
        fprintf(stderr, format == TILED_NONE ? "%s:%s\n" : "%s: %s\n", in, err.c_str());
    return ok;
}

// Writes size bytes to out through io_write, telling a failure.
int write_out(const char* out, const void* data, size_t size)
{
    std::string why;
    if (!io_write(out, data, size, &why)) {
        fprintf(stderr, "grdc: %s\n", why.c_str());
        return 1;
    }
    return 0;
}

// The kit folder as the map at out names it: relative to the map's own folder.
std::string kit_from(const char* kit, const char* out)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path k = fs::absolute(kit, ec), dir = fs::absolute(out, ec).parent_path();
    fs::path rel = fs::relative(k, dir, ec);
    if (ec || rel.empty())
        return k.lexically_normal().string();
    return rel == "." ? std::string() : rel.string();
}

// grdc tmx|tmj IN OUT [--kit DIR] [--data csv|base64|zlib|gzip]
int tiled(int format, int argc, char** argv)
{
    const char* kit = nullptr;
    int data = DATA_CSV;
    for (int i = 4; i < argc; i++) {
        if (!strcmp(argv[i], "--kit") && i + 1 < argc) {
            kit = argv[++i];
        } else if (!strcmp(argv[i], "--data") && i + 1 < argc && format == TILED_TMX) {
            std::string d = argv[++i];
            data = d == "csv" ? DATA_CSV : d == "base64" ? DATA_BASE64 : d == "zlib" ? DATA_ZLIB : d == "gzip" ? DATA_GZIP : -1;
            if (data < 0)
                return 2;
        } else {
            return 2;
        }
    }
    // The map's tilesets point into the kit: a folder without it would point nowhere.
    if (kit) {
        std::error_code ec;
        for (const char* set : {KIT_TILES, KIT_FIGURES, KIT_SOLID})
            if (!std::filesystem::is_regular_file(std::filesystem::path(kit) / (std::string(set) + ".tsx"), ec)) {
                fprintf(stderr, "grdc: --kit %s: not the Tiled kit's folder (no %s.tsx there): name the kit the build "
                                "makes, build/tiled\n", text_visible(kit).c_str(), set);
                return 1;
            }
    }
    // Anything but a map or a .grd file is a level text.
    const std::string in = argv[2];
    const bool grd = ends_with(in, ".grd");
    std::vector<_Level> level(1);
    if (!read_level(argv[2], grd ? AS_RECORD : AS_TEXT, &level[0]))
        return 1;
    const std::string map = write_tiled_map(&level[0], format, kit ? kit_from(kit, argv[3]) : std::string(), data);
    return write_out(argv[3], map.data(), map.size());
}

// grdc build: a level text or a Tiled map to a level file.
int build(const char* in, const char* out)
{
    std::vector<_Level> level(1);
    if (!read_level(in, AS_TEXT, &level[0]))
        return 1;
    std::vector<unsigned char> bytes(LEVEL_BYTES);
    level_to_bytes(&level[0], bytes.data());
    return write_out(out, bytes.data(), bytes.size());
}

// grdc text: a level file or a Tiled map to a level text.
int text(const char* in, const char* out)
{
    std::vector<_Level> level(1);
    if (!read_level(in, AS_RECORD, &level[0]))
        return 1;
    const std::string t = write_level_text(&level[0]);
    return write_out(out, t.data(), t.size());
}

}  // namespace

int main(int argc, char** argv)
{
    std::string cmd = argc > 1 ? argv[1] : "";
    if (argc == 4 && cmd == "build")
        return build(argv[2], argv[3]);
    if (argc == 4 && cmd == "text")
        return text(argv[2], argv[3]);
    int r = 2;
    if (argc >= 4 && (cmd == "tmx" || cmd == "tmj"))
        r = tiled(cmd == "tmx" ? TILED_TMX : TILED_JSON, argc, argv);
    if (r == 2)
        fprintf(stderr, "usage: grdc build IN.txt|IN.tmx|IN.tmj OUT.grd\n       grdc text IN.grd|IN.tmx|IN.tmj OUT.txt\n"
                        "       grdc tmx IN OUT.tmx [--kit DIR] [--data csv|base64|zlib|gzip]\n"
                        "       grdc tmj IN OUT.tmj [--kit DIR]\n"
                        "(IN: a .grd, a level text, a .tmx or a .tmj)\n");
    return r;
}
