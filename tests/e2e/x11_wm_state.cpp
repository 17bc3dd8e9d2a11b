// x11_wm_state.cpp: prints the window-state requests clients send to the window manager
// (EWMH _NET_WM_STATE client messages on the root window), one "WINDOW ACTION STATE" line
// each, so an e2e test sees a full-screen request where no window manager runs.
// usage: x11_wm_state    (prints "ready" once it listens; runs until the display goes)
#include <X11/Xlib.h>

#include <cstdio>

namespace {

constexpr long STATE_REMOVE = 0;  // _NET_WM_STATE's actions
constexpr long STATE_ADD = 1;

const char* action_name(long a)
{
    return a == STATE_REMOVE ? "remove" : a == STATE_ADD ? "add" : "toggle";
}

void print_atom(Display* dpy, long atom)
{
    if (atom == 0)
        return;
    char* name = XGetAtomName(dpy, static_cast<Atom>(atom));
    printf(" %s", name ? name : "?");
    if (name)
        XFree(name);
}

}  // namespace

int main()
{
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) {
        fprintf(stderr, "x11_wm_state: cannot open the display\n");
        return 1;
    }
    const Atom state = XInternAtom(dpy, "_NET_WM_STATE", False);
    XSelectInput(dpy, DefaultRootWindow(dpy), SubstructureNotifyMask);
    XSync(dpy, False);
    printf("ready\n");
    fflush(stdout);
    for (;;) {
        XEvent ev;
        XNextEvent(dpy, &ev);  // ends the program when the display closes
        if (ev.type != ClientMessage || ev.xclient.message_type != state || ev.xclient.format != 32)
            continue;
        printf("0x%lx %s", ev.xclient.window, action_name(ev.xclient.data.l[0]));
        print_atom(dpy, ev.xclient.data.l[1]);
        print_atom(dpy, ev.xclient.data.l[2]);
        printf("\n");
        fflush(stdout);
    }
}
