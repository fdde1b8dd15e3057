/* A file manager's drag, as the X drag-and-drop protocol (version 5) carries it: offers the
 * given URIs as text/uri-list to the window under a point of the screen, and drops them there
 * when that window accepts them, or leaves when it refuses, as a source that then shows the
 * no-drop pointer would.
 *
 *   xdnd_drop [--result FILE] [--text] X Y URI...
 *
 * With --text the items are offered as plain text (text/plain;charset=utf-8) instead, as a
 * drag of a selection in an editor would be.
 *
 * Prints, and with --result writes to FILE (whole, or not at all), one word: "accepted" (the
 * drop was made and the target finished it; exit 0), "refused" (exit 1), or "timeout" (no
 * answer in time; exit 3). Exit 2: no display, no target, or a wrong command line. */
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

enum { kVersion = 5, kTimeoutMs = 15000 };

static Display* display;
static Window source;
static Atom XdndAware, XdndSelection, XdndEnter, XdndPosition, XdndStatus, XdndDrop, XdndLeave,
    XdndFinished, XdndActionCopy, UriList, Targets, TimeProperty, Offered;
static char* uriList; /* the URIs, each followed by CR LF */

static long long NowMs(void) {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (long long)now.tv_sec * 1000 + now.tv_nsec / 1000000;
}

/* The next event, or 0 once `deadline` has passed. */
static int NextEvent(XEvent* event, long long deadline) {
    while (!XPending(display)) {
        const long long left = deadline - NowMs();
        if (left <= 0) return 0;
        struct pollfd fd = {ConnectionNumber(display), POLLIN, 0};
        poll(&fd, 1, (int)left);
    }
    XNextEvent(display, event);
    return 1;
}

/* The target reads the URIs through the selection whenever it likes: at enter, while the
 * pointer moves, or at the drop. */
static void AnswerSelectionRequest(const XSelectionRequestEvent* request) {
    XSelectionEvent answer = {0};
    answer.type = SelectionNotify;
    answer.requestor = request->requestor;
    answer.selection = request->selection;
    answer.target = request->target;
    answer.time = request->time;
    answer.property = request->property ? request->property : request->target;
    if (request->target == Offered) {
        XChangeProperty(display, request->requestor, answer.property, Offered, 8, PropModeReplace,
                        (const unsigned char*)uriList, (int)strlen(uriList));
    } else if (request->target == Targets) {
        const Atom targets[] = {Targets, Offered};
        XChangeProperty(display, request->requestor, answer.property, XA_ATOM, 32, PropModeReplace,
                        (const unsigned char*)targets, 2);
    } else {
        answer.property = None;
    }
    XSendEvent(display, request->requestor, False, NoEventMask, (XEvent*)&answer);
    XFlush(display);
}

static void Send(Window target, Atom type, long l1, long l2, long l3, long l4) {
    XClientMessageEvent message = {0};
    message.type = ClientMessage;
    message.window = target;
    message.message_type = type;
    message.format = 32;
    message.data.l[0] = (long)source;
    message.data.l[1] = l1;
    message.data.l[2] = l2;
    message.data.l[3] = l3;
    message.data.l[4] = l4;
    XSendEvent(display, target, False, NoEventMask, (XEvent*)&message);
    XFlush(display);
}

/* The protocol version `window` speaks, or 0 when it takes no drops. */
static long AwareVersion(Window window) {
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = NULL;
    long version = 0;
    if (XGetWindowProperty(display, window, XdndAware, 0, 1, False, XA_ATOM, &type, &format, &count,
                           &after, &data) == Success &&
        data && count == 1 && format == 32)
        version = (long)*(Atom*)data;
    if (data) XFree(data);
    return version;
}

/* The top-most window under the point that speaks the protocol: a window manager's frame
 * does not, the client window inside it does. */
static Window TargetAt(int x, int y, long* version) {
    const Window root = DefaultRootWindow(display);
    Window window = root;
    for (;;) {
        int wx, wy;
        Window child = None;
        if (!XTranslateCoordinates(display, root, window, x, y, &wx, &wy, &child) || !child)
            return None;
        window = child;
        if ((*version = AwareVersion(window)) > 0) return window;
    }
}

/* A server time stamp, as real sources use: the time of a change to our own property. */
static Time ServerTime(void) {
    XChangeProperty(display, source, TimeProperty, XA_STRING, 8, PropModeAppend, NULL, 0);
    XFlush(display);
    XEvent event;
    const long long deadline = NowMs() + 2000;
    while (NextEvent(&event, deadline))
        if (event.type == PropertyNotify && event.xproperty.window == source)
            return event.xproperty.time;
    return CurrentTime;
}

static int Finish(const char* result, const char* resultFile, int status) {
    printf("%s\n", result);
    if (resultFile) {
        char partial[4096];
        snprintf(partial, sizeof partial, "%s.partial", resultFile);
        FILE* out = fopen(partial, "w");
        if (out) {
            fprintf(out, "%s\n", result);
            fclose(out);
            rename(partial, resultFile);
        }
    }
    return status;
}

int main(int argc, char** argv) {
    const char* resultFile = NULL;
    int first = 1;
    int text = 0;
    for (;;) {
        if (argc > first + 1 && strcmp(argv[first], "--result") == 0) {
            resultFile = argv[first + 1];
            first += 2;
        } else if (argc > first && strcmp(argv[first], "--text") == 0) {
            text = 1;
            first += 1;
        } else {
            break;
        }
    }
    if (argc - first < 3) {
        fprintf(stderr, "usage: xdnd_drop [--result FILE] [--text] X Y URI...\n");
        return 2;
    }
    const int x = atoi(argv[first]);
    const int y = atoi(argv[first + 1]);
    size_t length = 1;
    for (int i = first + 2; i < argc; ++i) length += strlen(argv[i]) + 2;
    uriList = calloc(length, 1);
    for (int i = first + 2; i < argc; ++i) {
        strcat(uriList, argv[i]);
        strcat(uriList, "\r\n");
    }

    display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "xdnd_drop: no X display\n");
        return 2;
    }
    XdndAware = XInternAtom(display, "XdndAware", False);
    XdndSelection = XInternAtom(display, "XdndSelection", False);
    XdndEnter = XInternAtom(display, "XdndEnter", False);
    XdndPosition = XInternAtom(display, "XdndPosition", False);
    XdndStatus = XInternAtom(display, "XdndStatus", False);
    XdndDrop = XInternAtom(display, "XdndDrop", False);
    XdndLeave = XInternAtom(display, "XdndLeave", False);
    XdndFinished = XInternAtom(display, "XdndFinished", False);
    XdndActionCopy = XInternAtom(display, "XdndActionCopy", False);
    UriList = XInternAtom(display, "text/uri-list", False);
    Targets = XInternAtom(display, "TARGETS", False);
    TimeProperty = XInternAtom(display, "_XDND_DROP_TIME", False);
    Offered = text ? XInternAtom(display, "text/plain;charset=utf-8", False) : UriList;

    const Window root = DefaultRootWindow(display);
    XSetWindowAttributes attributes = {0};
    attributes.override_redirect = True;
    attributes.event_mask = PropertyChangeMask;
    source = XCreateWindow(display, root, -10, -10, 1, 1, 0, 0, InputOnly, CopyFromParent,
                           CWOverrideRedirect | CWEventMask, &attributes);
    const Time time = ServerTime();
    XSetSelectionOwner(display, XdndSelection, source, time);

    /* The pointer goes where the file is dropped, as a person's hand would take it. */
    XWarpPointer(display, None, root, 0, 0, 0, 0, x, y);
    XSync(display, False);

    long theirs = 0;
    const Window target = TargetAt(x, y, &theirs);
    if (!target) {
        fprintf(stderr, "xdnd_drop: no window that takes drops at %d, %d\n", x, y);
        return 2;
    }
    const long version = theirs < kVersion ? theirs : kVersion;
    Send(target, XdndEnter, version << 24, (long)Offered, 0, 0);
    Send(target, XdndPosition, 0, ((long)x << 16) | (y & 0xFFFF), (long)time, (long)XdndActionCopy);

    const long long deadline = NowMs() + kTimeoutMs;
    int dropped = 0;
    XEvent event;
    while (NextEvent(&event, deadline)) {
        if (event.type == SelectionRequest) {
            AnswerSelectionRequest(&event.xselectionrequest);
        } else if (event.type == ClientMessage && (Window)event.xclient.data.l[0] == target) {
            const Atom type = event.xclient.message_type;
            if (type == XdndStatus && !dropped) {
                if (!(event.xclient.data.l[1] & 1)) {
                    Send(target, XdndLeave, 0, 0, 0, 0);
                    return Finish("refused", resultFile, 1);
                }
                dropped = 1;
                Send(target, XdndDrop, 0, (long)time, 0, 0);
            } else if (type == XdndFinished && dropped) {
                return Finish("accepted", resultFile, 0);
            }
        }
    }
    if (!dropped) Send(target, XdndLeave, 0, 0, 0, 0);
    return Finish("timeout", resultFile, 3);
}
