// replay.cpp: the recorded-run format's writer and reader (the layout is in replay.h and
// docs/replays.md). Numbers are little-endian; counts and words are unsigned LEB128.
//
// Invariants: the writer keeps at most one run (QUIET or FIRED) open, and the word it has
// written is the word every later pass of that run reads, so a run is closed before any
// other record. The reader's replay_open walks every record once with the same decoder the
// cursors use, so a file it accepts can never make a cursor read out of bounds or fail.
#include "replay.h"

#include <cstdio>
#include <cstring>

namespace {

const uint8_t MAGIC[REPLAY_MAGIC_BYTES] = {'B', 'D', 'R', 'E', 'P', 'L', 'A', 'Y'};

// These values are bytes of the file itself, so changing one makes existing recordings unreadable.
// read_record decodes all but TAG_END, which replay_open handles.
enum : uint8_t {
    TAG_QUIET = 1,
    TAG_FIRED = 2,
    TAG_WORD = 3,
    TAG_SPLIT = 4,
    TAG_LOAD = 5,
    TAG_END = 6,
};

// Zero has to mean no run: the writer and the reader both start from a memset.
constexpr int RUN_NONE = 0;
constexpr int RUN_QUIET = 1;
constexpr int RUN_FIRED = 2;
constexpr int VARINT_MAX = 10;            // bytes of a 64-bit LEB128 number
constexpr uint64_t PASSES_MAX = 1ull << 40;  // more passes than any run can hold
constexpr int CRC_BYTES = 4;
constexpr int SET_LEVELS_MAX = 8;

// The writer --------------------------------------------------------------------------------

int flush(ReplayWriter* w)
{
    // A failure is final: later calls return 0 without touching the sink, so replay_write_end
    // still reports a refusal that happened long before it.
    if (w->failed)
        return 0;
    if (w->used && !w->sink(w->buf, w->used, w->ctx))
        w->failed = 1;
    w->used = 0;
    return !w->failed;
}

// Every byte of the file passes through here, so the running checksum covers the bytes in file
// order, whether or not they have reached the sink. Data longer than the free room is copied in
// pieces, with a flush between them.
void put(ReplayWriter* w, const void* data, size_t n)
{
    const uint8_t* p = static_cast<const uint8_t*>(data);
    w->crc = replay_crc(w->crc, p, n);
    while (n > 0) {
        if (w->used == sizeof w->buf && !flush(w))
            return;
        size_t room = sizeof w->buf - w->used;
        size_t k = n < room ? n : room;
        memcpy(w->buf + w->used, p, k);
        w->used += k;
        p += k;
        n -= k;
    }
}

void put_byte(ReplayWriter* w, uint8_t b)
{
    put(w, &b, 1);
}

// The lowest byte goes first, whatever the machine's own order: 1 in two bytes is 01 00. bytes may
// be at most 8, the size of b.
void put_le(ReplayWriter* w, uint64_t v, int bytes)
{
    uint8_t b[8];
    for (int i = 0; i < bytes; i++)
        b[i] = uint8_t(v >> (8 * i));
    put(w, b, size_t(bytes));
}

// Seven bits go into each byte, lowest first, and the top bit says that more follow: 300 becomes
// AC 02. The loop tests at its end so that 0 still writes one byte.
void put_varint(ReplayWriter* w, uint64_t v)
{
    uint8_t b[VARINT_MAX];
    int n = 0;
    do {
        b[n] = uint8_t(v & 0x7F);
        v >>= 7;
        if (v)
            b[n] |= 0x80;
        n++;
    } while (v);
    put(w, b, size_t(n));
}

// A run's length reaches the file only here, so however long it lasts it costs one tag and one
// number: 500 quiet passes are the three bytes 01 F4 03.
void close_run(ReplayWriter* w)
{
    if (w->run_kind == RUN_NONE)
        return;
    put_byte(w, w->run_kind == RUN_QUIET ? TAG_QUIET : TAG_FIRED);
    put_varint(w, w->run_count);
    w->run_kind = RUN_NONE;
    w->run_count = 0;
}

// A pass of the same kind only lengthens the open run. Quiet, quiet, fired writes QUIET 2 and
// leaves a FIRED run of 1 open; close_run has zeroed the count, so the new run starts at 1.
void count_run(ReplayWriter* w, int kind)
{
    if (w->run_kind != kind)
        close_run(w);
    w->run_kind = kind;
    w->run_count++;
}

// The passes counted so far read the old word, so their run must be written before the new one.
// Both sides start with word 0, so a first word of 0 needs no record.
void set_word(ReplayWriter* w, uint32_t word)
{
    if (word == w->word)
        return;
    close_run(w);
    put_byte(w, TAG_WORD);
    put_varint(w, word);
    w->word = word;
}

// The reader ---------------------------------------------------------------------------------

struct Cursor {
    const uint8_t* data;
    size_t size;
    // Never greater than size, which keeps size - at from wrapping around in the bounds tests.
    size_t at;
};

int get_byte(Cursor* c, uint8_t* b)
{
    if (c->at >= c->size)
        return 0;
    *b = c->data[c->at++];
    return 1;
}

int get_le(Cursor* c, int bytes, uint64_t* v)
{
    // The length is tested before anything is stored, so a failed read leaves both the cursor and
    // *v as they were.
    if (c->size - c->at < size_t(bytes))
        return 0;
    *v = 0;
    for (int i = 0; i < bytes; i++)
        *v |= uint64_t(c->data[c->at + size_t(i)]) << (8 * i);
    c->at += size_t(bytes);
    return 1;
}

// 0 for a number cut off or longer than 64 bits, or written in more bytes than it needs.
int get_varint(Cursor* c, uint64_t* v)
{
    *v = 0;
    for (int i = 0; i < VARINT_MAX; i++) {
        uint8_t b;
        if (!get_byte(c, &b))
            return 0;
        // Nine bytes have given 63 bits, so the tenth may add only bit 63. This also refuses a
        // continuation bit there.
        if (i == VARINT_MAX - 1 && b > 1)
            return 0;
        *v |= uint64_t(b & 0x7F) << (7 * i);
        // A last byte of 0 after the first adds nothing, so 80 00 is refused while a lone 00 is a
        // valid 0. Each number thus has one spelling.
        if (!(b & 0x80))
            return i == 0 || b != 0;
    }
    return 0;
}

void set_why(char* why, size_t size, const char* text)
{
    if (why && size)
        snprintf(why, size, "%s", text);
}

// Reads the 39 bytes in the order replay_write_load puts them: source, number, hash, seed, packed
// kinds. It fails only when bytes run out; load_fault judges the values.
int read_load(Cursor* c, ReplayLoad* l)
{
    uint64_t v;
    if (!get_le(c, 1, &v))
        return 0;
    l->source = uint8_t(v);
    if (!get_le(c, 1, &v))
        return 0;
    l->number = uint8_t(v);
    if (!get_le(c, 8, &l->hash))
        return 0;
    if (!get_le(c, 4, &v))
        return 0;
    l->seed = uint32_t(v);
    for (int i = 0; i < REPLAY_KIND_BYTES; i++) {
        if (!get_le(c, 1, &v))
            return 0;
        l->kinds[2 * i] = uint8_t(v & 0x0F);
        l->kinds[2 * i + 1] = uint8_t(v >> 4);
    }
    return 1;
}

// Why the load record is unsound, or null.
const char* load_fault(const ReplayLoad* l)
{
    // The source without its flag: 0x81 is set 1 with its file missing.
    const uint8_t from = l->source & uint8_t(~LOAD_MISSING);
    if (from > LOAD_RUN || (l->source & ~(LOAD_MISSING | 3)) != 0)
        return "a level load names no known level";
    // The --run level has no number and must give 0; a set's level must be 1 to 8.
    if (from == LOAD_RUN ? l->number != 0 : (l->number < 1 || l->number > SET_LEVELS_MAX))
        return "a level load names no known level";
    for (int i = 0; i < REPLAY_ITEMS; i++) {
        if (l->kinds[i] > REPLAY_KIND_MAX)
            return "an item kind is out of range";
        if ((l->source & LOAD_MISSING) && l->kinds[i] != 0)
            return "a missing level has items";
    }
    if ((l->source & LOAD_MISSING) && l->hash != 0)
        return "a missing level has a hash";
    return nullptr;
}

// One record from c->at, which must hold one (not the END). What it holds goes into the
// outputs given; 0 with the reason when it is unsound.
int read_record(Cursor* c, uint8_t* tag, uint64_t* value, ReplayLoad* load, const char** why)
{
    *why = "truncated";
    // The reason is set to "truncated" beforehand, so a read that fails in the cases below needs
    // to set none of its own.
    if (!get_byte(c, tag))
        return 0;
    switch (*tag) {
    case TAG_QUIET:
    case TAG_FIRED:
        if (!get_varint(c, value))
            return 0;
        // The upper limit also keeps the sum in replay_open from overflowing.
        if (*value == 0 || *value > PASSES_MAX) {
            *why = "a run of passes is empty or too long";
            return 0;
        }
        return 1;
    case TAG_WORD:
    case TAG_SPLIT:
        if (!get_varint(c, value))
            return 0;
        if (*value > REPLAY_WORD_MAX) {
            *why = "an input word has unknown bits";
            return 0;
        }
        return 1;
    case TAG_LOAD:
        if (!read_load(c, load))
            return 0;
        // load_fault gives null for a sound load, so *why is null after success and must not be
        // printed then.
        if ((*why = load_fault(load)) != nullptr)
            return 0;
        return 1;
    default:
        *why = "an unknown record";
        return 0;
    }
}

}  // namespace

// The byte is mixed in before the multiplication; the other order would give different hashes and
// no longer match those stored in recordings. For n of 0 the result is the starting constant.
uint64_t replay_hash(const void* data, size_t n)
{
    const uint8_t* p = static_cast<const uint8_t*>(data);
    uint64_t h = 0xcbf29ce484222325ull;
    for (size_t i = 0; i < n; i++) {
        h ^= p[i];
        h *= 0x100000001b3ull;
    }
    return h;
}

// The inversion on leaving is undone on entering the next call, so a checksum taken piece by piece
// equals one taken over the whole. The writer feeds it in pieces while replay_open checks the file
// in one call.
uint32_t replay_crc(uint32_t crc, const void* data, size_t n)
{
    const uint8_t* p = static_cast<const uint8_t*>(data);
    crc = ~crc;
    for (size_t i = 0; i < n; i++) {
        crc ^= p[i];
        // The subtraction turns the lowest bit into a mask of all ones or all zeros, so the
        // polynomial is applied only when that bit was set.
        for (int k = 0; k < 8; k++)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

int replay_write_begin(ReplayWriter* w, const ReplayHeader* h, ReplaySink sink, void* ctx)
{
    // Clearing gives the state the rest relies on: no open run, word 0, and a checksum of 0, which
    // is where replay_crc starts.
    memset(w, 0, sizeof *w);
    w->sink = sink;
    w->ctx = ctx;
    put(w, MAGIC, sizeof MAGIC);
    put_le(w, REPLAY_FORMAT, 2);
    // The cap keeps the length within what replay_open accepts and stops the scan at 32 bytes if
    // no terminator comes earlier.
    const size_t vlen = strnlen(h->version, REPLAY_VERSION_MAX);
    put_byte(w, uint8_t(vlen));
    put(w, h->version, vlen);
    put_byte(w, h->run ? 1 : 0);
    if (h->run) {
        put_le(w, h->run_hash, 8);
        const size_t nlen = strnlen(h->run_name, REPLAY_NAME_MAX);
        put_byte(w, uint8_t(nlen));
        put(w, h->run_name, nlen);
    }
    // The header is handed over at once, so a sink that cannot write is noticed now and not after
    // the buffer first fills.
    return flush(w);
}

// Each call becomes one pass: counted in a QUIET or FIRED run, or written as a SPLIT when the
// callback read another word than the current one. With word 4 and a callback reading 0x44, the
// open run is closed, SPLIT 0x44 is written, and later passes start from 0x44.
void replay_write_pass(ReplayWriter* w, int render_read, uint32_t render_word, int fired,
                       int alarm_read, uint32_t alarm_word)
{
    w->passes++;
    if (render_read)
        set_word(w, render_word & REPLAY_WORD_MAX);
    // Without an alarm no callback ran, so alarm_read and alarm_word are ignored.
    if (!fired) {
        count_run(w, RUN_QUIET);
        return;
    }
    // Masked before the comparison because w->word is held masked; a stray high bit would
    // otherwise look like a change.
    alarm_word &= REPLAY_WORD_MAX;
    if (alarm_read && alarm_word != w->word) {
        close_run(w);
        put_byte(w, TAG_SPLIT);
        put_varint(w, alarm_word);
        w->word = alarm_word;
        // The SPLIT record is itself the pass, so counting it in a run as well would play it
        // twice.
        return;
    }
    count_run(w, RUN_FIRED);
}

void replay_write_load(ReplayWriter* w, const ReplayLoad* l)
{
    close_run(w);
    put_byte(w, TAG_LOAD);
    put_byte(w, l->source);
    put_byte(w, l->number);
    put_le(w, l->hash, 8);
    put_le(w, l->seed, 4);
    // The even item goes in the low half of the byte: kinds 5 and 3 are packed as 0x35.
    for (int i = 0; i < REPLAY_KIND_BYTES; i++)
        put_byte(w, uint8_t((l->kinds[2 * i] & 0x0F) | (l->kinds[2 * i + 1] & 0x0F) << 4));
}

int replay_write_end(ReplayWriter* w, uint8_t reason)
{
    close_run(w);
    put_byte(w, TAG_END);
    put_byte(w, reason);
    // Copied first because put_le moves w->crc on. The stored value covers the END tag and the
    // reason, but not its own four bytes.
    const uint32_t crc = w->crc;
    put_le(w, crc, CRC_BYTES);
    return flush(w);
}

// Checks run from the outside in: size, magic, format, header, then every record up to END and the
// checksum. The reader may be used only after a 1, since its data pointer and cursors are set
// last.
int replay_open(ReplayReader* r, const uint8_t* data, size_t n, ReplayHeader* h, char* why,
                size_t why_size)
{
    char text[96];
    memset(r, 0, sizeof *r);
    memset(h, 0, sizeof *h);
    Cursor c = {data, n, 0};
    if (n > REPLAY_FILE_MAX) {
        set_why(why, why_size, "larger than any recorded run");
        return 0;
    }
    // The two extra bytes hold the format number, so the read of it below cannot fail and its
    // result is not tested.
    if (n < sizeof MAGIC + 2 || memcmp(data, MAGIC, sizeof MAGIC) != 0) {
        set_why(why, why_size, "not a recorded run");
        return 0;
    }
    c.at = sizeof MAGIC;
    uint64_t v = 0;
    get_le(&c, 2, &v);
    h->format = int(v);
    // Tested before the rest of the header is read, as another format may lay it out differently.
    if (h->format != REPLAY_FORMAT) {
        snprintf(text, sizeof text, "format %d, this game reads format %d", h->format, REPLAY_FORMAT);
        set_why(why, why_size, text);
        return 0;
    }
    uint8_t len = 0;
    uint8_t mode = 0;
    // The length must pass both tests before the copy: it has to fit h->version and be present in
    // the file. The earlier memset leaves the text terminated.
    int ok = get_byte(&c, &len) && len <= REPLAY_VERSION_MAX && c.size - c.at >= len;
    if (ok) {
        memcpy(h->version, data + c.at, len);
        c.at += len;
        ok = get_byte(&c, &mode) && mode <= 1;
    }
    h->run = mode;
    if (ok && mode) {
        // No upper limit is tested for the name, as one byte cannot exceed 255 and run_name has
        // 256.
        ok = get_le(&c, 8, &h->run_hash) && get_byte(&c, &len) && c.size - c.at >= len;
        if (ok) {
            memcpy(h->run_name, data + c.at, len);
            c.at += len;
        }
    }
    if (!ok) {
        snprintf(text, sizeof text, "a damaged header (truncated or out of range at byte %zu)", c.at);
        set_why(why, why_size, text);
        return 0;
    }
    r->body = c.at;
    for (;;) {
        if (c.at < c.size && c.data[c.at] == TAG_END) {
            r->end = c.at;
            c.at++;
            uint64_t crc = 0;
            if (!get_byte(&c, &r->end_reason) || !get_le(&c, CRC_BYTES, &crc)) {
                snprintf(text, sizeof text, "truncated after %zu bytes", n);
                set_why(why, why_size, text);
                return 0;
            }
            if (c.at != c.size) {
                snprintf(text, sizeof text, "%zu bytes after its end", c.size - c.at);
                set_why(why, why_size, text);
                return 0;
            }
            // The sum stops before the stored checksum: in a file of 200 bytes it covers the first
            // 196.
            if (uint32_t(crc) != replay_crc(0, data, c.at - CRC_BYTES)) {
                set_why(why, why_size, "damaged (its checksum does not match)");
                return 0;
            }
            break;
        }
        uint8_t tag;
        uint64_t value;
        ReplayLoad load;
        const char* fault;
        // Kept because read_record moves the cursor even when it fails; the message should name
        // where the record starts.
        const size_t at = c.at;
        if (!read_record(&c, &tag, &value, &load, &fault)) {
            if (c.at >= c.size)
                snprintf(text, sizeof text, "truncated after %zu bytes", n);
            else
                snprintf(text, sizeof text, "%s at byte %zu", fault, at);
            set_why(why, why_size, text);
            return 0;
        }
        if (tag == TAG_QUIET || tag == TAG_FIRED)
            r->passes += value;
        else if (tag == TAG_SPLIT)
            r->passes++;
        else if (tag == TAG_LOAD)
            r->loads++;
        // Tested after each record, so the total was at most 2^40 before adding at most 2^40 and
        // cannot wrap.
        if (r->passes > PASSES_MAX) {
            set_why(why, why_size, "more passes than any run can hold");
            return 0;
        }
    }
    r->data = data;
    r->size = n;
    r->pass_at = r->body;
    r->load_at = r->body;
    return 1;
}

// Applies WORD records and skips loads until a run or a SPLIT supplies a pass. WORD 4, QUIET 2,
// SPLIT 0x44 gives two quiet passes reading 4, then one that renders with 4 and fires with 0x44.
// On 0 the pass is left untouched.
int replay_next_pass(ReplayReader* r, ReplayPass* p)
{
    while (r->run_left == 0) {
        if (r->pass_at >= r->end)
            return 0;
        // The limit is the END record and not the file size, since read_record would refuse END as
        // unknown.
        Cursor c = {r->data, r->end, r->pass_at};
        uint8_t tag;
        uint64_t value = 0;
        ReplayLoad load;
        const char* fault;
        if (!read_record(&c, &tag, &value, &load, &fault))
            return 0;  // replay_open has seen every record: not reached
        r->pass_at = c.at;
        if (tag == TAG_WORD) {
            r->word = uint32_t(value);
        } else if (tag == TAG_SPLIT) {
            p->render_word = r->word;
            p->fired = 1;
            // The render word is taken above, before this replaces the current word for the
            // callback and the passes after it.
            p->alarm_word = r->word = uint32_t(value);
            r->played++;
            return 1;
        } else if (tag == TAG_QUIET || tag == TAG_FIRED) {
            r->run_kind = tag == TAG_QUIET ? RUN_QUIET : RUN_FIRED;
            r->run_left = value;
        }
    }
    r->run_left--;
    p->render_word = r->word;
    p->fired = r->run_kind == RUN_FIRED;
    p->alarm_word = r->word;
    r->played++;
    return 1;
}

// Walks the records with its own position and changes neither the pass cursor nor the word, so
// loads can be fetched independently of passes. They are matched to the game by order alone.
int replay_next_load(ReplayReader* r, ReplayLoad* l)
{
    while (r->load_at < r->end) {
        Cursor c = {r->data, r->end, r->load_at};
        uint8_t tag;
        uint64_t value;
        const char* fault;
        if (!read_record(&c, &tag, &value, l, &fault))
            return 0;
        r->load_at = c.at;
        if (tag == TAG_LOAD) {
            r->loaded++;
            return 1;
        }
    }
    return 0;
}

// Looks ahead with a local cursor, so playback does not move. With 3 passes left in a quiet run,
// then QUIET 5 and a FIRED record, it returns 8. The scan reads every record up to the next alarm.
long long replay_passes_to_fire(const ReplayReader* r)
{
    long long quiet = 0;
    if (r->run_left > 0) {
        // The very next pass fires, so no quiet pass lies before it.
        if (r->run_kind == RUN_FIRED)
            return 0;
        quiet = (long long)r->run_left;
    }
    Cursor c = {r->data, r->end, r->pass_at};
    while (c.at < r->end) {
        uint8_t tag;
        uint64_t value = 0;
        ReplayLoad load;
        const char* fault;
        if (!read_record(&c, &tag, &value, &load, &fault))
            break;
        if (tag == TAG_FIRED || tag == TAG_SPLIT)
            return quiet;
        if (tag == TAG_QUIET)
            quiet += (long long)value;
    }
    return -1;
}
