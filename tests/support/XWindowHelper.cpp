// A test's own X client: maps one top-level window of a chosen kind, prints its id when the
// server shows it, and waits until it is ended. "clientlist ID..." instead sets the root
// window's _NET_CLIENT_LIST as a window manager would, and ends.
//
// Kinds: normal, utility, dialog, transient (owned by another window), skiptaskbar,
// notitle, nopid, remote (WM_CLIENT_MACHINE names another computer).
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

xcb_atom_t Atom(xcb_connection_t* x, const char* name) {
  xcb_intern_atom_reply_t* reply =
      xcb_intern_atom_reply(x, xcb_intern_atom(x, 0, static_cast<uint16_t>(strlen(name)), name), nullptr);
  const xcb_atom_t atom = reply ? reply->atom : 0;
  free(reply);
  return atom;
}

void SetText(xcb_connection_t* x, xcb_window_t window, xcb_atom_t property, xcb_atom_t type, const std::string& text) {
  xcb_change_property(x, XCB_PROP_MODE_REPLACE, window, property, type, 8, static_cast<uint32_t>(text.size()),
                      text.data());
}

void SetCardinals(xcb_connection_t* x, xcb_window_t window, xcb_atom_t property, xcb_atom_t type,
                  const std::vector<uint32_t>& values) {
  xcb_change_property(x, XCB_PROP_MODE_REPLACE, window, property, type, 32, static_cast<uint32_t>(values.size()),
                      values.data());
}

xcb_window_t NewWindow(xcb_connection_t* x, xcb_screen_t* screen) {
  const xcb_window_t window = xcb_generate_id(x);
  xcb_create_window(x, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 100, 80, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                    screen->root_visual, 0, nullptr);
  return window;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  xcb_connection_t* x = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(x)) return 3;
  xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(x)).data;
  const std::string kind = argv[1];

  if (kind == "clientlist") {
    std::vector<uint32_t> windows;
    for (int i = 2; i < argc; ++i) windows.push_back(static_cast<uint32_t>(strtoul(argv[i], nullptr, 0)));
    SetCardinals(x, screen->root, Atom(x, "_NET_CLIENT_LIST"), XCB_ATOM_WINDOW, windows);
    // A round trip: the server has set the property before we end, not merely received it.
    free(xcb_get_input_focus_reply(x, xcb_get_input_focus(x), nullptr));
    xcb_disconnect(x);
    return 0;
  }

  const xcb_window_t window = NewWindow(x, screen);
  char host[256] = {};
  gethostname(host, sizeof host - 1);
  if (kind != "notitle") SetText(x, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, "helper " + kind);
  SetText(x, window, XCB_ATOM_WM_CLIENT_MACHINE, XCB_ATOM_STRING, kind == "remote" ? "elsewhere.example" : host);
  if (kind != "nopid")
    SetCardinals(x, window, Atom(x, "_NET_WM_PID"), XCB_ATOM_CARDINAL, {static_cast<uint32_t>(getpid())});
  if (kind == "utility" || kind == "dialog") {
    const char* type = kind == "utility" ? "_NET_WM_WINDOW_TYPE_UTILITY" : "_NET_WM_WINDOW_TYPE_DIALOG";
    SetCardinals(x, window, Atom(x, "_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, {Atom(x, type)});
  }
  if (kind == "skiptaskbar")
    SetCardinals(x, window, Atom(x, "_NET_WM_STATE"), XCB_ATOM_ATOM, {Atom(x, "_NET_WM_STATE_SKIP_TASKBAR")});
  if (kind == "transient") {
    const xcb_window_t owner = NewWindow(x, screen);  // never shown
    SetCardinals(x, window, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, {owner});
  }
  xcb_map_window(x, window);
  xcb_flush(x);
  for (;;) {
    xcb_get_window_attributes_reply_t* attributes =
        xcb_get_window_attributes_reply(x, xcb_get_window_attributes(x, window), nullptr);
    const bool shown = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    free(attributes);
    if (shown) break;
    usleep(10000);
  }
  printf("%u\n", window);
  fflush(stdout);
  for (;;) pause();
}
