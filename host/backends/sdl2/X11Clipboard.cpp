// The clipboard on X with an HTML form (X11Clipboard_p.h).
#include "host/backends/sdl2/X11Clipboard_p.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <sys/select.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace host::detail::x11 {

namespace {

// One copy being served: its texts and the thread that answers other programs' requests for them.
struct TOwnedClipboard {
    std::string Text, Html;
    Display* D = nullptr;
    Window Owner = 0;
    std::atomic<bool> Stop{false};
    std::atomic<bool> Lost{false}; // another program took the clipboard
    std::thread Server;
};

std::mutex Guard;
std::unique_ptr<TOwnedClipboard> Current;

struct TAtoms {
    Atom Clipboard, Targets, Utf8, Text, PlainUtf8, Html;
};

TAtoms AtomsOf(Display* D) {
    return {XInternAtom(D, "CLIPBOARD", False), XInternAtom(D, "TARGETS", False),
            XInternAtom(D, "UTF8_STRING", False), XInternAtom(D, "TEXT", False),
            XInternAtom(D, "text/plain;charset=utf-8", False), XInternAtom(D, "text/html", False)};
}

// Answers one request: the data in the form asked for, written to the requestor's property, then the notice.
void Answer(TOwnedClipboard& C, const TAtoms& A, const XSelectionRequestEvent& R) {
    XSelectionEvent Reply{};
    Reply.type = SelectionNotify;
    Reply.display = R.display;
    Reply.requestor = R.requestor;
    Reply.selection = R.selection;
    Reply.target = R.target;
    Reply.time = R.time;
    // Old clients name no property: the target's name is the property then.
    const Atom Property = R.property != None ? R.property : R.target;
    Reply.property = Property;
    // A form larger than one request could carry is refused rather than sent (the server would fail the request,
    // and Xlib would end the program); transfers in pieces are not offered.
    const size_t Room = static_cast<size_t>(XExtendedMaxRequestSize(C.D) > 0 ? XExtendedMaxRequestSize(C.D)
                                                                            : XMaxRequestSize(C.D)) * 4 - 4096;
    const bool TextTarget = R.target == A.Utf8 || R.target == A.PlainUtf8 || R.target == A.Text || R.target == XA_STRING;
    if ((TextTarget && C.Text.size() > Room) || (R.target == A.Html && C.Html.size() > Room)) {
        Reply.property = None;
        XSendEvent(C.D, R.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&Reply));
        XFlush(C.D);
        return;
    }
    if (R.target == A.Targets) {
        const Atom List[] = {A.Targets, A.Utf8, A.PlainUtf8, A.Text, XA_STRING, A.Html};
        XChangeProperty(C.D, R.requestor, Property, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(List), static_cast<int>(std::size(List)));
    } else if (TextTarget) {
        XChangeProperty(C.D, R.requestor, Property, R.target == A.Text ? A.Utf8 : R.target, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(C.Text.data()), static_cast<int>(C.Text.size()));
    } else if (R.target == A.Html) {
        XChangeProperty(C.D, R.requestor, Property, A.Html, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(C.Html.data()), static_cast<int>(C.Html.size()));
    } else {
        Reply.property = None; // a form this copy does not have
    }
    XSendEvent(C.D, R.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&Reply));
    XFlush(C.D);
}

// The serving thread: the only user of its connection, so Xlib needs no locking.
void Serve(TOwnedClipboard* C) {
    const TAtoms A = AtomsOf(C->D);
    const int Fd = ConnectionNumber(C->D);
    while (!C->Stop) {
        while (XPending(C->D) > 0) {
            XEvent E;
            XNextEvent(C->D, &E);
            if (E.type == SelectionRequest) {
                Answer(*C, A, E.xselectionrequest);
            } else if (E.type == SelectionClear) {
                C->Lost = true;
                return;
            }
        }
        // Wake for the next event or, now and then, to see whether the copy is over.
        fd_set Read;
        FD_ZERO(&Read);
        FD_SET(Fd, &Read);
        timeval Wait{0, 100 * 1000};
        select(Fd + 1, &Read, nullptr, nullptr, &Wait);
    }
}

void EndLocked() {
    if (!Current) return;
    Current->Stop = true;
    if (Current->Server.joinable()) Current->Server.join();
    XDestroyWindow(Current->D, Current->Owner);
    XCloseDisplay(Current->D);
    Current.reset();
}

} // namespace

bool OwnClipboard(const std::string& Text, const std::string& Html) {
    std::lock_guard<std::mutex> Lock(Guard);
    EndLocked();
    Display* D = XOpenDisplay(nullptr);
    if (D == nullptr) return false;
    auto C = std::make_unique<TOwnedClipboard>();
    C->Text = Text;
    C->Html = Html;
    C->D = D;
    C->Owner = XCreateSimpleWindow(D, DefaultRootWindow(D), 0, 0, 1, 1, 0, 0, 0);
    const TAtoms A = AtomsOf(D);
    XSetSelectionOwner(D, A.Clipboard, C->Owner, CurrentTime);
    if (XGetSelectionOwner(D, A.Clipboard) != C->Owner) {
        XDestroyWindow(D, C->Owner);
        XCloseDisplay(D);
        return false;
    }
    XFlush(D);
    C->Server = std::thread(Serve, C.get());
    Current = std::move(C);
    return true;
}

std::string OwnedClipboardHtml() {
    std::lock_guard<std::mutex> Lock(Guard);
    return Current && !Current->Lost ? Current->Html : std::string();
}

void ReleaseClipboard() {
    std::lock_guard<std::mutex> Lock(Guard);
    EndLocked();
}

} // namespace host::detail::x11
