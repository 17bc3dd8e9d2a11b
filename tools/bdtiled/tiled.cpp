// tiled.cpp: levels as Tiled maps (TMX and JSON, see docs/levels.md): the reader, through
// pugixml, nlohmann-json and zlib, and the writer.
//
// The reader takes a map as Tiled draws it or refuses it: whatever would put a figure or a
// tile elsewhere in the game than on Tiled's canvas (a layer offset, a figure tileset's
// alignment or tile offset, a class against its tile's picture) is refused with its place,
// and so is a figure covering a solid cell. The map's frame (orientation, tile size, size) is
// checked before any layer data is read, and a JSON map's nesting before it is parsed.
#include "tiled.h"

// The reader checks every value's type before it takes it, so nothing would throw; without
// exceptions a slip aborts (and the fuzzer finds it) rather than unwinding.
#define JSON_NOEXCEPTION
#include <nlohmann/json.hpp>
#include <pugixml.hpp>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <vector>

#include "game.h"
#include "io.h"
#include "text.h"

namespace {

using json = nlohmann::json;

constexpr int TILE = CELL_PIXELS;                  // a tile is 16 x 16 pixels
// The top four bits of a gid. resolve refuses a tile with one of them set, and apply_template
// carries them over from a template, so that they are refused there as well.
constexpr uint32_t GID_FLAGS = 0xF0000000u;        // Tiled's flip and rotation bits
constexpr int FIGURE_COLS = HERO_COLUMNS;          // the hero and a grandma: 2 x 4 cells
constexpr int FIGURE_ROWS = HERO_ROWS;
constexpr int HERO_LAST_COLUMN = VIEW_COLUMNS - FIGURE_COLS;  // 28: whole in the first view
// Far deeper than any map Tiled writes (a property of a class in a class is 8 or so), and
// shallow enough that a file of brackets cannot make the parser build millions of values.
constexpr int JSON_DEPTH_MAX = 64;
// A tileset or a template beside a map: a few kilobytes.
constexpr size_t SIDE_FILE_MAX = 1 << 20;
// A cell's solid value is stored in one byte, so the text properties may not give more.
constexpr int MAX_SOLID = 255;
// Each line of the 'reserved' property is a cell number and this many bytes.
constexpr int RESERVED_BYTES = 3;
// A full layer of 334 x 24 gids at four bytes, 32064 bytes. It bounds what the decoders take in,
// and a quarter of it, 8016, is the largest number of tiles.
constexpr size_t LAYER_BYTES = static_cast<size_t>(MAP_COLUMNS_TILED) * MAP_ROWS_TILED * 4;
constexpr int LAST_TILE = TILE_SLOTS - 1;

// The three kit tilesets count from 0 because check_map uses them as indexes; KIT_UNKNOWN has to
// be refused before that.
enum Kit { KIT_UNKNOWN = -1, KIT_T, KIT_F, KIT_S };
// LAYER_OTHER is an image layer or a type not known here: build_level passes over it. A group is
// kept apart because it is refused.
enum LayerKind { LAYER_TILE, LAYER_OBJECT, LAYER_OTHER, LAYER_GROUP };
// What an object is, as opposed to the picture numbers FIGURE_*: the several item pictures are all
// FIG_ITEM.
enum Figure { FIG_NONE, FIG_HERO, FIG_GRANDMA, FIG_ITEM };

// A map as both formats give it, before anything is checked.
struct Prop {
    std::string name;
    // json_props puts a '?' before the type when the stored value is of another kind; prop_type
    // turns that into a message if the level reads the property.
    std::string type;   // "string", "int", ... as Tiled names them
    std::string value;  // as text
};

// An object's fields a template can give: which ones the map's object sets itself.
enum { SET_NAME = 1, SET_CLASS = 2, SET_GID = 4, SET_W = 8, SET_H = 16, SET_ROTATION = 32, SET_VISIBLE = 64 };

// An object as the map gives it, then completed in place by apply_template and label_object.
// Positions and sizes are in pixels.
struct Obj {
    long long id;
    std::string name;
    std::string cls;    // its type (class); "" takes its tile's
    bool has_gid;
    // Still with the flip bits, and in the numbering of the map's tilesets.
    uint32_t gid;
    // With a gid, y is the object's bottom edge; without one it is the top. place_object evens
    // this out.
    double x, y, w, h, rotation;
    bool visible;
    // Bits for presence, not for values: a field written with its default still wins over the
    // template's.
    int set;            // SET_* of the fields the map gives
    std::string tmpl;   // the template it comes from, as the map names it
    // Empty until label_object has run; object_place falls back on the name until then.
    std::string label;  // how messages name it: 'name', or its figure when it has none
    std::vector<Prop> props;
};

// One layer of either format. data is filled for tile layers and objects for object layers; the
// other one stays empty.
struct Layer {
    long long id;
    std::string name;
    int kind;
    long long width, height;
    bool visible;
    double offx, offy;
    // Row by row from the top left, 0 for an empty cell, which is not the order of the level's own
    // cells.
    std::vector<uint32_t> data;
    std::vector<Obj> objects;
};

// A tileset as the map refers to it. The readers leave kit unknown, and check_map sets it from the
// name before a gid is looked up.
struct Tileset {
    long long firstgid;
    std::string name;
    std::string source;  // an external one's file, as the map names it
    int kit;
    // While false, check_map tries the external file, and a file that cannot be read leaves the
    // fields below at their neutral values.
    bool read;           // its own fields are known (embedded, or its file was read)
    std::string align;   // objectalignment; "" unspecified
    double offx, offy;   // tileoffset
    std::vector<std::pair<long long, std::string>> types;  // tile id, its type (class)
};

// What read_tmx and read_json both produce, so that build_level need not know the format.
struct Map {
    std::string orientation;
    long long width, height, tilewidth, tileheight;
    bool infinite;
    std::string dir;  // the map's folder, for its tilesets' and templates' files; "" for none
    std::vector<Prop> props;
    std::vector<Tileset> tilesets;
    std::vector<Layer> layers;
};

// The kit figure a tile object of picture p draws, in pixels.
int figure_w(int p)
{
    // p indexes the table directly, so it has to be a figure number that resolve or the writer has
    // already bounded.
    return KIT_FIGURE_TABLE[p].columns * CELL_PIXELS;
}
int figure_h(int p)
{
    return KIT_FIGURE_TABLE[p].rows * CELL_PIXELS;
}

// Returns false so that a check can report and leave in one statement. err has to point at a
// string; what it held is replaced.
bool fail(std::string* err, const std::string& where, const std::string& what)
{
    *err = where + ": " + what;
    return false;
}

// A name or value from the map as a message quotes it: no byte of it can drive the terminal.
std::string in_quotes(const std::string& s)
{
    return "'" + text_visible(s) + "'";
}

std::string layer_place(const Layer& l)
{
    return "layer " + std::to_string(l.id) + " " + in_quotes(l.name);
}

std::string num(double v)
{
    // %g drops needless zeros: 16.0 is shown as 16 and 16.5 as 16.5.
    char buf[48];
    snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

// An object by its id, its name or (Insert Tile names none) its figure, and where it lies.
std::string object_place(const Obj& o)
{
    // The label comes first, then the name. The fallback matters to apply_template, which reports
    // places before label_object has run.
    std::string label = !o.label.empty() ? o.label : o.name.empty() ? "(unnamed)" : in_quotes(o.name);
    return "object " + std::to_string(o.id) + " " + label + " at pixel " + num(o.x) + "," + num(o.y);
}

std::string cell_place(const Layer& l, long long col, long long row)
{
    return layer_place(l) + ", column " + std::to_string(col) + ", row " + std::to_string(row);
}

// A whole decimal number from lo to hi: "12" and "12 " pass, "12x" does not. v is written on
// success alone.
bool whole(const char* s, long long lo, long long hi, long long* v)
{
    if (!s || !*s)
        return false;
    char* end = nullptr;
    // strtoll reports an overflow through errno and does not clear it, so an old error would fail
    // a good number.
    errno = 0;
    long long n = strtoll(s, &end, 10);
    while (end && (*end == ' ' || *end == '\t' || *end == '\n' || *end == '\r'))
        end++;
    if (errno || !end || *end || n < lo || n > hi)
        return false;
    *v = n;
    return true;
}

// The text must end with the number, trailing blanks included. strtod also reads "inf" and "nan",
// which the test for finite values turns away before they reach the position checks.
bool real(const char* s, double* v)
{
    if (!s || !*s)
        return false;
    char* end = nullptr;
    double d = strtod(s, &end);
    if (!end || *end || !std::isfinite(d))
        return false;
    *v = d;
    return true;
}

// Exact names only: a renamed tileset is KIT_UNKNOWN, and check_map refuses the map.
int kit_of(const std::string& name)
{
    if (name == KIT_TILES)
        return KIT_T;
    if (name == KIT_FIGURES)
        return KIT_F;
    if (name == KIT_SOLID)
        return KIT_S;
    return KIT_UNKNOWN;
}

// An external tileset is known by its file's name: "../kit/brambledash-tiles.tsx".
std::string source_name(const std::string& source)
{
    // Without a slash find_last_of gives npos, and adding 1 wraps it to 0, so the whole text is
    // kept. Both kinds of slash count, since a map may come from Windows.
    std::string s = source.substr(source.find_last_of("/\\") + 1);
    for (const char* ext : {".tsx", ".tsj", ".json"}) {
        // The extension is cut only when something stands before it.
        size_t n = strlen(ext);
        if (s.size() > n && s.compare(s.size() - n, n, ext) == 0)
            return s.substr(0, s.size() - n);
    }
    return s;
}

// Layer data ------------------------------------------------------------------------------

int b64_value(unsigned char c)
{
    // The digit's value from 0 to 63, or -1 for a character outside the alphabet; blanks and '='
    // are dealt with by the caller.
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

// Collects six bits a digit and gives out a byte whenever eight are there. "TWFu" becomes "Man":
// after T and W there are 12 bits, the upper 8 are 'M', and 4 wait for the next digit.
bool b64_decode(const std::string& in, std::string* out)
{
    out->clear();
    uint32_t acc = 0;
    int bits = 0, pad = 0;
    for (unsigned char c : in) {
        if (c == ' ' || c == '\n' || c == '\r' || c == '\t')
            continue;
        // Padding may only stand at the end: a digit after it fails below, and more than two fail
        // at the return. Missing padding is accepted.
        if (c == '=') {
            pad++;
            continue;
        }
        int v = b64_value(c);
        if (v < 0 || pad)
            return false;
        // Bits already given out are shifted up and off the top in time; the mask below takes just
        // the eight wanted.
        acc = (acc << 6) | static_cast<uint32_t>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out->push_back(static_cast<char>((acc >> bits) & 0xFF));
        }
        // Checked while decoding, so a huge text stops soon after the size of a layer. Compressed
        // data is held to the same bound before it is inflated.
        if (out->size() > LAYER_BYTES)
            return false;
    }
    return pad <= 2;
}

// The reverse of b64_decode, without line breaks.
std::string b64_encode(const std::string& in)
{
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    for (; i + 2 < in.size(); i += 3) {
        uint32_t v = (uint32_t(uint8_t(in[i])) << 16) | (uint32_t(uint8_t(in[i + 1])) << 8) | uint8_t(in[i + 2]);
        for (int k = 3; k >= 0; k--)
            out += digits[(v >> (6 * k)) & 63];
    }
    // One byte left over gives two digits and "==", two give three digits and "=", so the length
    // is a multiple of four.
    if (i < in.size()) {
        uint32_t v = uint32_t(uint8_t(in[i])) << 16;
        if (i + 1 < in.size())
            v |= uint32_t(uint8_t(in[i + 1])) << 8;
        out += digits[(v >> 18) & 63];
        out += digits[(v >> 12) & 63];
        out += i + 1 < in.size() ? digits[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

// Inflates a zlib (gzip 0) or gzip (gzip 1) stream of at most LAYER_BYTES bytes.
bool inflate_all(const std::string& in, bool gzip, std::string* out)
{
    z_stream z;
    memset(&z, 0, sizeof z);
    // 15 is zlib's largest window, and 16 added to it asks for a gzip header in place of the zlib
    // one.
    if (inflateInit2(&z, gzip ? 15 + 16 : 15) != Z_OK)
        return false;
    // One byte more than a full layer. A stream that needs more room than this does not reach its
    // end, so the size of the output is bounded whatever the input claims.
    out->assign(LAYER_BYTES + 1, '\0');
    // The cast serves zlib's non-const pointer type; inflate reads the input and does not write to
    // it.
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    z.avail_in = static_cast<uInt>(in.size());
    z.next_out = reinterpret_cast<Bytef*>(&(*out)[0]);
    z.avail_out = static_cast<uInt>(out->size());
    // One call has to do the whole stream: a cut, damaged or overlong one returns something other
    // than Z_STREAM_END, and the caller treats it as a failure.
    int r = inflate(&z, Z_FINISH);
    size_t got = out->size() - z.avail_out;
    inflateEnd(&z);
    out->resize(got);
    return r == Z_STREAM_END;
}

std::string deflate_all(const std::string& in, bool gzip)
{
    // With room for the bound, only memory can fail here; running out of it ends the tools
    // everywhere else too, so it ends them here, said.
    z_stream z;
    memset(&z, 0, sizeof z);
    if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, gzip ? 15 + 16 : 15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        fprintf(stderr, "out of memory compressing a layer\n");
        abort();
    }
    // deflateBound promises room for a single deflate call with Z_FINISH, which is why there is no
    // loop below. The unused rest is cut off after it.
    std::string out(deflateBound(&z, static_cast<uLong>(in.size())) + 32, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    z.avail_in = static_cast<uInt>(in.size());
    z.next_out = reinterpret_cast<Bytef*>(&out[0]);
    z.avail_out = static_cast<uInt>(out.size());
    if (deflate(&z, Z_FINISH) != Z_STREAM_END) {
        fprintf(stderr, "out of memory compressing a layer\n");
        abort();
    }
    out.resize(out.size() - z.avail_out);
    deflateEnd(&z);
    return out;
}

// Base64 text, compressed as named ("", "zlib", "gzip"), into the layer's gids.
bool decode_b64(const std::string& text, const std::string& compression, Layer* l, std::string* err)
{
    // raw is the decoded text, bytes the gids' bytes; they are the same when no compression is
    // named.
    std::string raw, bytes;
    if (!b64_decode(text, &raw))
        return fail(err, layer_place(*l), "the layer data is not base64 (or longer than a map's)");
    if (compression.empty()) {
        bytes = raw;
    } else if (compression == "zlib" || compression == "gzip") {
        if (!inflate_all(raw, compression == "gzip", &bytes))
            return fail(err, layer_place(*l), "the layer data is not whole " + compression +
                                                  " data of at most a map's size");
    } else {
        return fail(err, layer_place(*l), "compression " + in_quotes(compression) +
                                              " is not read: save the map with CSV, base64, zlib or gzip");
    }
    // Makes the loop below end evenly, as it reads four bytes at a time without another check.
    if (bytes.size() % 4)
        return fail(err, layer_place(*l), "the layer data is not a whole number of tiles");
    // A gid is stored with its lowest byte first, whatever the machine: the bytes 5, 1, 0, 0 are
    // 261.
    for (size_t i = 0; i < bytes.size(); i += 4)
        l->data.push_back(uint32_t(uint8_t(bytes[i])) | uint32_t(uint8_t(bytes[i + 1])) << 8 |
                          uint32_t(uint8_t(bytes[i + 2])) << 16 | uint32_t(uint8_t(bytes[i + 3])) << 24);
    return true;
}

// Reads runs of digits with blanks around them and a comma after them. The comma may be missing,
// so line ends and a trailing comma do no harm; a sign or a letter is refused.
bool decode_csv(const std::string& text, Layer* l, std::string* err)
{
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && strchr(" \t\r\n", text[i]))
            i++;
        if (i >= text.size())
            break;
        size_t start = i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9')
            i++;
        long long v;
        // The largest gid, 4294967295, has ten digits, so a longer run is refused before it is
        // converted. An empty run means that something other than a digit stands here.
        if (i == start || i - start > 10 || !whole(text.substr(start, i - start).c_str(), 0, UINT32_MAX, &v))
            return fail(err, layer_place(*l), "the CSV layer data holds something other than tile numbers");
        // Tested before the push, so that the list stops at 8016 entries however long the text is.
        if (l->data.size() == LAYER_BYTES / 4)
            return fail(err, layer_place(*l), "the layer data holds more tiles than a map");
        l->data.push_back(static_cast<uint32_t>(v));
        while (i < text.size() && strchr(" \t\r\n", text[i]))
            i++;
        if (i < text.size() && text[i] == ',')
            i++;
    }
    return true;
}

// The map's frame, checked before its layers are read: a map of another size, orientation or
// tile size (Tiled's New Map gives 100 x 100 of 32 pixels) is told so, not by its data.
bool check_frame(const Map& m, std::string* err)
{
    // The first difference found is the one told, and the size comes last: a map made with other
    // settings altogether hears of its orientation or tile size first.
    if (m.orientation != "orthogonal")
        return fail(err, "map", "the orientation is " + in_quotes(m.orientation) + ": Brambledash maps are orthogonal");
    if (m.tilewidth != TILE || m.tileheight != TILE)
        return fail(err, "map", "tiles of " + std::to_string(m.tilewidth) + " x " + std::to_string(m.tileheight) +
                                    " pixels: Brambledash tiles are 16 x 16 (Map > Map Properties, Tile Width and Height)");
    if (m.infinite)
        return fail(err, "map", "the map is infinite: make it a fixed size of 24 rows (Map > Map Properties)");
    // Narrower than a full level is allowed, and build_level walls off the columns that are
    // missing. The height is fixed, because a cell's number depends on it.
    if (m.height != MAP_ROWS_TILED || m.width < 1 || m.width > MAP_COLUMNS_TILED)
        return fail(err, "map", "the map is " + std::to_string(m.width) + " x " + std::to_string(m.height) +
                                    " tiles: a level is 24 rows and 1 to 334 columns (Map > Resize Map)");
    return true;
}

// TMX -----------------------------------------------------------------------------------------

bool xml_int(const pugi::xml_node& n, const char* attr, long long dflt, long long lo, long long hi,
             const std::string& where, long long* v, std::string* err)
{
    // A missing attribute takes dflt without a range check, so dflt may lie outside lo to hi. This
    // is how a missing map width becomes 0 and is then refused by check_frame.
    pugi::xml_attribute a = n.attribute(attr);
    if (!a) {
        *v = dflt;
        return true;
    }
    if (!whole(a.value(), lo, hi, v))
        return fail(err, where, std::string(attr) + " " + in_quotes(a.value()) + " is not a whole number from " +
                                    std::to_string(lo) + " to " + std::to_string(hi));
    return true;
}

// A missing attribute is 0, and so is one on a null node, for which pugixml returns an empty
// attribute.
bool xml_real(const pugi::xml_node& n, const char* attr, const std::string& where, double* v, std::string* err)
{
    pugi::xml_attribute a = n.attribute(attr);
    *v = 0;
    if (a && !real(a.value(), v))
        return fail(err, where, std::string(attr) + " " + in_quotes(a.value()) + " is not a number");
    return true;
}

// The type defaults to "string", as Tiled leaves it out for text.
void xml_props(const pugi::xml_node& n, std::vector<Prop>* out)
{
    for (pugi::xml_node p : n.child("properties").children("property")) {
        Prop pr;
        pr.name = p.attribute("name").value();
        pr.type = p.attribute("type") ? p.attribute("type").value() : "string";
        // Tiled writes a value with line breaks as the element's text.
        pr.value = p.attribute("value") ? p.attribute("value").value() : p.text().get();
        out->push_back(pr);
    }
}

// Three forms are read: CSV, base64 and, with no encoding named, one <tile> element for each cell.
// A missing <data> element ends with no tiles, and read_tile_layer refuses the layer by its count.
bool xml_layer_data(const pugi::xml_node& d, Layer* l, std::string* err)
{
    std::string enc = d.attribute("encoding").value(), comp = d.attribute("compression").value();
    if (enc == "csv")
        return decode_csv(d.text().get(), l, err);
    if (enc == "base64")
        return decode_b64(d.text().get(), comp, l, err);
    if (!enc.empty())
        return fail(err, layer_place(*l), "encoding " + in_quotes(enc) + " is not read: use CSV or base64");
    if (d.child("chunk"))
        return fail(err, layer_place(*l), "the layer is in chunks: the map is infinite");
    for (pugi::xml_node t : d.children("tile")) {
        long long gid;
        if (!xml_int(t, "gid", 0, 0, UINT32_MAX, layer_place(*l), &gid, err))
            return false;
        if (l->data.size() == LAYER_BYTES / 4)
            return fail(err, layer_place(*l), "the layer data holds more tiles than a map");
        l->data.push_back(static_cast<uint32_t>(gid));
    }
    return true;
}

// Reads the object as it stands: nothing is said here about its figure or place, and a field left
// out has its default until apply_template fills it.
bool xml_object(const pugi::xml_node& o, const std::string& lwhere, Obj* ob, std::string* err)
{
    long long gid, visible;
    if (!xml_int(o, "id", 0, 0, INT32_MAX, lwhere + ", an object", &ob->id, err))
        return false;
    ob->name = o.attribute("name").value();
    // The class is stored under either name, depending on Tiled's version.
    ob->cls = o.attribute("type") ? o.attribute("type").value() : o.attribute("class").value();
    // Built as soon as the id and name are known, so that the messages for the other fields can
    // name the object.
    std::string where = lwhere + ", object " + std::to_string(ob->id) + " " + in_quotes(ob->name);
    if (!xml_int(o, "gid", 0, 0, UINT32_MAX, where, &gid, err) || !xml_real(o, "x", where, &ob->x, err) ||
        !xml_real(o, "y", where, &ob->y, err) || !xml_real(o, "width", where, &ob->w, err) ||
        !xml_real(o, "height", where, &ob->h, err) || !xml_real(o, "rotation", where, &ob->rotation, err) ||
        !xml_int(o, "visible", 1, 0, 1, where, &visible, err))
        return false;
    // Presence counts, not the value: an object with gid 0 is still a tile object, and resolve
    // then refuses it.
    ob->has_gid = o.attribute("gid");
    ob->gid = static_cast<uint32_t>(gid);
    ob->visible = visible;
    ob->tmpl = o.attribute("template").value();
    // Notes which fields the map wrote. Without this a width of 0 from a missing attribute could
    // not be told from one that was meant.
    ob->set = (o.attribute("name") ? SET_NAME : 0) | (o.attribute("type") || o.attribute("class") ? SET_CLASS : 0) |
              (ob->has_gid ? SET_GID : 0) | (o.attribute("width") ? SET_W : 0) | (o.attribute("height") ? SET_H : 0) |
              (o.attribute("rotation") ? SET_ROTATION : 0) | (o.attribute("visible") ? SET_VISIBLE : 0);
    xml_props(o, &ob->props);
    return true;
}

// A tileset's own fields, from a <tileset> in a map or a .tsx file.
bool xml_tileset_fields(const pugi::xml_node& t, const std::string& where, Tileset* ts, std::string* err)
{
    // Used for embedded tilesets and for .tsx files alike; where tells the two apart in messages.
    ts->align = t.attribute("objectalignment").value();
    // Without a <tileoffset> this is a null node, and both offsets read as 0.
    pugi::xml_node off = t.child("tileoffset");
    if (!xml_real(off, "x", where, &ts->offx, err) || !xml_real(off, "y", where, &ts->offy, err))
        return false;
    for (pugi::xml_node tile : t.children("tile")) {
        long long id;
        if (!xml_int(tile, "id", 0, 0, INT32_MAX, where, &id, err))
            return false;
        std::string type = tile.attribute("type") ? tile.attribute("type").value() : tile.attribute("class").value();
        // Tiles without a class are left out: check_map has nothing to hold against their picture.
        if (!type.empty())
            ts->types.push_back({id, type});
    }
    // Tells check_map that there is no file to look for.
    ts->read = true;
    return true;
}

// Fills m from the text: first the frame, then properties, tilesets and layers in the order of the
// document. The meaning of names and tiles is left to build_level.
bool read_tmx(const std::string& text, Map* m, std::string* err)
{
    pugi::xml_document doc;
    pugi::xml_parse_result r = doc.load_buffer(text.data(), text.size());
    if (!r) {
        // pugixml gives a byte offset; the line is one more than the line breaks before it. The
        // offset is held to the text's length so that the count stays inside it.
        long long line = 1 + std::count(text.begin(), text.begin() + std::min<size_t>(r.offset, text.size()), '\n');
        return fail(err, "line " + std::to_string(line), std::string("not XML: ") + r.description());
    }
    pugi::xml_node map = doc.child("map");
    if (!map) {
        // A tileset or a template is easily taken for a map, so these two roots are named in the
        // message.
        const char* root = doc.document_element().name();
        return fail(err, "map", std::string("an XML file whose root is <") + text_visible(root) + ">" +
                                    (!strcmp(root, "tileset") ? ", a tileset" : !strcmp(root, "template") ? ", a template" : "") +
                                    ": not a TMX map");
    }
    m->orientation = map.attribute("orientation").value();
    long long inf;
    // A missing size reads as 0, which check_frame refuses, so no separate message is needed for
    // it.
    if (!xml_int(map, "width", 0, 0, INT32_MAX, "map", &m->width, err) ||
        !xml_int(map, "height", 0, 0, INT32_MAX, "map", &m->height, err) ||
        !xml_int(map, "tilewidth", 0, 0, INT32_MAX, "map", &m->tilewidth, err) ||
        !xml_int(map, "tileheight", 0, 0, INT32_MAX, "map", &m->tileheight, err) ||
        !xml_int(map, "infinite", 0, 0, 1, "map", &inf, err))
        return false;
    m->infinite = inf;
    // Before the layers, so a map of the wrong kind is told so and its data is not decoded.
    if (!check_frame(*m, err))
        return false;
    xml_props(map, &m->props);
    for (pugi::xml_node t : map.children("tileset")) {
        Tileset ts;
        ts.kit = KIT_UNKNOWN;
        ts.read = false;
        ts.offx = ts.offy = 0;
        if (!xml_int(t, "firstgid", 1, 1, UINT32_MAX, "a tileset", &ts.firstgid, err))
            return false;
        ts.source = t.attribute("source").value();
        // An external tileset has no name in the map: the name comes from its file, so
        // "../kit/brambledash-tiles.tsx" gives brambledash-tiles.
        ts.name = t.attribute("source") ? source_name(ts.source) : t.attribute("name").value();
        if (!t.attribute("source") && !xml_tileset_fields(t, "tileset " + in_quotes(ts.name), &ts, err))
            return false;
        m->tilesets.push_back(ts);
    }
    // Goes over the children in document order, so layers of different kinds keep their order
    // among each other. Tilesets, properties and unknown elements are skipped.
    for (pugi::xml_node n : map.children()) {
        std::string tag = n.name();
        if (tag != "layer" && tag != "objectgroup" && tag != "imagelayer" && tag != "group")
            continue;
        Layer l;
        if (!xml_int(n, "id", 0, 0, INT32_MAX, "a layer", &l.id, err))
            return false;
        l.name = n.attribute("name").value();
        l.kind = tag == "layer" ? LAYER_TILE : tag == "objectgroup" ? LAYER_OBJECT
                 : tag == "group" ? LAYER_GROUP : LAYER_OTHER;
        long long visible;
        if (!xml_int(n, "width", 0, 0, INT32_MAX, layer_place(l), &l.width, err) ||
            !xml_int(n, "height", 0, 0, INT32_MAX, layer_place(l), &l.height, err) ||
            !xml_int(n, "visible", 1, 0, 1, layer_place(l), &visible, err) ||
            !xml_real(n, "offsetx", layer_place(l), &l.offx, err) || !xml_real(n, "offsety", layer_place(l), &l.offy, err))
            return false;
        l.visible = visible;
        // The layer's place in messages needs its id and name, which is why its data is read after
        // them.
        if (l.kind == LAYER_TILE && !xml_layer_data(n.child("data"), &l, err))
            return false;
        if (l.kind == LAYER_OBJECT)
            for (pugi::xml_node o : n.children("object")) {
                Obj ob;
                if (!xml_object(o, layer_place(l), &ob, err))
                    return false;
                l.objects.push_back(ob);
            }
        m->layers.push_back(l);
    }
    return true;
}

// JSON ----------------------------------------------------------------------------------------

bool json_int(const json& j, const char* key, long long dflt, long long lo, long long hi,
              const std::string& where, long long* v, std::string* err)
{
    // As xml_int: a missing key takes dflt without a range check. A fraction, a text or null is
    // refused, even when it would read as a whole number.
    auto it = j.find(key);
    if (it == j.end()) {
        *v = dflt;
        return true;
    }
    bool ok = false;
    // nlohmann counts an unsigned number as an integer too, so this has to be asked first. The
    // value is compared before it is converted, as one above the signed range would turn negative.
    // This needs a hi of 0 or more.
    if (it->is_number_unsigned()) {
        uint64_t u = it->get<uint64_t>();
        ok = u <= static_cast<uint64_t>(hi);
        *v = ok ? static_cast<long long>(u) : 0;
    } else if (it->is_number_integer()) {
        *v = it->get<long long>();
        ok = true;
    }
    if (!ok || *v < lo || *v > hi)
        return fail(err, where, std::string(key) + " is not a whole number from " + std::to_string(lo) +
                                    " to " + std::to_string(hi));
    return true;
}

// Whole numbers are accepted as well, since is_number covers both kinds.
bool json_real(const json& j, const char* key, const std::string& where, double* v, std::string* err)
{
    auto it = j.find(key);
    *v = 0;
    if (it == j.end())
        return true;
    if (!it->is_number())
        return fail(err, where, std::string(key) + " is not a number");
    *v = it->get<double>();
    return true;
}

// A value of another type counts as missing and gives an empty text. Asking get for a string where
// there is none would abort the program, because exceptions are turned off.
std::string json_str(const json& j, const char* key)
{
    auto it = j.find(key);
    return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Turns each value into the text that TMX would hold, so that the checks after it serve both
// formats. A list that is malformed fails at once; a value of the wrong kind is only marked.
bool json_props(const json& j, const std::string& where, std::vector<Prop>* out, std::string* err)
{
    auto it = j.find("properties");
    if (it == j.end())
        return true;
    if (!it->is_array())
        return fail(err, where, "properties is not a list");
    for (const json& p : *it) {
        if (!p.is_object())
            return fail(err, where, "a property is not an object");
        Prop pr;
        pr.name = json_str(p, "name");
        pr.type = p.contains("type") ? json_str(p, "type") : "string";
        auto v = p.find("value");
        if (v == p.end())
            pr.value = "";
        else if (v->is_string())
            pr.value = v->get<std::string>();
        else if (v->is_number_integer() || v->is_number_unsigned() || v->is_boolean())
            pr.value = v->dump();
        else if (v->is_number())
            pr.value = num(v->get<double>());
        else if (pr.type != "class")
            pr.type = "?" + pr.type;  // a value of another kind: only a property the level reads minds
        // A class's value (its members) is no level's: kept as an empty "class" property.
        // A mismatch of declared and stored kind is the property's own fault.
        if ((pr.type == "int" || pr.type == "object") && !(v != p.end() && (v->is_number_integer() || v->is_number_unsigned())))
            pr.type = "?" + pr.type;
        // Text is the type the level's line properties need, so a number declared as a string is
        // marked as well.
        if (pr.type == "string" && v != p.end() && !v->is_string())
            pr.type = "?string";
        out->push_back(pr);
    }
    return true;
}

// The data is either a plain list of numbers or, as a text, base64 with an optional compression.
// CSV does not exist as a text here.
bool json_layer_data(const json& j, Layer* l, std::string* err)
{
    auto d = j.find("data");
    if (d == j.end()) {
        if (j.contains("chunks"))
            return fail(err, layer_place(*l), "the layer is in chunks: the map is infinite");
        return fail(err, layer_place(*l), "the tile layer has no data");
    }
    if (d->is_string()) {
        std::string enc = json_str(j, "encoding");
        if (enc != "base64")
            return fail(err, layer_place(*l), "the layer data is text but its encoding is not base64");
        return decode_b64(d->get<std::string>(), json_str(j, "compression"), l, err);
    }
    if (!d->is_array())
        return fail(err, layer_place(*l), "the layer data is neither a list nor base64 text");
    for (const json& g : *d) {
        // A negative number has to be caught before it is read as unsigned, where it would become
        // a huge gid.
        if (!g.is_number_unsigned() && !(g.is_number_integer() && g.get<long long>() >= 0))
            return fail(err, layer_place(*l), "the layer data holds something other than tile numbers");
        uint64_t u = g.get<uint64_t>();
        // Checked in 64 bits, since the cast below would cut a larger number down to some valid
        // gid.
        if (u > UINT32_MAX)
            return fail(err, layer_place(*l), "a tile number is larger than Tiled's");
        if (l->data.size() == LAYER_BYTES / 4)
            return fail(err, layer_place(*l), "the layer data holds more tiles than a map");
        l->data.push_back(static_cast<uint32_t>(u));
    }
    return true;
}

// The counterpart of xml_object, filling the same fields and the same SET_* bits, so that
// templates work alike in both formats.
bool json_object(const json& o, const std::string& lwhere, Obj* ob, std::string* err)
{
    if (!o.is_object())
        return fail(err, lwhere, "an object that is not one");
    long long gid;
    if (!json_int(o, "id", 0, 0, INT32_MAX, lwhere + ", an object", &ob->id, err))
        return false;
    ob->name = json_str(o, "name");
    ob->cls = o.contains("type") ? json_str(o, "type") : json_str(o, "class");
    std::string where = lwhere + ", object " + std::to_string(ob->id) + " " + in_quotes(ob->name);
    if (!json_int(o, "gid", 0, 0, UINT32_MAX, where, &gid, err) || !json_real(o, "x", where, &ob->x, err) ||
        !json_real(o, "y", where, &ob->y, err) || !json_real(o, "width", where, &ob->w, err) ||
        !json_real(o, "height", where, &ob->h, err) || !json_real(o, "rotation", where, &ob->rotation, err))
        return false;
    ob->has_gid = o.contains("gid");
    ob->gid = static_cast<uint32_t>(gid);
    auto vis = o.find("visible");
    // Missing, or not a boolean, counts as visible.
    ob->visible = vis == o.end() || !vis->is_boolean() || vis->get<bool>();
    ob->tmpl = json_str(o, "template");
    // Presence again, not the value: an explicit rotation of 0 keeps the template's rotation out.
    ob->set = (o.contains("name") ? SET_NAME : 0) | (o.contains("type") || o.contains("class") ? SET_CLASS : 0) |
              (ob->has_gid ? SET_GID : 0) | (o.contains("width") ? SET_W : 0) | (o.contains("height") ? SET_H : 0) |
              (o.contains("rotation") ? SET_ROTATION : 0) | (vis != o.end() ? SET_VISIBLE : 0);
    return json_props(o, where, &ob->props, err);
}

// A tileset's own fields, from a map's "tilesets" entry or a .tsj file.
bool json_tileset_fields(const json& t, const std::string& where, Tileset* ts, std::string* err)
{
    // The caller has to set both offsets to 0 beforehand, because they are left alone when there
    // is no "tileoffset".
    ts->align = json_str(t, "objectalignment");
    auto off = t.find("tileoffset");
    if (off != t.end() && off->is_object() &&
        (!json_real(*off, "x", where, &ts->offx, err) || !json_real(*off, "y", where, &ts->offy, err)))
        return false;
    auto tiles = t.find("tiles");
    if (tiles != t.end() && tiles->is_array())
        for (const json& tile : *tiles) {
            // An entry that is not an object is skipped rather than refused: its class could not
            // be read anyway.
            if (!tile.is_object())
                continue;
            long long id;
            if (!json_int(tile, "id", 0, 0, INT32_MAX, where, &id, err))
                return false;
            std::string type = tile.contains("type") ? json_str(tile, "type") : json_str(tile, "class");
            if (!type.empty())
                ts->types.push_back({id, type});
        }
    ts->read = true;
    return true;
}

// The deepest nesting of lists and objects in text, outside strings; stops counting past
// JSON_DEPTH_MAX. nlohmann builds every value of a file before it could be refused, so a file
// of brackets is measured first.
int json_depth(const std::string& text)
{
    // Brackets inside strings do not count: {"a":"[["} has a depth of 1, and {"a":[1]} one of 2.
    int depth = 0, deepest = 0;
    bool in_string = false;
    for (size_t i = 0; i < text.size(); i++) {
        char c = text[i];
        if (in_string) {
            // Skips the escaped character, so that \" does not end the string.
            if (c == '\\')
                i++;
            else if (c == '"')
                in_string = false;
        } else if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
            // One level past the limit is enough for the callers, who compare with JSON_DEPTH_MAX.
            if (deepest > JSON_DEPTH_MAX)
                return deepest;
        } else if (c == ']' || c == '}') {
            // Extra closing brackets may take this below 0. Such a text is not JSON, and the
            // parser refuses it afterwards.
            depth--;
        }
    }
    return deepest;
}

// The counterpart of read_tmx: the same order of steps and the same result in m.
bool read_json(const std::string& text, Map* m, std::string* err)
{
    if (json_depth(text) > JSON_DEPTH_MAX)
        return fail(err, "map", "not a Tiled JSON map: lists and objects nested more than " +
                                    std::to_string(JSON_DEPTH_MAX) + " deep");
    // The last argument makes the parser return a discarded value for bad text, which the next
    // line tests.
    json j = json::parse(text.begin(), text.end(), nullptr, false);
    if (j.is_discarded())
        return fail(err, "map", "not JSON");
    // Tilesets and templates are JSON objects too; the "type" tells them from a map, and the
    // message repeats it.
    if (!j.is_object() || json_str(j, "type") != "map") {
        std::string type = j.is_object() ? json_str(j, "type") : "";
        return fail(err, "map", "not a Tiled JSON map (no \"type\": \"map\"" +
                                    (type.empty() ? std::string() : ": it is a " + in_quotes(type)) + ")");
    }
    m->orientation = json_str(j, "orientation");
    if (!json_int(j, "width", 0, 0, INT32_MAX, "map", &m->width, err) ||
        !json_int(j, "height", 0, 0, INT32_MAX, "map", &m->height, err) ||
        !json_int(j, "tilewidth", 0, 0, INT32_MAX, "map", &m->tilewidth, err) ||
        !json_int(j, "tileheight", 0, 0, INT32_MAX, "map", &m->tileheight, err))
        return false;
    auto inf = j.find("infinite");
    // Missing counts as a fixed size. A map that is infinite all the same has chunks in place of
    // data, and json_layer_data refuses those.
    m->infinite = inf != j.end() && inf->is_boolean() && inf->get<bool>();
    // The frame before the layers, as in read_tmx.
    if (!check_frame(*m, err) || !json_props(j, "map", &m->props, err))
        return false;
    auto ts = j.find("tilesets");
    // A map without a list of tilesets is read as having none; resolve then refuses its first tile
    // that is not empty.
    if (ts != j.end() && ts->is_array())
        for (const json& t : *ts) {
            if (!t.is_object())
                return fail(err, "map", "a tileset that is not an object");
            Tileset s;
            s.kit = KIT_UNKNOWN;
            s.read = false;
            s.offx = s.offy = 0;
            if (!json_int(t, "firstgid", 1, 1, UINT32_MAX, "a tileset", &s.firstgid, err))
                return false;
            s.source = json_str(t, "source");
            s.name = t.contains("source") ? source_name(s.source) : json_str(t, "name");
            if (!t.contains("source") && !json_tileset_fields(t, "tileset " + in_quotes(s.name), &s, err))
                return false;
            m->tilesets.push_back(s);
        }
    auto ls = j.find("layers");
    // Without layers the map passes here, and build_level reports the missing 'tiles' layer.
    if (ls != j.end() && ls->is_array())
        for (const json& n : *ls) {
            if (!n.is_object())
                return fail(err, "map", "a layer that is not an object");
            Layer l;
            if (!json_int(n, "id", 0, 0, INT32_MAX, "a layer", &l.id, err))
                return false;
            l.name = json_str(n, "name");
            std::string type = json_str(n, "type");
            l.kind = type == "tilelayer" ? LAYER_TILE : type == "objectgroup" ? LAYER_OBJECT
                     : type == "group" ? LAYER_GROUP : LAYER_OTHER;
            if (!json_int(n, "width", 0, 0, INT32_MAX, layer_place(l), &l.width, err) ||
                !json_int(n, "height", 0, 0, INT32_MAX, layer_place(l), &l.height, err) ||
                !json_real(n, "offsetx", layer_place(l), &l.offx, err) ||
                !json_real(n, "offsety", layer_place(l), &l.offy, err))
                return false;
            auto vis = n.find("visible");
            l.visible = vis == n.end() || !vis->is_boolean() || vis->get<bool>();
            if (l.kind == LAYER_TILE && !json_layer_data(n, &l, err))
                return false;
            auto os = n.find("objects");
            if (l.kind == LAYER_OBJECT && os != n.end() && os->is_array())
                for (const json& o : *os) {
                    Obj ob;
                    if (!json_object(o, layer_place(l), &ob, err))
                        return false;
                    l.objects.push_back(ob);
                }
            m->layers.push_back(l);
        }
    return true;
}

// From the map to the level -------------------------------------------------------------------

// The title: \\ is a backslash and \xHH any byte, as in the level text.
bool unescape_title(const std::string& s, std::string* out, std::string* err)
{
    size_t at = 0;
    // LEVEL_NAME bounds the bytes after unescaping, so the result fits the level's name field,
    // into which build_level copies it.
    const int fault = title_unescape(s, 0, LEVEL_NAME, out, &at);
    if (fault == TITLE_BAD_BACKSLASH)
        return fail(err, "map property 'title'", "a backslash starts \\\\ or \\xHH");
    if (fault == TITLE_TOO_LONG)
        return fail(err, "map property 'title'", "the title is longer than 256 bytes");
    return true;
}

// The first property of that name wins. The pointer leads into props and holds until that list
// changes.
const Prop* find_prop(const std::vector<Prop>& props, const char* name)
{
    for (const Prop& p : props)
        if (p.name == name)
            return &p;
    return nullptr;
}

// Checks the declared type, not the text of the value. Where the value itself did not match the
// type, the '?' makes the comparison fail here.
bool prop_type(const Prop& p, const char* want, const std::string& where, std::string* err)
{
    if (p.type == want)
        return true;
    // Puts the article before a type: "an int", "a string".
    auto a = [](const std::string& t) { return (strchr("aeiou", t[0]) ? "an " : "a ") + t; };
    // The '?' is taken off again for the message: "?int" reads "an int whose value is of another
    // kind".
    std::string has = p.type[0] == '?' ? a(p.type.substr(1)) + " whose value is of another kind" : a(p.type);
    return fail(err, where, "property " + in_quotes(p.name) + " is " + has + ": it is " + a(want));
}

// Lines of whole numbers ("N A B ..."), each line exactly count of them in lo[i]..hi[i].
bool number_lines(const Prop& p, int count, const long long* lo, const long long* hi,
                  std::vector<std::vector<long long>>* out, std::string* err)
{
    // For 'cells' count is 3, and the line "120 5 1" becomes {120, 5, 1}. Empty lines are skipped,
    // and a word that starts with '#' ends its line as a comment.
    std::string where = "map property " + in_quotes(p.name);
    if (!prop_type(p, "string", where, err))
        return false;
    std::istringstream in(p.value);
    std::string line;
    int lineno = 0;
    while (std::getline(in, line)) {
        // Skipped lines are counted too, so that the number fits what the user sees in the text.
        lineno++;
        std::istringstream words(line);
        std::vector<long long> v;
        std::string w;
        while (words >> w) {
            if (w[0] == '#')
                break;
            long long n;
            size_t i = v.size();
            // The count is tested first, since lo and hi have count entries. The message below
            // chooses its text in the same order for the same reason.
            if (i >= static_cast<size_t>(count) || !whole(w.c_str(), lo[i], hi[i], &n))
                return fail(err, where + ", line " + std::to_string(lineno),
                            i >= static_cast<size_t>(count) ? "more than " + std::to_string(count) + " numbers"
                                                            : in_quotes(w) + " is not a number from " + std::to_string(lo[i]) +
                                                                  " to " + std::to_string(hi[i]));
            v.push_back(n);
        }
        if (v.empty())
            continue;
        // Too many numbers were refused above, so this is a line with too few.
        if (v.size() != static_cast<size_t>(count))
            return fail(err, where + ", line " + std::to_string(lineno), "needs " + std::to_string(count) + " numbers");
        out->push_back(v);
    }
    return true;
}

// A placed figure, from an object.
struct Placed {
    // One of FIG_HERO, FIG_GRANDMA and FIG_ITEM.
    int figure;
    // The top left cell in the level's numbering, down the columns: column * 24 + row.
    int cell;
    long long slot;   // -1: the next free one
    int32_t type;     // an item's type
    // Points into the map's layers, so their object lists may not change once the first figure is
    // placed.
    const Obj* obj;
    std::string where;
};

bool int_prop(const Obj& o, const char* name, long long lo, long long hi, long long dflt, const std::string& where,
              long long* v, std::string* err)
{
    // A property that is missing gives dflt. One that is there has to be an int from lo to hi, or
    // the map is refused.
    const Prop* p = find_prop(o.props, name);
    *v = dflt;
    if (!p)
        return true;
    if (!prop_type(*p, "int", where, err))
        return false;
    if (!whole(p->value.c_str(), lo, hi, v))
        return fail(err, where, "property " + in_quotes(name) + " is " + text_visible(p->value) + ": it is " + std::to_string(lo) +
                                    " to " + std::to_string(hi));
    return true;
}

// Which kit tileset gid belongs to, and its tile there; false with err when none.
bool resolve(const Map& m, uint32_t gid, const std::string& where, int* kit, int* tile, std::string* err)
{
    // Tested before the lookup: with one of these bits set the number would lie far beyond the
    // tilesets.
    if (gid & GID_FLAGS)
        return fail(err, where, "a flipped or rotated tile: the game draws every picture as it is");
    // A gid belongs to the tileset with the largest first gid not above it. With first gids 1, 100
    // and 120, gid 105 is tile 5 of the second. The order of the tilesets in the map does not
    // matter.
    const Tileset* best = nullptr;
    for (const Tileset& t : m.tilesets)
        if (static_cast<long long>(gid) >= t.firstgid && (!best || t.firstgid > best->firstgid))
            best = &t;
    if (!best)
        return fail(err, where, "tile " + std::to_string(gid) + " is in no tileset of the map");
    long long id = gid - best->firstgid;
    // Needs the kit set by check_map. The bound makes the tile usable as an index into the kit's
    // tables.
    int count = best->kit == KIT_T ? KIT_TILE_COUNT : best->kit == KIT_F ? KIT_FIGURE_COUNT : KIT_SOLID_COUNT;
    if (id >= count)
        return fail(err, where, "tile " + std::to_string(id) + " of " + best->name + " does not exist (it has " +
                                    std::to_string(count) + ")");
    *kit = best->kit;
    *tile = static_cast<int>(id);
    return true;
}

const char* kit_name(int kit)
{
    return kit == KIT_T ? KIT_TILES : kit == KIT_F ? KIT_FIGURES : KIT_SOLID;
}

// A file a map names (a tileset's, a template's), relative to the map's folder; false when
// the map's folder is not known or the file cannot be read.
bool side_file(const Map& m, const std::string& name, std::string* text)
{
    // An empty folder means that the map was read without a path. Names are then not looked up at
    // all, rather than in the folder the program happens to run in.
    if (m.dir.empty() || name.empty())
        return false;
    std::string path = name[0] == '/' ? name : m.dir + "/" + name, why;
    return io_read(path.c_str(), SIDE_FILE_MAX, 0, text, &why) == 1;
}

bool looks_xml(const std::string& text)
{
    // Goes by the content and not by the file's extension.
    return tiled_content_of(text) == CONTENT_XML;
}

// An external tileset's own fields from its file, when it lies where the map says. A kit
// that is not there is no fault (a map compiles wherever the kit lies); one that is there
// is checked as Tiled draws with it.
bool read_tileset_file(const Map& m, Tileset* t, std::string* err)
{
    // Returns false only for a file that was read and holds a bad field. One that is missing, or
    // is no tileset, leaves t as it was, with offsets of 0 and no alignment, and the checks after
    // it pass.
    std::string text;
    if (!side_file(m, t->source, &text))
        return true;
    const std::string where = "tileset " + in_quotes(t->name) + " (" + text_visible(t->source) + ")";
    if (looks_xml(text)) {
        pugi::xml_document doc;
        pugi::xml_node ts;
        // The assignment sits in the condition so that the root is looked for only in a document
        // that was parsed.
        if (doc.load_buffer(text.data(), text.size()) && (ts = doc.child("tileset")))
            return xml_tileset_fields(ts, where, t, err);
        return true;
    }
    // The same bound as for a map, applied before the parser builds its values.
    if (json_depth(text) > JSON_DEPTH_MAX)
        return true;
    json j = json::parse(text.begin(), text.end(), nullptr, false);
    if (!j.is_discarded() && j.is_object())
        return json_tileset_fields(j, where, t, err);
    return true;
}

// Settles which kit each tileset is, on which resolve and map_gid rely, so it has to run before
// both. It then refuses settings under which Tiled would show something other than the game.
bool check_map(Map* m, std::string* err)
{
    bool seen[3] = {false, false, false};
    for (Tileset& t : m->tilesets) {
        t.kit = kit_of(t.name);
        std::string where = "tileset " + in_quotes(t.name) + " (first gid " + std::to_string(t.firstgid) + ")";
        // Has to come before seen, where KIT_UNKNOWN would index in front of the array.
        if (t.kit == KIT_UNKNOWN)
            return fail(err, where, std::string("not one of the kit's: ") + KIT_TILES + ", " + KIT_FIGURES + ", " + KIT_SOLID);
        // With the same tileset twice, map_gid could not tell which first gid a template's tile
        // should get.
        if (seen[t.kit])
            return fail(err, where, "the map has this tileset twice");
        seen[t.kit] = true;
        // Embedded tilesets are known already; for an external one the checks below look at what
        // its file says.
        if (!t.read && !read_tileset_file(*m, &t, err))
            return false;
        // What Tiled draws elsewhere than the game: tiles shifted, figures hung from another
        // corner, an object of a figure's picture taking another figure's class.
        if (t.offx != 0 || t.offy != 0)
            return fail(err, where, "a tile offset of " + num(t.offx) + "," + num(t.offy) +
                                        " pixels: Tiled draws its tiles shifted, the game does not; set the "
                                        "tileset's Drawing Offset to 0, 0");
        // Both an unset alignment and "unspecified" hang a tile object from its bottom left on an
        // orthogonal map, which is what place_object reckons with.
        if (t.kit == KIT_F && !t.align.empty() && t.align != "unspecified" && t.align != "bottomleft")
            return fail(err, where, "object alignment " + in_quotes(t.align) +
                                        ": Tiled then draws a figure off the cells the game puts it in; set the "
                                        "tileset's Object Alignment to Unspecified or Bottom Left");
        if (t.kit == KIT_F)
            for (const auto& ty : t.types)
                if (ty.first >= 0 && ty.first < KIT_FIGURE_COUNT && ty.second != KIT_FIGURE_TABLE[ty.first].cls)
                    return fail(err, where + ", tile " + std::to_string(ty.first) + " (" + KIT_FIGURE_TABLE[ty.first].file + ")",
                                "class " + in_quotes(ty.second) + " against its picture, " +
                                    (ty.first >= FIGURE_ITEM ? "an " : "a ") +
                                    KIT_FIGURE_TABLE[ty.first].cls + ": clear it or set it to " + KIT_FIGURE_TABLE[ty.first].cls);
    }
    return true;
}

// The map's gid for tile id of the kit tileset kit, 0 when the map has no such tileset.
uint32_t map_gid(const Map& m, int kit, long long id)
{
    // 0 can stand for "none", because a first gid is at least 1.
    for (const Tileset& t : m.tilesets)
        if (t.kit == kit)
            return static_cast<uint32_t>(t.firstgid + id);
    return 0;
}

// An object made from a template (.tx, or Tiled's JSON .tj) takes every field it does not set
// itself from the template's object, whose tile is numbered by the template's own tileset.
bool apply_template(const Map& m, const std::string& lwhere, Obj* o, std::string* err)
{
    // The place is built from the object's fields before the template fills them, so it shows what
    // the map itself says.
    const std::string where = lwhere + ", " + object_place(*o);
    const std::string detach = "comes from template " + text_visible(o->tmpl) + ": detach it (Tiled: right-click it, "
                               "Detach Template) or keep the template beside the map";
    std::string text;
    if (!side_file(m, o->tmpl, &text))
        return fail(err, where, detach);
    // Zeroed with visible set, the defaults a template's object has for what it does not write.
    Obj t = {};
    t.visible = true;
    // Errors inside the template go to ignored: the message given is the one about the template,
    // which tells the user what to do.
    std::string tsource, ignored;
    long long firstgid = 1;
    bool ok = false;
    if (looks_xml(text)) {
        pugi::xml_document doc;
        pugi::xml_node root;
        if (doc.load_buffer(text.data(), text.size()) && (root = doc.child("template")) && root.child("object")) {
            tsource = root.child("tileset").attribute("source").value();
            // A missing <tileset> element gives first gid 1 and no source; that is enough for an
            // object without a tile.
            ok = xml_int(root.child("tileset"), "firstgid", 1, 1, UINT32_MAX, where, &firstgid, &ignored) &&
                 xml_object(root.child("object"), where, &t, &ignored);
        }
    } else if (json_depth(text) <= JSON_DEPTH_MAX) {
        json j = json::parse(text.begin(), text.end(), nullptr, false);
        if (!j.is_discarded() && j.is_object() && j.contains("object") && j["object"].is_object()) {
            auto ts = j.find("tileset");
            if (ts != j.end() && ts->is_object()) {
                tsource = json_str(*ts, "source");
                ok = json_int(*ts, "firstgid", 1, 1, UINT32_MAX, where, &firstgid, &ignored);
            } else {
                ok = true;
            }
            ok = ok && json_object(j["object"], where, &t, &ignored);
        }
    }
    // One message for a file that is not a template and for one with a bad field.
    if (!ok)
        return fail(err, where, detach + " (the template cannot be read)");
    if (t.has_gid) {
        // The template's tile in the map's numbering: the same kit tileset, the same tile.
        int kit = kit_of(source_name(tsource));
        // With the template's first gid 1, its gid 3 is tile 2; if the map's figures start at 300,
        // that tile is 302 there. A gid below the first one wraps in this subtraction, and the
        // next line turns it away before id counts.
        uint32_t flags = t.gid & GID_FLAGS, id = (t.gid & ~GID_FLAGS) - static_cast<uint32_t>(firstgid);
        uint32_t gid = kit == KIT_UNKNOWN || (t.gid & ~GID_FLAGS) < firstgid ? 0 : map_gid(m, kit, id);
        if (!gid)
            return fail(err, where, detach + " (its tile is in " + text_visible(tsource) + ", no tileset of the map)");
        // The flip bits are put back, so that a flipped template is refused by resolve like a
        // flipped object.
        t.gid = gid | flags;
    }
    // From here a field is copied only when the map's object did not write it. The position is not
    // copied: x and y are the map object's own.
    if (!(o->set & SET_NAME))
        o->name = t.name;
    if (!(o->set & SET_CLASS))
        o->cls = t.cls;
    if (!(o->set & SET_GID)) {
        o->has_gid = t.has_gid;
        o->gid = t.gid;
    }
    if (!(o->set & SET_W))
        o->w = t.w;
    if (!(o->set & SET_H))
        o->h = t.h;
    if (!(o->set & SET_ROTATION))
        o->rotation = t.rotation;
    if (!(o->set & SET_VISIBLE))
        o->visible = t.visible;
    // Properties are merged by name, and the object's own value wins over the template's.
    for (const Prop& p : t.props)
        if (!find_prop(o->props, p.name.c_str()))
            o->props.push_back(p);
    return true;
}

// How messages name an object: its name, or the figure of its tile when it has none.
void label_object(const Map& m, Obj* o)
{
    // Needs check_map's kits, and the template's fields filled in, since the name or the tile may
    // come from there.
    if (!o->name.empty()) {
        o->label = in_quotes(o->name);
        return;
    }
    int kit, tile;
    std::string ignored;
    o->label = "(unnamed)";
    // An error of resolve does not matter here: place_object looks the tile up again and reports
    // it.
    if (o->has_gid && resolve(m, o->gid, "", &kit, &tile, &ignored) && kit == KIT_F)
        o->label = std::string("(unnamed ") + KIT_FIGURE_TABLE[tile].cls + ")";
    else if (!o->cls.empty())
        o->label = "(unnamed " + text_visible(o->cls) + ")";
}

// The title as the game draws it: a character its fonts do not have, typed, is refused with
// its place (an escape, \xHH, keeps any byte on purpose).
bool check_title_text(const std::string& s, std::string* err)
{
    // Works on the title as typed, before unescaping, so that an escape is seen as the plain
    // characters it is written with.
    std::string shown;
    const size_t at = title_undrawn(s, 0, &shown);
    if (at == std::string::npos)
        return true;
    // Bytes of the form 10xxxxxx continue a UTF-8 character and are not counted: after "é", two
    // bytes long, the next character is number 2.
    long long ch = 1;  // characters before it, as Tiled's text field counts them
    for (size_t i = 0; i < at; i++)
        ch += (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80;
    return fail(err, "map property 'title', character " + std::to_string(ch),
                shown + " is not drawn by the game's fonts, which have the printable ASCII characters (space to "
                        "~) alone: write it so, or as \\xHH bytes on purpose");
}

// Copies one layer into the level's cells. It is called for 'solid' first and for 'tiles' second,
// and overridden carries the knowledge of which cells the first call settled.
bool read_tile_layer(const Map& m, const Layer& l, bool solid_layer, _Level* lv, std::vector<bool>* overridden,
                     std::string* err)
{
    if (l.width != m.width || l.height != m.height)
        return fail(err, layer_place(l), "the layer is " + std::to_string(l.width) + " x " + std::to_string(l.height) +
                                             " tiles, the map " + std::to_string(m.width) + " x " + std::to_string(m.height));
    // The decoders bound the count from above; this makes it exact, so that the index below stays
    // inside the data.
    if (l.data.size() != static_cast<size_t>(m.width * m.height))
        return fail(err, layer_place(l), "the layer data holds " + std::to_string(l.data.size()) + " tiles, not " +
                                             std::to_string(m.width * m.height));
    for (long long row = 0; row < m.height; row++)
        for (long long col = 0; col < m.width; col++) {
            uint32_t gid = l.data[row * m.width + col];
            if (gid == 0)
                continue;
            std::string where = cell_place(l, col, row);
            // The map counts along the rows and the level down the columns: column 2, row 5 is
            // cell 2 * 24 + 5 = 53.
            long long n = col * COLUMN_CELLS + row;
            // A full map has 334 x 24 = 8016 places, 16 more than the level has cells. Those
            // places may be there but have to be empty.
            if (n >= MAP_CELLS)
                return fail(err, where, "the level's 8000 cells end at row 7 of column 333: leave this cell empty");
            int kit, tile;
            if (!resolve(m, gid, where, &kit, &tile, err))
                return false;
            int want = solid_layer ? KIT_S : KIT_T;
            if (kit != want)
                return fail(err, where, std::string("a tile of ") + kit_name(kit) + ": this layer takes the tiles of " +
                                            kit_name(want));
            if (solid_layer) {
                // In this tileset the tile's number is the solid value itself.
                lv->map[n].solid = static_cast<uint8_t>(tile);
                (*overridden)[n] = true;
            } else {
                lv->map[n].tile = tile;
                // A cell marked in the 'solid' layer keeps that mark; the others take the flag
                // that belongs to their picture.
                if (!(*overridden)[n])
                    lv->map[n].solid = static_cast<uint8_t>(tile_solid(tile));
            }
        }
    return true;
}

// The first solid cell a figure of cols x rows cells at cell n covers, or -1.
int solid_under(const _Level* lv, long long n, int cols, int rows)
{
    // Goes down each column in turn. Nothing here checks n, so the whole figure has to lie inside
    // the level's cells.
    for (int c = 0; c < cols; c++)
        for (int r = 0; r < rows; r++)
            if (lv->map[n + c * COLUMN_CELLS + r].solid)
                return static_cast<int>(n + c * COLUMN_CELLS + r);
    return -1;
}

bool place_object(const Map& m, const Layer& l, const Obj& o, const _Level* lv, std::vector<Placed>* out,
                  std::string* err)
{
    // Turns one visible object into a Placed, or refuses it. The tests build on each other: what
    // it is, then its size, its corner, its cell, and last what lies under it.
    std::string where = layer_place(l) + ", " + object_place(o);
    int figure = FIG_NONE, picture = -1;
    if (o.has_gid) {
        int kit;
        if (!resolve(m, o.gid, where, &kit, &picture, err))
            return false;
        if (kit != KIT_F)
            return fail(err, where, std::string("a tile of ") + kit_name(kit) + " as an object: figures are tiles of " +
                                        KIT_FIGURES);
        // After the hero and the grandma, the remaining pictures of the tileset are items.
        figure = picture == FIGURE_HERO ? FIG_HERO : picture == FIGURE_GRANDMA ? FIG_GRANDMA : FIG_ITEM;
    }
    if (!o.cls.empty()) {
        // Keeps what the tile shows, since the class replaces figure on the next line.
        int drawn = figure;
        figure = o.cls == CLASS_HERO ? FIG_HERO : o.cls == CLASS_GRANDMA ? FIG_GRANDMA : o.cls == CLASS_ITEM ? FIG_ITEM : -1;
        if (figure < 0)
            return fail(err, where, "class " + in_quotes(o.cls) + " is not hero, grandma or item");
        // Tiled draws the tile's picture: a class naming another figure would put one figure
        // where Tiled shows another.
        if (drawn != FIG_NONE && figure != drawn)
            return fail(err, where, "class " + in_quotes(o.cls) + " against its tile, the picture of " +
                                        (drawn == FIG_ITEM ? "an " : "a ") + KIT_FIGURE_TABLE[picture].cls +
                                        ": clear the class or take the " + o.cls + "'s tile");
    }
    // A plain rectangle or point without a class ends here; with a class it is accepted, and its
    // corner alone counts.
    if (figure == FIG_NONE)
        return fail(err, where, "neither a figure's tile nor a class (hero, grandma, item)");
    if (o.rotation != 0)
        return fail(err, where, "the object is rotated: the game draws figures upright");
    // 32 x 64 pixels for the hero and a grandma, 16 x 16 for an item.
    int w = figure == FIG_ITEM ? TILE : FIGURE_COLS * TILE, h = figure == FIG_ITEM ? TILE : FIGURE_ROWS * TILE;
    // A tile object can be stretched in Tiled while the game draws one size. Objects without a
    // tile show no picture, so their size is not looked at.
    if (o.has_gid && (o.w != w || o.h != h))
        return fail(err, where, "drawn at " + num(o.w) + " x " + num(o.h) + " pixels: the figure is " +
                                    std::to_string(w) + " x " + std::to_string(h));
    // A tile object stands on its y; any other object hangs from it.
    double top = o.has_gid ? o.y - h : o.y;
    // Compared as doubles before the conversion to cells, which would silently round a crooked
    // position down.
    if (o.x != std::floor(o.x) || top != std::floor(top) || std::fmod(o.x, TILE) != 0 || std::fmod(top, TILE) != 0)
        return fail(err, where, "off the grid: a figure's corner lies on a tile's corner (View > Snapping)");
    if (o.x < 0 || top < 0 || o.x + w > m.width * TILE || top + h > m.height * TILE)
        return fail(err, where, "off the map: the whole figure must lie on the map");
    // A hero with y 384 has its top at 384 - 64 = 320, which is row 20.
    long long col = static_cast<long long>(o.x) / TILE, row = static_cast<long long>(top) / TILE;
    long long n = col * COLUMN_CELLS + row;
    if (n >= MAP_CELLS)
        return fail(err, where, "the level's 8000 cells end at row 7 of column 333");
    if (figure == FIG_GRANDMA && n == 0)
        return fail(err, where, "a grandma cannot start at column 0, row 0: the level file reads cell 0 as no grandma");
    const char* what = figure == FIG_HERO ? "the hero (2 x 4 cells)" : figure == FIG_GRANDMA ? "the grandma (2 x 4 cells)"
                                                                                           : "the item";
    // The last column allowed is 28, x 448, so that the figure's second column is still in view.
    if (figure == FIG_HERO && col > HERO_LAST_COLUMN)
        return fail(err, where, std::string(what) + " starts outside the first view: the game starts every level with "
                                "the view at the map's left edge, so the hero stands in columns 0 to 29 "
                                "(x at most " + std::to_string(HERO_LAST_COLUMN * TILE) + ")");
    // Relies on the cells being final: build_level has applied the layers, the wall past the right
    // edge and the 'cells' lines before it comes here.
    int blocked = figure == FIG_ITEM ? solid_under(lv, n, 1, 1) : solid_under(lv, n, FIGURE_COLS, FIGURE_ROWS);
    if (blocked >= 0) {
        const int t = lv->map[blocked].tile;
        return fail(err, where, std::string(what) + " does not fit here: column " + std::to_string(blocked / COLUMN_CELLS) +
                                    ", row " + std::to_string(blocked % COLUMN_CELLS) + " is solid (tile " +
                                    std::to_string(t) + " " + tile_picture(t) + "); it needs free cells");
    }
    Placed p = {figure, static_cast<int>(n), -1, 0, &o, where};
    long long slot = -1, type = 1;
    if (figure == FIG_HERO) {
        if (find_prop(o.props, "slot"))
            return fail(err, where, "the hero has no slot");
    } else if (!int_prop(o, "slot", -1, (figure == FIG_ITEM ? ITEM_SLOTS : EVIL_SLOTS) - 1, -1, where, &slot, err)) {
        // -1, the object type's default, is "the next free slot" as much as no slot is.
        return false;
    }
    if (figure == FIG_ITEM) {
        // The type is 1 when nothing is said, and the writer leaves out a type of 1 to match.
        if (!int_prop(o, "item-type", INT32_MIN, INT32_MAX, 1, where, &type, err))
            return false;
        if (type == 0)
            return fail(err, where, "item-type 0 is an empty slot: give it any other number");
    }
    p.slot = slot;
    p.type = static_cast<int32_t>(type);
    out->push_back(p);
    return true;
}

// Slots: the property's lines first, then the objects that name one, then the rest in the
// order the game numbers cells (and by object id within a cell).
bool fill_slots(std::vector<Placed>& placed, int figure, std::vector<bool>& taken, _Level* lv, std::string* err)
{
    const char* what = figure == FIG_ITEM ? "item" : "grandma";
    int slots = figure == FIG_ITEM ? ITEM_SLOTS : EVIL_SLOTS;
    // Remembers who took a slot. A taken slot without an owner was taken by a line of the map's
    // properties, and the message says so.
    std::vector<const Placed*> owner(slots, nullptr);
    for (Placed& p : placed) {
        if (p.figure != figure || p.slot < 0)
            continue;
        if (taken[p.slot]) {
            std::string first = owner[p.slot] ? " (also " + object_place(*owner[p.slot]->obj) + ")"
                                              : " (also by a map property line)";
            return fail(err, p.where, std::string("the ") + what + " slot " + std::to_string(p.slot) + " is taken twice" + first);
        }
        taken[p.slot] = true;
        owner[p.slot] = &p;
    }
    std::vector<Placed*> rest;
    for (Placed& p : placed)
        if (p.figure == figure && p.slot < 0)
            rest.push_back(&p);
    // Within one cell the object's id decides, so the result does not depend on the order of
    // layers or objects in the file.
    std::stable_sort(rest.begin(), rest.end(), [](const Placed* a, const Placed* b) {
        return a->cell != b->cell ? a->cell < b->cell : a->obj->id < b->obj->id;
    });
    // Only moves forward. With slots 0 and 2 taken, the figures without a slot get 1, 3, 4 and so
    // on.
    int next = 0;
    for (Placed* p : rest) {
        while (next < slots && taken[next])
            next++;
        if (next == slots)
            return fail(err, p->where, std::string("more than ") + std::to_string(slots) + " " + what + "s");
        p->slot = next;
        taken[next] = true;
    }
    // Each figure has a slot now, so the level is written in one place for both ways of getting
    // one.
    for (const Placed& p : placed) {
        if (p.figure != figure)
            continue;
        if (figure == FIG_ITEM) {
            lv->items[p.slot].pos = p.cell;
            lv->items[p.slot].type = p.type;
        } else {
            lv->evil_start[p.slot] = p.cell;
        }
    }
    return true;
}

// Puts the level together in a fixed order: tilesets, layers, the wall past the map, property
// lines, figures, slots. Later steps check against what earlier ones wrote. On failure lv is left
// half filled, and read_tiled_map clears it.
bool build_level(Map& m, _Level* lv, std::string* err)
{
    if (!check_map(&m, err))
        return false;
    // What the map does not mention stays 0: empty cells, free slots and the end of the title.
    memset(lv, 0, sizeof *lv);
    std::vector<bool> overridden(MAP_CELLS, false);
    const Layer* tiles = nullptr;
    const Layer* solid = nullptr;
    for (const Layer& l : m.layers) {
        if (l.kind == LAYER_GROUP)
            return fail(err, layer_place(l), "a group layer: keep the level's layers at the top of the map");
        // Image layers may be shifted, as nothing of them reaches the level.
        if (l.kind != LAYER_OTHER && (l.offx != 0 || l.offy != 0))
            return fail(err, layer_place(l), "the layer is offset by " + num(l.offx) + "," + num(l.offy) +
                                                 " pixels: Tiled draws it shifted, the game does not; set its Offset "
                                                 "to 0, 0 (Layer Properties)");
        if (l.kind != LAYER_TILE)
            continue;
        // Hidden figures are left out, as Tiled shows them (a way to try a level without one);
        // a hidden tile layer is refused: its solid marks are hidden to see the tiles, and
        // leaving them out would change the level without a word.
        if (!l.visible)
            return fail(err, layer_place(l), "the tile layer is hidden: show it (the eye in the Layers view) or "
                                             "delete it; a level takes every tile layer");
        // Chooses by the layer's name which of the two pointers to set; the checks below then
        // serve both.
        const Layer** slot = l.name == LAYER_TILES ? &tiles : l.name == LAYER_SOLID ? &solid : nullptr;
        if (!slot)
            return fail(err, layer_place(l), "a tile layer is 'tiles' (the pictures) or 'solid' (the cells that block otherwise)");
        if (*slot)
            return fail(err, layer_place(l), "a second tile layer of this name");
        *slot = &l;
    }
    if (!tiles)
        return fail(err, "map", "no tile layer 'tiles'");
    // The solid layer first, so that a tile's own flag yields to it.
    if (solid && !read_tile_layer(m, *solid, true, lv, &overridden, err))
        return false;
    if (!read_tile_layer(m, *tiles, false, lv, &overridden, err))
        return false;
    // The map's right edge is the level's end: the columns past a narrower map block as the
    // cells past the record's end do, so the hero and the grandmas meet a wall where Tiled
    // shows the map end (tile 0, black, as the view shows them).
    for (long long n = m.width * COLUMN_CELLS; n < MAP_CELLS; n++)
        lv->map[n].solid = 1;

    // The smallest and largest value for each number of a line, in its order. The first bounds the
    // index, so that the loops below can use it directly.
    const long long cell_lo[] = {0, INT32_MIN, 0}, cell_hi[] = {MAP_CELLS - 1, INT32_MAX, MAX_SOLID};
    const long long res_lo[] = {0, 0, 0, 0}, res_hi[] = {MAP_CELLS - 1, MAX_SOLID, MAX_SOLID, MAX_SOLID};
    const long long en_lo[] = {0, INT32_MIN}, en_hi[] = {EVIL_SLOTS - 1, INT32_MAX};
    const long long it_lo[] = {0, INT32_MIN, INT32_MIN}, it_hi[] = {ITEM_SLOTS - 1, INT32_MAX, INT32_MAX};
    std::vector<std::vector<long long>> cells, reserved, enemy_lines, item_lines;
    long long start = 0;
    bool start_seen = false;
    // Properties of other names are passed over, so a map may carry its own.
    for (const Prop& p : m.props) {
        bool ok = true;
        if (p.name == "title") {
            std::string t;
            // The title is checked as typed and stored unescaped; the two differ where there are
            // escapes.
            ok = prop_type(p, "string", "map", err) && unescape_title(p.value, &t, err) && check_title_text(p.value, err);
            // No terminator is added: a title of full length fills the field, and a shorter one is
            // followed by the zeros of the memset.
            if (ok)
                memcpy(lv->name, t.data(), t.size());
        } else if (p.name == "start") {
            ok = prop_type(p, "int", "map", err);
            if (ok && !whole(p.value.c_str(), INT32_MIN, INT32_MAX, &start))
                return fail(err, "map property 'start'", "not a whole number");
            // Needed beside the value, because every number, 0 included, is a valid start.
            start_seen = true;
        } else if (p.name == "cells") {
            ok = number_lines(p, 3, cell_lo, cell_hi, &cells, err);
        } else if (p.name == "reserved") {
            ok = number_lines(p, 4, res_lo, res_hi, &reserved, err);
        } else if (p.name == "enemy-slots") {
            ok = number_lines(p, 2, en_lo, en_hi, &enemy_lines, err);
        } else if (p.name == "item-slots") {
            ok = number_lines(p, 3, it_lo, it_hi, &item_lines, err);
        }
        if (!ok)
            return false;
    }
    // After the layers, so a line replaces both the tile and the solid value of its cell, also
    // past the map's right edge. For a cell named twice the later line holds.
    for (const auto& c : cells) {
        lv->map[c[0]].tile = static_cast<int32_t>(c[1]);
        lv->map[c[0]].solid = static_cast<uint8_t>(c[2]);
    }
    for (const auto& r : reserved)
        for (int i = 0; i < RESERVED_BYTES; i++)
            lv->map[r[0]].reserved[i] = static_cast<uint8_t>(r[1 + i]);

    std::vector<Placed> placed;
    // Kept for the message about a missing hero, which can then point at the one that was hidden.
    const Obj* hidden_hero = nullptr;
    // Templates are applied before visibility is asked, as a template can hide its object. This
    // loop changes the objects; the next one keeps pointers to them.
    for (Layer& l : m.layers)
        if (l.kind == LAYER_OBJECT)
            for (Obj& o : l.objects) {
                if (!o.tmpl.empty() && !apply_template(m, layer_place(l), &o, err))
                    return false;
                label_object(m, &o);
            }
    for (const Layer& l : m.layers)
        if (l.kind == LAYER_OBJECT)
            for (const Obj& o : l.objects) {
                if (!l.visible || !o.visible) {
                    int kit, tile;
                    std::string ignored;
                    // A hidden object is judged by its class, or by its tile when it has none, as
                    // place_object would do.
                    if (!hidden_hero && (o.cls == CLASS_HERO || (o.cls.empty() && o.has_gid &&
                                                                 resolve(m, o.gid, "", &kit, &tile, &ignored) &&
                                                                 kit == KIT_F && tile == FIGURE_HERO)))
                        hidden_hero = &o;
                    continue;
                }
                if (!place_object(m, l, o, lv, &placed, err))
                    return false;
            }
    const Placed* hero = nullptr;
    for (const Placed& p : placed) {
        if (p.figure != FIG_HERO)
            continue;
        if (hero)
            return fail(err, p.where, "a second hero start (the first is " + object_place(*hero->obj) + ")");
        // The property and an object would compete for the same field, so the map may have one of
        // the two.
        if (start_seen)
            return fail(err, p.where, "a hero start both here and in the map property 'start'");
        hero = &p;
    }
    if (!hero && !start_seen)
        return fail(err, "map", "no hero start: place the hero from the brambledash-figures tileset" +
                                    (hidden_hero ? " (" + object_place(*hidden_hero) + " is hidden, and hidden figures are left out)"
                                                 : std::string()));
    // The property is taken as it is, without the checks of place_object, so that a start no
    // object could have is kept.
    lv->hero_start = hero ? hero->cell : static_cast<int32_t>(start);

    std::vector<bool> enemy_taken(EVIL_SLOTS, false), item_taken(ITEM_SLOTS, false);
    for (const auto& e : enemy_lines) {
        // Two lines for one slot are refused, unlike two for one cell, since one of the figures
        // would vanish.
        if (enemy_taken[e[0]])
            return fail(err, "map property 'enemy-slots'", "slot " + std::to_string(e[0]) + " twice");
        enemy_taken[e[0]] = true;
        lv->evil_start[e[0]] = static_cast<int32_t>(e[1]);
    }
    for (const auto& it : item_lines) {
        if (item_taken[it[0]])
            return fail(err, "map property 'item-slots'", "slot " + std::to_string(it[0]) + " twice");
        item_taken[it[0]] = true;
        lv->items[it[0]].pos = static_cast<int32_t>(it[1]);
        lv->items[it[0]].type = static_cast<int32_t>(it[2]);
    }
    // The slots taken by lines are passed on, so that objects fill the gaps between them.
    return fill_slots(placed, FIG_GRANDMA, enemy_taken, lv, err) && fill_slots(placed, FIG_ITEM, item_taken, lv, err);
}

// Writing -------------------------------------------------------------------------------------

struct OutObj {
    // Counts from 1 in the order of writing; the reader uses it to order figures that share a
    // cell.
    int id;
    int figure;     // FIGURE_*
    int picture;    // the figures tile drawn
    int cell;
    // Written when the reader, left to itself, would give another slot.
    long long slot;  // -1: none written
    int32_t type;    // an item's, 1 unwritten
};

struct Plan {
    // As a map layer stores them; 0 is an empty place.
    std::vector<uint32_t> tiles, solid;  // gids, row by row
    // Without a deviating cell the 'solid' layer is left out altogether.
    bool any_solid;
    std::string cells, reserved, enemy_lines, item_lines;
    // The hero is written as the property 'start' because it cannot stand on the map as an object.
    bool start_prop;
    std::vector<OutObj> objects;
};

// The map's text properties of the rarer contents, each written only when it has lines.
const std::pair<const char*, std::string Plan::*> PLAN_TEXTS[] = {
    {"cells",       &Plan::cells},
    {"reserved",    &Plan::reserved},
    {"enemy-slots", &Plan::enemy_lines},
    {"item-slots",  &Plan::item_lines},
};

// The kit's tilesets a map points at, by first gid.
const std::pair<int, const char*> KIT_SETS[] = {
    {GID_TILES,   KIT_TILES},
    {GID_FIGURES, KIT_FIGURES},
    {GID_SOLID,   KIT_SOLID},
};

// Whether a figure at cell n can be an object the reader takes back: wholly on the map, on
// free cells, and the hero inside the first view. Any other is written as a property line.
bool figure_fits(const _Level* l, long long n, int cols, int rows)
{
    // The start may be any number in a level record, so this is tested before n is divided or used
    // as an index.
    if (n < 0 || n >= MAP_CELLS)
        return false;
    long long col = n / COLUMN_CELLS, row = n % COLUMN_CELLS;
    // The second condition is for the last column, which has cells in rows 0 to 7 alone: a hero at
    // column 332, row 20 would end at cell 7988 + 24 + 3 = 8015.
    if (row + rows > MAP_ROWS_TILED || col + cols > MAP_COLUMNS_TILED ||
        n + (cols - 1) * COLUMN_CELLS + rows - 1 >= MAP_CELLS)
        return false;
    return solid_under(l, n, cols, rows) < 0;
}

bool hero_fits(const _Level* l)
{
    // figure_fits comes first and turns negative numbers away, for which the division would not
    // give a column.
    return figure_fits(l, l->hero_start, FIGURE_COLS, FIGURE_ROWS) && l->hero_start / COLUMN_CELLS <= HERO_LAST_COLUMN;
}

void make_plan(const _Level* l, Plan* p)
{
    // The reverse of build_level: sorts the record's contents into layers, property lines and
    // objects, whichever the reader can take back without loss.
    const size_t count = static_cast<size_t>(MAP_COLUMNS_TILED) * MAP_ROWS_TILED;
    p->tiles.assign(count, 0);
    p->solid.assign(count, 0);
    p->any_solid = false;
    char line[96];
    for (int n = 0; n < MAP_CELLS; n++) {
        const _Cell& c = l->map[n];
        // From the level's numbering to the map's: cell 53 is column 2, row 5, so place 5 * 334 +
        // 2 = 1672. The 16 places past the last cell stay empty.
        size_t at = static_cast<size_t>(n % COLUMN_CELLS) * MAP_COLUMNS_TILED + n / COLUMN_CELLS;
        bool picture = c.tile >= 0 && c.tile <= LAST_TILE;
        if (picture)
            p->tiles[at] = GID_TILES + c.tile;
        // Three cases. A picture with its own solid flag needs nothing more; one with the other
        // flag, 0 or 1, goes to the 'solid' layer; a cell without a picture or with a higher solid
        // value becomes a line.
        if (picture && c.solid == tile_solid(c.tile)) {
        } else if (picture && c.solid <= 1) {
            p->solid[at] = GID_SOLID + c.solid;
            p->any_solid = true;
        } else {
            snprintf(line, sizeof line, "%d %d %d\n", n, c.tile, c.solid);
            p->cells += line;
        }
        const uint8_t* r = c.reserved;
        if (r[0] || r[1] || r[2]) {
            snprintf(line, sizeof line, "%d %d %d %d\n", n, r[0], r[1], r[2]);
            p->reserved += line;
        }
    }
    // The hero, the grandmas and the items as objects where they can stand on the map; slots
    // are written when the order the reader gives them would differ.
    std::vector<OutObj> objs;
    // Both places that write the hero hang on this one test, so there is either an object or the
    // property, not both.
    p->start_prop = !hero_fits(l);
    if (!p->start_prop)
        objs.push_back({0, FIGURE_HERO, FIGURE_HERO, l->hero_start, -1, 1});
    // packed holds when the used slots come first without a gap, in rising cell order, and each
    // can be an object. The reader then gives out the same slots by itself, and none is written.
    bool packed = true, ended = false;
    int prev = 0;
    for (int i = 0; i < EVIL_SLOTS; i++) {
        int32_t n = l->evil_start[i];
        // 0 is an empty slot here, which is why place_object refuses a grandma at cell 0. A used
        // slot after an empty one breaks the packing.
        if (n == 0) {
            ended = true;
            continue;
        }
        // Equal cells are still in order: the ids, which follow the slots, settle them.
        if (ended || n < prev || !figure_fits(l, n, FIGURE_COLS, FIGURE_ROWS))
            packed = false;
        prev = n;
    }
    for (int i = 0; i < EVIL_SLOTS; i++) {
        int32_t n = l->evil_start[i];
        if (n == 0)
            continue;
        if (figure_fits(l, n, FIGURE_COLS, FIGURE_ROWS)) {
            // If one grandma breaks the order, the slot is written for all that are objects.
            objs.push_back({0, FIGURE_GRANDMA, FIGURE_GRANDMA, n, packed ? -1 : i, 1});
        } else {
            snprintf(line, sizeof line, "%d %d\n", i, n);
            p->enemy_lines += line;
        }
    }
    packed = true;
    ended = false;
    prev = 0;
    for (int i = 0; i < ITEM_SLOTS; i++) {
        const _Item& it = l->items[i];
        // An item slot is empty when both its fields are 0; a type alone or a position alone is
        // kept.
        if (it.type == 0 && it.pos == 0) {
            ended = true;
            continue;
        }
        // Type 0 with a position counts against the packing, since it can only be written as a
        // line.
        if (ended || it.type == 0 || it.pos < prev || !figure_fits(l, it.pos, 1, 1))
            packed = false;
        prev = it.pos;
    }
    for (int i = 0; i < ITEM_SLOTS; i++) {
        const _Item& it = l->items[i];
        if (it.type == 0 && it.pos == 0)
            continue;
        // The reader refuses an object of type 0, so such an item goes to the property lines with
        // those that do not fit on the map.
        if (it.type != 0 && figure_fits(l, it.pos, 1, 1)) {
            // The picture only varies the look in Tiled by slot; the reader takes any of them as
            // an item.
            objs.push_back({0, FIGURE_ITEM, FIGURE_ITEM + i % ITEM_PICTURES, it.pos, packed ? -1 : i, it.type});
        } else {
            snprintf(line, sizeof line, "%d %d %d\n", i, it.pos, it.type);
            p->item_lines += line;
        }
    }
    // In the order the game draws them where the level starts: cell by cell, in each the
    // hero, then grandma k and item k by slot; ids follow it, so overlapping figures look
    // as in the game and figures of one cell keep their slot order.
    std::stable_sort(objs.begin(), objs.end(), [](const OutObj& a, const OutObj& b) { return a.cell < b.cell; });
    for (size_t i = 0; i < objs.size(); i++)
        objs[i].id = static_cast<int>(i) + 1;
    p->objects = objs;
}

int obj_x(const OutObj& o)
{
    // The division drops the row: cell 53 is in column 2, so x is 32.
    return o.cell / COLUMN_CELLS * TILE;
}

// A tile object's y is its bottom edge.
int obj_y(const OutObj& o)
{
    // For cell 53, row 5, this is 80 plus the figure's height: 96 for an item and 144 for the
    // hero. place_object takes the height off again.
    return o.cell % COLUMN_CELLS * TILE + figure_h(o.picture);
}

const char* class_of(const OutObj& o)
{
    return o.figure == FIGURE_HERO ? CLASS_HERO : o.figure == FIGURE_GRANDMA ? CLASS_GRANDMA : CLASS_ITEM;
}

std::string kit_path(const std::string& kit, const char* name)
{
    // The path is written as given, and the names without their folder are those kit_of knows.
    return (kit.empty() ? std::string() : kit + "/") + name + ".tsx";
}

// Lowest byte first, as decode_b64 reads them back.
std::string gid_bytes(const std::vector<uint32_t>& gids)
{
    std::string b;
    for (uint32_t g : gids)
        for (int i = 0; i < 4; i++)
            b += static_cast<char>((g >> (8 * i)) & 0xFF);
    return b;
}

// One line for each row of the map, with a comma after every number except the last.
std::string gid_csv(const std::vector<uint32_t>& gids)
{
    std::string out = "\n";
    for (size_t i = 0; i < gids.size(); i++) {
        out += std::to_string(gids[i]);
        if (i + 1 < gids.size())
            out += ',';
        if ((i + 1) % MAP_COLUMNS_TILED == 0)
            out += '\n';
    }
    return out;
}

void xml_prop(pugi::xml_node props, const char* name, const char* type, const std::string& value)
{
    pugi::xml_node p = props.append_child("property");
    p.append_attribute("name") = name;
    // Text is the default type and is left out, as xml_props assumes on reading.
    if (strcmp(type, "string"))
        p.append_attribute("type") = type;
    // A line break in an attribute would come back as a blank when the XML is parsed, and the
    // lines of a property would run together. As the element's text they survive.
    if (value.find('\n') != std::string::npos)
        p.text() = value.c_str();
    else
        p.append_attribute("value") = value.c_str();
}

// data is one of DATA_*. CSV is written as text; the others are the gids' bytes in base64,
// compressed first unless DATA_BASE64 asks for them plain.
void xml_data(pugi::xml_node layer, const std::vector<uint32_t>& gids, int data)
{
    pugi::xml_node d = layer.append_child("data");
    if (data == DATA_CSV) {
        d.append_attribute("encoding") = "csv";
        d.text() = gid_csv(gids).c_str();
        return;
    }
    d.append_attribute("encoding") = "base64";
    std::string bytes = gid_bytes(gids);
    if (data != DATA_BASE64) {
        d.append_attribute("compression") = data == DATA_GZIP ? "gzip" : "zlib";
        bytes = deflate_all(bytes, data == DATA_GZIP);
    }
    // The line breaks and blanks are for the look of the file; b64_decode skips them.
    d.text() = ("\n   " + b64_encode(bytes) + "\n  ").c_str();
}

// Writes the full width of 334 columns even for a level with a narrower use, so each cell of the
// record has its place.
std::string write_tmx(const _Level* l, const Plan& p, const std::string& kit, int data)
{
    pugi::xml_document doc;
    pugi::xml_node map = doc.append_child("map");
    map.append_attribute("version") = "1.8";
    map.append_attribute("tiledversion") = "1.8.2";
    map.append_attribute("orientation") = "orthogonal";
    map.append_attribute("renderorder") = "right-down";
    map.append_attribute("width") = MAP_COLUMNS_TILED;
    map.append_attribute("height") = MAP_ROWS_TILED;
    map.append_attribute("tilewidth") = TILE;
    map.append_attribute("tileheight") = TILE;
    map.append_attribute("infinite") = 0;
    // The layers have the fixed ids 1, 2 and 3, so this holds even when the 'solid' layer is
    // missing.
    map.append_attribute("nextlayerid") = 4;
    map.append_attribute("nextobjectid") = static_cast<int>(p.objects.size()) + 1;
    pugi::xml_node props = map.append_child("properties");
    // Escaped over the field's full length, so that unescape_title gives the same bytes back.
    xml_prop(props, "title", "string", title_escape(l->name, LEVEL_NAME));
    if (p.start_prop)
        xml_prop(props, "start", "int", std::to_string(l->hero_start));
    for (const auto& t : PLAN_TEXTS)
        if (!(p.*t.second).empty())
            xml_prop(props, t.first, "string", p.*t.second);
    for (const auto& s : KIT_SETS) {
        // Only a reference to each file: the tileset's own fields stay in the kit.
        pugi::xml_node t = map.append_child("tileset");
        t.append_attribute("firstgid") = s.first;
        t.append_attribute("source") = kit_path(kit, s.second).c_str();
    }
    pugi::xml_node layer = map.append_child("layer");
    layer.append_attribute("id") = 1;
    layer.append_attribute("name") = LAYER_TILES;
    layer.append_attribute("width") = MAP_COLUMNS_TILED;
    layer.append_attribute("height") = MAP_ROWS_TILED;
    xml_data(layer, p.tiles, data);
    if (p.any_solid) {
        pugi::xml_node s = map.append_child("layer");
        s.append_attribute("id") = 2;
        s.append_attribute("name") = LAYER_SOLID;
        s.append_attribute("width") = MAP_COLUMNS_TILED;
        s.append_attribute("height") = MAP_ROWS_TILED;
        xml_data(s, p.solid, data);
    }
    pugi::xml_node group = map.append_child("objectgroup");
    group.append_attribute("id") = 3;
    group.append_attribute("name") = LAYER_FIGURES;
    // Tiled then draws the objects in the order of the list, the one make_plan sorted them into,
    // and not by their y.
    group.append_attribute("draworder") = "index";
    for (const OutObj& o : p.objects) {
        pugi::xml_node ob = group.append_child("object");
        ob.append_attribute("id") = o.id;
        ob.append_attribute("name") = class_of(o);
        ob.append_attribute("type") = class_of(o);
        ob.append_attribute("gid") = GID_FIGURES + o.picture;
        ob.append_attribute("x") = obj_x(o);
        ob.append_attribute("y") = obj_y(o);
        ob.append_attribute("width") = figure_w(o.picture);
        ob.append_attribute("height") = figure_h(o.picture);
        // A figure that needs neither property gets no empty <properties> element.
        if (o.slot >= 0 || o.type != 1) {
            pugi::xml_node op = ob.append_child("properties");
            if (o.type != 1)
                xml_prop(op, "item-type", "int", std::to_string(o.type));
            if (o.slot >= 0)
                xml_prop(op, "slot", "int", std::to_string(o.slot));
        }
    }
    std::ostringstream out;
    // The declaration is left out here because the return adds one that names the encoding.
    doc.save(out, " ", pugi::format_indent | pugi::format_no_declaration);
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + out.str();
}

json json_prop(const char* name, const char* type, const json& value)
{
    return json{{"name", name}, {"type", type}, {"value", value}};
}

// gids is written as a plain list of numbers, the form json_layer_data reads without decoding.
json json_layer(int id, const char* name, const std::vector<uint32_t>& gids)
{
    return json{{"data", gids}, {"height", MAP_ROWS_TILED}, {"id", id}, {"name", name}, {"opacity", 1},
                {"type", "tilelayer"}, {"visible", true}, {"width", MAP_COLUMNS_TILED}, {"x", 0}, {"y", 0}};
}

// The same map as write_tmx makes, with the same ids, names and properties; a change to one has to
// be made in the other too.
std::string write_json(const _Level* l, const Plan& p, const std::string& kit)
{
    json props = json::array();
    props.push_back(json_prop("title", "string", title_escape(l->name, LEVEL_NAME)));
    if (p.start_prop)
        props.push_back(json_prop("start", "int", l->hero_start));
    for (const auto& t : PLAN_TEXTS)
        if (!(p.*t.second).empty())
            props.push_back(json_prop(t.first, "string", p.*t.second));
    json layers = json::array();
    layers.push_back(json_layer(1, LAYER_TILES, p.tiles));
    if (p.any_solid)
        layers.push_back(json_layer(2, LAYER_SOLID, p.solid));
    json objects = json::array();
    for (const OutObj& o : p.objects) {
        json ob = {{"gid", GID_FIGURES + o.picture}, {"height", figure_h(o.picture)}, {"id", o.id}, {"name", class_of(o)},
                   {"rotation", 0}, {"type", class_of(o)}, {"visible", true}, {"width", figure_w(o.picture)},
                   {"x", obj_x(o)}, {"y", obj_y(o)}};
        // Starts as an empty list and not as null, and is attached only when it holds something.
        json op = json::array();
        if (o.type != 1)
            op.push_back(json_prop("item-type", "int", o.type));
        if (o.slot >= 0)
            op.push_back(json_prop("slot", "int", o.slot));
        if (!op.empty())
            ob["properties"] = op;
        objects.push_back(ob);
    }
    layers.push_back(json{{"draworder", "index"}, {"id", 3}, {"name", LAYER_FIGURES}, {"objects", objects},
                          {"opacity", 1}, {"type", "objectgroup"}, {"visible", true}, {"x", 0}, {"y", 0}});
    json tilesets = json::array();
    for (const auto& s : KIT_SETS)
        tilesets.push_back(json{{"firstgid", s.first}, {"source", kit_path(kit, s.second)}});
    json map = {{"compressionlevel", -1}, {"height", MAP_ROWS_TILED}, {"infinite", false}, {"layers", layers},
                {"nextlayerid", 4}, {"nextobjectid", static_cast<int>(p.objects.size()) + 1},
                {"orientation", "orthogonal"}, {"properties", props}, {"renderorder", "right-down"},
                {"tiledversion", "1.8.2"}, {"tileheight", TILE}, {"tilesets", tilesets}, {"tilewidth", TILE},
                {"type", "map"}, {"version", "1.8"}, {"width", MAP_COLUMNS_TILED}};
    // Indented by one blank. nlohmann keeps an object's keys sorted, so equal levels give equal
    // files.
    return map.dump(1) + "\n";
}

}  // namespace

// Looks at the first character after an optional byte order mark and blanks: '<' means XML, '{' or
// '[' JSON. An empty text is CONTENT_OTHER.
int tiled_content_of(const std::string& bytes)
{
    size_t i = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\t' || bytes[i] == '\r' || bytes[i] == '\n'))
        i++;
    if (i < bytes.size() && bytes[i] == '<')
        return CONTENT_XML;
    if (i < bytes.size() && (bytes[i] == '{' || bytes[i] == '['))
        return CONTENT_JSON;
    return CONTENT_OTHER;
}

// Reads the text into m, then builds the level from it. path serves to find tilesets and templates
// beside the map, and may be null.
bool read_tiled_map(const std::string& text, int format, _Level* l, std::string* err, const char* path)
{
    memset(l, 0, sizeof *l);
    std::vector<Map> holder(1);
    Map& m = holder[0];
    // Map has no defaults of its own for these, and a reader may fail before it sets them.
    m.width = m.height = m.tilewidth = m.tileheight = 0;
    m.infinite = false;
    if (path) {
        // "levels/a.tmx" gives "levels", "a.tmx" gives "." and "/a.tmx" gives "/". The dot
        // matters, as side_file takes an empty folder for an unknown one.
        std::string p = path;
        size_t slash = p.find_last_of('/');
        m.dir = slash == std::string::npos ? "." : slash == 0 ? "/" : p.substr(0, slash);
    }
    bool ok = format == TILED_TMX ? read_tmx(text, &m, err) : read_json(text, &m, err);
    if (ok && !build_level(m, l, err))
        ok = false;
    // Whatever build_level had filled in before it failed is cleared, so the caller gets a whole
    // level or an empty one.
    if (!ok)
        memset(l, 0, sizeof *l);
    return ok;
}

// Plans once and leaves the format to the two writers. data chooses the layer encoding for TMX
// alone; JSON has its lists.
std::string write_tiled_map(const _Level* l, int format, const std::string& kit, int data)
{
    std::vector<Plan> holder(1);
    make_plan(l, &holder[0]);
    return format == TILED_TMX ? write_tmx(l, holder[0], kit, data) : write_json(l, holder[0], kit);
}

// A name for messages and not a file: the extension is cut at the last dot, and a name without one
// stays whole.
std::string tile_picture(int t)
{
    if (t == EXIT_TILE)
        return "exit";
    // The bounds are tested before the table is read, because a level's cell can hold any tile
    // number.
    if (t < 0 || t >= TILE_SLOTS || !img_str[t][0])
        return "none";
    std::string name = img_str[t];
    return name.substr(0, name.rfind('.'));
}
