// The recorded-run format: what the writer writes the reader hands back pass for pass and
// load for load; every damaged, cut or foreign file is refused with its reason; the text
// form compiles as written; and the command line keeps every old line's meaning.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "demo.h"
#include "replay.h"
#include "replay_text.h"

namespace {

// Appends every chunk to the std::string behind ctx, so the bytes gather in the order the writer
// hands them over. It returns 1 for each chunk, so a recording here never meets a failing sink.
int to_string_sink(const uint8_t* data, size_t n, void* ctx)
{
    static_cast<std::string*>(ctx)->append(reinterpret_cast<const char*>(data), n);
    return 1;
}

// One pass as it was handed to the writer. The two read flags are kept beside the words because a
// word may be compared after reading back only if its phase really read it.
struct Pass {
    int render_read;
    uint32_t render_word;
    int fired;
    int alarm_read;
    uint32_t alarm_word;
};

// Shared by the tests that record directly. Each of them starts with replay_write_begin and
// finishes with replay_write_end before the next one uses it, so two recordings must not be
// interleaved.
ReplayWriter writer;

// The header is zeroed first, so every field not set here is zero. The strings must match what the
// round-trip test expects after reading back.
ReplayHeader run_header()
{
    ReplayHeader h;
    memset(&h, 0, sizeof h);
    h.format = REPLAY_FORMAT;
    strcpy(h.version, "1.0.0");
    h.run = 1;
    h.run_hash = 0x0123456789abcdefull;
    strcpy(h.run_name, "my level.grd");
    return h;
}

// Zeroing leaves number at 0, which a LOAD_RUN load needs: a record with another number is
// refused. Every third item gets a kind from 1 to REPLAY_KIND_MAX and the others stay 0, so both
// used and empty items go through the format.
ReplayLoad a_load(uint32_t seed)
{
    ReplayLoad l;
    memset(&l, 0, sizeof l);
    l.source = LOAD_RUN;
    l.hash = 0xfeedfacecafebeefull;
    l.seed = seed;
    for (int i = 0; i < REPLAY_ITEMS; i += 3)
        l.kinds[i] = uint8_t(1 + i % REPLAY_KIND_MAX);
    return l;
}

// A few thousand passes as a player makes them: a pace that wanders between 3 and 6 passes
// a firing, keys held for stretches, now and then a change between the two phases of a pass,
// phases that read nothing, and level loads between them.
std::string recorded(std::vector<Pass>* passes, std::vector<ReplayLoad>* loads)
{
    std::string out;
    ReplayHeader h = run_header();
    EXPECT_TRUE(replay_write_begin(&writer, &h, to_string_sink, &out));
    unsigned seed = 7;
    // A linear congruential generator with a fixed start, so every call of recorded() gives the
    // same run and a failing pass number can be found again. The low bits of such a generator
    // repeat quickly, so the shift drops them and leaves 0 to 65535.
    auto next = [&seed]() { return (seed = seed * 1103515245u + 12345u) >> 16; };
    uint32_t held = 0;
    for (int i = 0; i < 5000; i++) {
        if (next() % 23 == 0)
            held = next() & REPLAY_WORD_MAX;
        Pass p;
        p.render_read = next() % 7 != 0;
        p.render_word = held;
        p.fired = next() % 5 == 0;
        // The alarm phase can read only on a pass that fired. The short circuit also skips the
        // draw on the other passes, so adding, removing or reordering a next() call changes
        // everything recorded after it.
        p.alarm_read = p.fired && next() % 3 != 0;
        // The change comes after render_word was taken and before alarm_word is, so this pass
        // carries two different words. The new word then stays held for the passes that follow.
        if (p.fired && next() % 17 == 0)
            held = next() & REPLAY_WORD_MAX;
        p.alarm_word = held;
        replay_write_pass(&writer, p.render_read, p.render_word, p.fired, p.alarm_read, p.alarm_word);
        passes->push_back(p);
        if (next() % 700 == 0) {
            loads->push_back(a_load(next()));
            // The load goes in after the pass just written, so loads lie between passes in the
            // stream, while the caller's two vectors keep each kind in its own order.
            replay_write_load(&writer, &loads->back());
        }
    }
    EXPECT_TRUE(replay_write_end(&writer, END_ESCAPE));
    return out;
}

// Opens b and hands back the answer with its message; the buffer starts empty, so why is empty if
// replay_open writes nothing. Callers that go on reading from r keep the bytes in a string of
// their own, while those passing a temporary look only at the result and the message.
int open_bytes(const std::string& b, ReplayReader* r, ReplayHeader* h, std::string* why)
{
    char text[256] = "";
    const int ok = replay_open(r, reinterpret_cast<const uint8_t*>(b.data()), b.size(), h, text, sizeof text);
    *why = text;
    return ok;
}

}  // namespace

TEST(Replay, WhatIsWrittenIsReadBackPassForPassAndLoadForLoad)
{
    std::vector<Pass> passes;
    std::vector<ReplayLoad> loads;
    const std::string bytes = recorded(&passes, &loads);
    ReplayReader r;
    ReplayHeader h;
    std::string why;
    ASSERT_TRUE(open_bytes(bytes, &r, &h, &why)) << why;
    EXPECT_EQ(h.run, 1);
    EXPECT_EQ(h.run_hash, 0x0123456789abcdefull);
    EXPECT_STREQ(h.run_name, "my level.grd");
    EXPECT_STREQ(h.version, "1.0.0");
    // Both totals are compared before the first pass or load is fetched, so they have to be ready
    // as soon as replay_open returns.
    EXPECT_EQ(r.passes, passes.size());
    EXPECT_EQ(r.loads, loads.size());
    EXPECT_EQ(r.end_reason, END_ESCAPE);
    // What a phase that read nothing holds does not matter; a phase that read must get its word.
    ReplayPass p;
    // All passes are fetched first and all loads afterwards, although they were written mixed. The
    // reader must therefore keep a separate position for each, and fetching passes must not use up
    // loads.
    for (size_t i = 0; i < passes.size(); i++) {
        ASSERT_TRUE(replay_next_pass(&r, &p)) << "pass " << i;
        ASSERT_EQ(p.fired, passes[i].fired) << "pass " << i;
        if (passes[i].render_read) {
            ASSERT_EQ(p.render_word, passes[i].render_word) << "pass " << i;
        }
        if (passes[i].fired && passes[i].alarm_read) {
            ASSERT_EQ(p.alarm_word, passes[i].alarm_word) << "pass " << i;
        }
    }
    EXPECT_FALSE(replay_next_pass(&r, &p));
    ReplayLoad l;
    for (const ReplayLoad& want : loads) {
        ASSERT_TRUE(replay_next_load(&r, &l));
        EXPECT_EQ(l.source, want.source);
        EXPECT_EQ(l.number, want.number);
        EXPECT_EQ(l.hash, want.hash);
        EXPECT_EQ(l.seed, want.seed);
        EXPECT_EQ(memcmp(l.kinds, want.kinds, sizeof l.kinds), 0);
    }
    EXPECT_FALSE(replay_next_load(&r, &l));
    // 5000 passes of a busy player: a few bytes a firing.
    EXPECT_LT(bytes.size(), 5000u);
}

TEST(Replay, ThePaceLookAheadCountsThePassesBeforeTheNextFiring)
{
    std::string out;
    ReplayHeader h = run_header();
    replay_write_begin(&writer, &h, to_string_sink, &out);
    // The number of passes without a firing before each firing. The 0 puts a firing on the very
    // first pass, where the look-ahead must answer 0 and not skip to the next one.
    const int quiet[] = {0, 3, 1, 7};
    for (int q : quiet) {
        // The render word changes from pass to pass, for example 0, 1, 2 for a stretch of 3, so
        // the look-ahead has to count across changes of input and not just within one unchanged
        // stretch.
        for (int i = 0; i < q; i++)
            replay_write_pass(&writer, 1, uint32_t(i), 0, 0, 0);
        replay_write_pass(&writer, 1, 0, 1, 1, 5);
    }
    // One quiet pass stays behind the last firing. The final -1 therefore means that no firing is
    // left, not that no pass is left.
    replay_write_pass(&writer, 0, 0, 0, 0, 0);
    replay_write_end(&writer, END_CLOSE);
    ReplayReader r;
    std::string why;
    ASSERT_TRUE(open_bytes(out, &r, &h, &why)) << why;
    ReplayPass p;
    for (int q : quiet) {
        // Looking ahead must not move the reader. For 3 the answer is 3, and then the three quiet
        // passes and the firing one must still come out in turn.
        EXPECT_EQ(replay_passes_to_fire(&r), q);
        for (int i = 0; i < q; i++)
            ASSERT_TRUE(replay_next_pass(&r, &p) && !p.fired);
        ASSERT_TRUE(replay_next_pass(&r, &p) && p.fired);
    }
    EXPECT_EQ(replay_passes_to_fire(&r), -1);
}

TEST(Replay, ACutFileIsRefusedAtEveryLength)
{
    std::vector<Pass> passes;
    std::vector<ReplayLoad> loads;
    const std::string bytes = recorded(&passes, &loads);
    // Runs from the empty file up to one byte short of the whole, each length with a fresh reader.
    // A refusal without a message also fails the test.
    for (size_t n = 0; n < bytes.size(); n++) {
        ReplayReader r;
        ReplayHeader h;
        std::string why;
        ASSERT_FALSE(open_bytes(bytes.substr(0, n), &r, &h, &why)) << n;
        ASSERT_FALSE(why.empty()) << n;
    }
}

TEST(Replay, EveryChangedByteIsRefused)
{
    std::vector<Pass> passes;
    std::vector<ReplayLoad> loads;
    const std::string bytes = recorded(&passes, &loads);
    for (size_t i = 0; i < bytes.size(); i++) {
        std::string b = bytes;
        // The exclusive or flips two bits, so the byte differs from the original whatever its
        // value. The loop covers the header, the records and the checksum bytes alike; the message
        // is not compared, since it depends on which byte was hit.
        b[i] = char(b[i] ^ 0x24);
        ReplayReader r;
        ReplayHeader h;
        std::string why;
        ASSERT_FALSE(open_bytes(b, &r, &h, &why)) << "byte " << i;
    }
}

TEST(Replay, ForeignAndUnsoundFilesAreRefusedWithTheirReason)
{
    std::string good;
    ReplayHeader h = run_header();
    replay_write_begin(&writer, &h, to_string_sink, &good);
    replay_write_pass(&writer, 1, 3, 1, 1, 3);
    replay_write_end(&writer, END_EXIT);
    // A valid file with its body (between the header and END) replaced, checksum made right.
    const size_t body = good.size() - 1 - 1 - 1 - 4;  // FIRED 1 is two bytes before END r crc
    // Cuts at body - 1, eight bytes before the end: two of FIRED, two of END and its reason, four
    // of checksum. It then adds the given records, a new END and a checksum over all of it, low
    // byte first, so 0x11223344 is stored as 44 33 22 11. With the checksum right, a refusal has
    // to come from the records themselves.
    auto with_body = [&](const std::string& records) {
        std::string b = good.substr(0, body - 1) + records + "\x06\x04";
        const uint32_t crc = replay_crc(0, b.data(), b.size());
        for (int i = 0; i < 4; i++)
            b += char(crc >> (8 * i));
        return b;
    };
    struct Case {
        const char* name;
        std::string bytes;
        const char* why;
    };
    std::string other_format = good;
    // The checksum is left as it was, yet the expected message names the format. The format must
    // therefore be checked before the checksum, or this file would only be called damaged.
    other_format[8] = 2;
    // A load record: tag, source, number, eight bytes of hash, four of seed, then the kinds. The
    // first byte of kinds is thus at offset 15, and the level number at offset 2. Both bad records
    // are copies of this one with a single byte changed.
    std::string load(1 + 1 + 1 + 8 + 4 + REPLAY_KIND_BYTES, '\0');
    load[0] = 5;
    load[1] = LOAD_RUN;
    std::string bad_kind = load;
    bad_kind[1 + 1 + 1 + 8 + 4] = 0x06;
    std::string bad_level = load;
    bad_level[2] = 3;  // the --run level has no number
    // Records that contain a zero byte are built with an explicit length, because a string made
    // from a plain literal ends at its first zero.
    const Case cases[] = {
        {"empty", "", "not a recorded run"},
        {"another file", "GIF89a....................", "not a recorded run"},
        {"another format", other_format, "format 2, this game reads format 1"},
        {"bytes after the end", good + "x", "1 bytes after its end"},
        {"damaged", good.substr(0, good.size() - 1) + char(good.back() ^ 1), "damaged"},
        {"unknown record", with_body("\x09"), "an unknown record"},
        {"empty run", with_body(std::string("\x01\x00", 2)), "a run of passes is empty"},
        {"unknown bits", with_body("\x03\x80\x80\x04"), "an input word has unknown bits"},
        {"long number", with_body(std::string("\x01\x81\x80\x80\x80\x80\x80\x80\x80\x80\x02", 11)), "truncated"},
        {"padded number", with_body(std::string("\x01\x81\x00", 3)), "truncated"},
        {"kind out of range", with_body(bad_kind), "an item kind is out of range"},
        {"no such level", with_body(bad_level), "a level load names no known level"},
    };
    for (const Case& c : cases) {
        ReplayReader r;
        ReplayHeader got;
        std::string why;
        EXPECT_FALSE(open_bytes(c.bytes, &r, &got, &why)) << c.name;
        // Looks for the reason anywhere in the message, so the words around it may change without
        // breaking the test.
        EXPECT_NE(why.find(c.why), std::string::npos) << c.name << ": " << why;
    }
    ReplayReader r;
    ReplayHeader got;
    std::string why;
    // The counter-check: a sound record put in by the same with_body opens. Without it, a mistake
    // in the rebuilt ending could make the cases above pass for the wrong reason.
    EXPECT_TRUE(open_bytes(with_body("\x02\x01"), &r, &got, &why)) << why;
}

TEST(ReplayText, CompilesAsWrittenAndNamesTheLineOfEachFault)
{
    const std::string dir = BD_TMP;
    // An all-zero level has no items. The item table starts at 64460 with eight bytes an item, and
    // byte 4 marks an item as present, so item 7 is switched on at 64460 + 56 + 4 = 64520. The gap
    // between items 0 and 7 shows whether kinds go to the items present and not simply to the
    // first slots.
    std::string level(LEVEL_BYTES, '\0');
    level[64460 + 4] = 1;  // item 0 present
    level[64460 + 8 * 7 + 4] = 1;  // item 7
    FILE* f = fopen((dir + "/text.grd").c_str(), "wb");
    ASSERT_TRUE(f);
    fwrite(level.data(), 1, level.size(), f);
    // Closed before compiling, since buffered bytes might otherwise not be in the file when the
    // compiler reads it.
    fclose(f);
    std::string out, why;
    // Gives nine passes: two idle ones from "pass 2", two ticks of three passes each with the
    // firing on the third, and a single one from "fire", which takes no pace. The slash splits the
    // keys into the render word and the alarm word.
    const std::string text =
        "run text.grd\n"
        "load run seed 12 kinds 3 5   # the start-up\n"
        "pass 2\n"
        "pace 3\n"
        "tick 2 right+jump\n"
        "fire down/space\n"
        "end close\n";
    ASSERT_TRUE(replay_text_compile(text, "t.txt", dir, "", "1.0.0", &out, &why)) << why;
    ReplayReader r;
    ReplayHeader h;
    ASSERT_TRUE(open_bytes(out, &r, &h, &why)) << why;
    // The compiler must store the hash of the whole level file, the same as hashing the bytes
    // written above.
    EXPECT_EQ(h.run_hash, replay_hash(level.data(), level.size()));
    ReplayLoad l;
    ASSERT_TRUE(replay_next_load(&r, &l));
    EXPECT_EQ(l.seed, 12u);
    EXPECT_EQ(l.kinds[0], 3);
    EXPECT_EQ(l.kinds[7], 5);
    EXPECT_EQ(l.kinds[1], 0);
    // Rows hold the render word, fired and the alarm word. The alarm word is compared on passes
    // without a firing too, where the compiled text repeats the render word.
    const ReplayPass want[] = {
        {0, 0, 0},
        {0, 0, 0},
        {IN_RIGHT | IN_JUMP, 0, IN_RIGHT | IN_JUMP},
        {IN_RIGHT | IN_JUMP, 0, IN_RIGHT | IN_JUMP},
        {IN_RIGHT | IN_JUMP, 1, IN_RIGHT | IN_JUMP},
        {IN_RIGHT | IN_JUMP, 0, IN_RIGHT | IN_JUMP},
        {IN_RIGHT | IN_JUMP, 0, IN_RIGHT | IN_JUMP},
        {IN_RIGHT | IN_JUMP, 1, IN_RIGHT | IN_JUMP},
        {IN_DOWN, 1, IN_SPACE},
    };
    ReplayPass p;
    for (const ReplayPass& w : want) {
        ASSERT_TRUE(replay_next_pass(&r, &p));
        EXPECT_EQ(p.render_word, w.render_word);
        EXPECT_EQ(p.fired, w.fired);
        EXPECT_EQ(p.alarm_word, w.alarm_word);
    }
    EXPECT_FALSE(replay_next_pass(&r, &p));
    EXPECT_EQ(r.end_reason, END_CLOSE);

    struct Bad {
        const char* text;
        const char* why;
    };
    const Bad bad[] = {
        {"load run\n", "t.txt:1: 'run' or 'sets' must come before the first load"},
        {"run text.grd\nload run\n", "t.txt:2: the level has 2 items: give their kinds"},
        {"run text.grd\nload run kinds 1\n", "t.txt:2: the level has 2 items: give as many kinds"},
        {"run text.grd\nload run kinds 6 1\n", "t.txt:2: an item kind is 1 to 5, not '6'"},
        {"run text.grd\nload set 0 level 1\n", "t.txt:2: a load of a set's level in a run on a --run level"},
        {"run text.grd\nload run kinds all 2\ntick 3 left+wings\n", "t.txt:3: unknown key 'wings'"},
        {"run text.grd\nload run kinds all 2\npass up/down\n", "t.txt:3: a pass without a firing"},
        {"run text.grd\nload run kinds cycle\nend escape\npass\n", "t.txt:4: nothing may follow 'end'"},
        {"run nothing.grd\n", "t.txt:1: cannot read"},
        {"sets\n", "t.txt:2: no level load"},
        {"jump\n", "t.txt:1: unknown command 'jump'"},
    };
    for (const Bad& b : bad) {
        EXPECT_FALSE(replay_text_compile(b.text, "t.txt", dir, "", "1.0.0", &out, &why)) << b.text;
        // Only the start of the message is compared, which fixes the file name, the line number
        // and the reason and leaves the rest free.
        EXPECT_EQ(why.compare(0, strlen(b.why), b.why), 0) << b.text << " gave " << why;
    }
}

// The word rplc writes for each end reason is the one the compiler reads back to it; a
// reason the text has no word for is written "other".
TEST(ReplayText, EachEndReasonHasTheWordThatReadsBackToIt)
{
    const struct {
        uint8_t reason;
        const char* word;
    } ends[] = {
        {END_ESCAPE, "escape"}, {END_CLOSE, "close"}, {END_SIGNAL, "signal"}, {END_EXIT, "exit"},
        {END_OTHER, "other"},   {0, "other"},         {END_OTHER + 1, "other"}, {255, "other"},
    };
    for (const auto& e : ends) {
        EXPECT_STREQ(replay_end_text(e.reason), e.word) << int(e.reason);
        // Codes outside 1 to END_OTHER share the word "other", which reads back as END_OTHER, so
        // they cannot make the round trip and only their word is checked.
        if (e.reason < 1 || e.reason > END_OTHER)
            continue;
        std::string out, why;
        // The load line is needed because a text without any level load is refused before its end
        // reason could be looked at.
        ASSERT_TRUE(replay_text_compile(std::string("sets\nload set 0 level 1 kinds cycle\nend ") + e.word + "\n", "t.txt", "",
                                        BD_GAME_DIR, "1.0.0", &out, &why))
            << why;
        ReplayReader r;
        ReplayHeader h;
        ASSERT_TRUE(open_bytes(out, &r, &h, &why)) << why;
        EXPECT_EQ(r.end_reason, e.reason) << e.word;
    }
}

TEST(ReplayCommandLine, OldLinesKeepTheirMeaningAndNewOnesAreCheckedWhole)
{
    // What a command line should give. A null pointer means the option was not taken; where ok is
    // 0, the fields after it are not compared.
    struct Case {
        std::vector<const char*> args;
        int ok;
        int full;
        const char* run;
        const char* record;
        const char* replay;
        int timedemo;
    };
    // The same words can differ in meaning between the two groups. "--run --full" alone takes
    // "--full" as the level's name, while "--record --full" is refused. "--full --run a.grd" is
    // accepted but sets neither option, and adding "--record r.bdr" makes both count.
    const Case cases[] = {
        // Without the new options an option counts only as the whole line, as before.
        {{}, 1, 0, nullptr, nullptr, nullptr, 0},
        {{"--full"}, 1, 1, nullptr, nullptr, nullptr, 0},
        {{"--run", "a.grd"}, 1, 0, "a.grd", nullptr, nullptr, 0},
        {{"--full", "--run", "a.grd"}, 1, 0, nullptr, nullptr, nullptr, 0},
        {{"--run", "a.grd", "--full"}, 1, 0, nullptr, nullptr, nullptr, 0},
        {{"--run"}, 1, 0, nullptr, nullptr, nullptr, 0},
        {{"--run", "--full"}, 1, 0, "--full", nullptr, nullptr, 0},
        {{"--fast", "x"}, 1, 0, nullptr, nullptr, nullptr, 0},
        // With one of them, a list of options in any order.
        {{"--record", "r.bdr"}, 1, 0, nullptr, "r.bdr", nullptr, 0},
        {{"--full", "--record", "r.bdr", "--run", "a.grd"}, 1, 1, "a.grd", "r.bdr", nullptr, 0},
        {{"--timedemo", "--replay", "r.bdr"}, 1, 0, nullptr, nullptr, "r.bdr", 1},
        {{"--replay", "r.bdr", "--trace", "t.txt"}, 1, 0, nullptr, nullptr, "r.bdr", 0},
        {{"--record"}, 0, 0, nullptr, nullptr, nullptr, 0},
        {{"--record", "--full"}, 0, 0, nullptr, nullptr, nullptr, 0},
        {{"--record", "a", "--record", "b"}, 0, 0, nullptr, nullptr, nullptr, 0},
        {{"--record", "a", "--replay", "b"}, 0, 0, nullptr, nullptr, nullptr, 0},
        {{"--timedemo"}, 0, 0, nullptr, nullptr, nullptr, 0},
        {{"--record", "a", "--fast"}, 0, 0, nullptr, nullptr, nullptr, 0},
        {{"--record", "a", "extra"}, 0, 0, nullptr, nullptr, nullptr, 0},
    };
    for (const Case& c : cases) {
        // Slot 0 is the program name, as in main. There is no null pointer after the last
        // argument, so the parser has to stop by the count, and it must not write into the
        // strings, which are literals.
        std::vector<char*> argv{const_cast<char*>("brambledash")};
        for (const char* a : c.args)
            argv.push_back(const_cast<char*>(a));
        DemoCommand cmd;
        testing::internal::CaptureStderr();
        const int ok = demo_command_line(int(argv.size()), argv.data(), &cmd);
        // The capture is ended before the first check, so that failure reports are not swallowed
        // and the next round can start a capture of its own.
        const std::string err = testing::internal::GetCapturedStderr();
        std::string line;
        for (const char* a : c.args)
            line += std::string(a) + " ";
        EXPECT_EQ(ok, c.ok) << line;
        // Goes both ways: a refused line must say something on stderr, and an accepted one must
        // stay silent, even when its words were ignored.
        EXPECT_EQ(err.empty(), c.ok == 1) << line << err;
        if (!ok)
            continue;
        EXPECT_EQ(cmd.full, c.full) << line;
        // Null is turned into an empty string on both sides, because EXPECT_STREQ treats the two
        // as different. An option left unset and one set to an empty string therefore count as
        // equal here.
        EXPECT_STREQ(cmd.run ? cmd.run : "", c.run ? c.run : "") << line;
        EXPECT_STREQ(cmd.record ? cmd.record : "", c.record ? c.record : "") << line;
        EXPECT_STREQ(cmd.replay ? cmd.replay : "", c.replay ? c.replay : "") << line;
        EXPECT_EQ(cmd.timedemo, c.timedemo) << line;
    }
}
