// main.cpp: rplc, the replay compiler: "build" turns a replay text into a replay file the
// game plays with --replay; "text" shows a replay file as the passes it holds.
#include <cstdio>
#include <cstring>
#include <string>

#include "io.h"
#include "replay.h"
#include "replay_text.h"

#ifndef BD_VERSION
// Stands in when the build defines no version; build() passes it to the text compiler.
#define BD_VERSION "unknown"
#endif

namespace {

// 16 << 20 is 16777216 bytes, the limit build() gives io_read for the source text; show() uses
// REPLAY_FILE_MAX instead.
constexpr size_t TEXT_MAX = 16u << 20;

int usage()
{
    fprintf(stderr,
            "usage: rplc build SOURCE.txt OUT.bdr [-L LEVEL_DIR] [-d DATA_DIR]\n"
            "       rplc text FILE.bdr\n");
    return 2;
}

// The two paths come first and options may follow in either order; a repeated option keeps its
// last value. Returns 2 for bad arguments, 1 for a failed step, 0 once the file is written.
int build(int argc, char** argv)
{
    if (argc < 4)
        return usage();
    std::string level_dir, data_dir;
    for (int i = 4; i < argc; i++) {
        // An option counts only if a word follows it, so a trailing "-L" ends in usage() rather
        // than reading past the arguments.
        if (i + 1 < argc && strcmp(argv[i], "-L") == 0)
            level_dir = argv[++i];
        else if (i + 1 < argc && strcmp(argv[i], "-d") == 0)
            data_dir = argv[++i];
        else
            return usage();
    }
    std::string text, why, out;
    if (!io_read(argv[2], TEXT_MAX, 0, &text, &why)) {
        fprintf(stderr, "rplc: cannot read %s\n", why.c_str());
        return 1;
    }
    if (!replay_text_compile(text, argv[2], level_dir, data_dir, BD_VERSION, &out, &why)) {
        fprintf(stderr, "%s\n", why.c_str());
        return 1;
    }
    if (!io_write(argv[3], out.data(), out.size(), &why)) {
        fprintf(stderr, "rplc: %s\n", why.c_str());
        return 1;
    }
    return 0;
}

// Each run of like passes on a line: "pass N KEYS" or "fire N KEYS".
int show(int argc, char** argv)
{
    if (argc != 3)
        return usage();
    std::string bytes, why;
    if (!io_read(argv[2], REPLAY_FILE_MAX, 0, &bytes, &why)) {
        fprintf(stderr, "rplc: cannot read %s\n", why.c_str());
        return 1;
    }
    ReplayReader r;
    ReplayHeader h;
    char reason[256];
    if (!replay_open(&r, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &h, reason, sizeof reason)) {
        fprintf(stderr, "%s: %s\n", argv[2], reason);
        return 1;
    }
    std::string out = "# recorded by version " + std::string(h.version) + "\n";
    out += h.run ? "run " + std::string(h.run_name) + "\n" : "sets\n";
    ReplayLoad l;
    // The loads are walked on a copy, so r stays where replay_open left it for the pass loop
    // below.
    ReplayReader loads = r;
    while (replay_next_load(&loads, &l)) {
        // LOAD_MISSING is a flag bit within source; it is masked off so that the rest can be
        // compared with LOAD_RUN or printed as the set number.
        const int from = l.source & ~LOAD_MISSING;
        out += from == LOAD_RUN ? "load run" : "load set " + std::to_string(from) + " level " + std::to_string(l.number);
        out += " seed " + std::to_string(l.seed);
        if (l.source & LOAD_MISSING) {
            out += " missing\n";
            continue;
        }
        // Zero entries are skipped and positions are not shown: kinds 3, 0, 2 print as "kinds 3
        // 2".
        out += " kinds";
        for (int i = 0; i < REPLAY_ITEMS; i++)
            if (l.kinds[i])
                out += " " + std::to_string(l.kinds[i]);
        out += "\n";
    }
    ReplayPass p, run;
    unsigned long long count = 0;
    // The alarm word is added after a slash only for a fired pass where it differs from the render
    // word.
    auto keys = [](const ReplayPass& q) {
        std::string k = replay_keys_text(q.render_word);
        if (q.fired && q.alarm_word != q.render_word)
            k += "/" + replay_keys_text(q.alarm_word);
        return k;
    };
    // Does nothing while count is 0, so a replay without passes gets no pass line.
    auto put = [&]() {
        if (count)
            out += std::string(run.fired ? "fire " : "pass ") + std::to_string(count) + " " + keys(run) + "\n";
        count = 0;
    };
    while (replay_next_pass(&r, &p)) {
        // A change closes the run before p replaces it: passes A, A, B give "pass 2 A", then "pass
        // 1 B".
        if (count && (p.fired != run.fired || p.render_word != run.render_word || p.alarm_word != run.alarm_word))
            put();
        run = p;
        count++;
    }
    // The loop writes a run only when the next one differs, so the last is still pending here.
    put();
    out += std::string("end ") + replay_end_text(r.end_reason) + "\n";
    if (!io_write_stdout(out.data(), out.size(), &why)) {
        fprintf(stderr, "rplc: %s\n", why.c_str());
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc >= 2 && strcmp(argv[1], "build") == 0)
        return build(argc, argv);
    if (argc >= 2 && strcmp(argv[1], "text") == 0)
        return show(argc, argv);
    return usage();
}
