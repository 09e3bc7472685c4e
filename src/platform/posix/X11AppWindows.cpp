// Application windows from the X server: the window manager's client list
// (_NET_CLIENT_LIST), or the viewable top-level windows where no manager keeps one. The
// process comes from _NET_WM_PID, which only means a local process when WM_CLIENT_MACHINE
// names this computer.
#include "platform/AppWindows.h"
#include "platform/Defaults.h"
#include "platform/ErrorCodes.h"

#include <QFile>
#include <QFileInfo>

#include <xcb/xcb.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include <unistd.h>

namespace platform {
namespace {

// Frees the malloc'd replies that xcb returns; the caller owns each reply.
struct FreeDeleter {
  void operator()(void* pointer) const { free(pointer); }
};
// A reply that frees itself when it leaves scope, also on early returns; a null reply from a
// failed request is allowed.
template <typename T>
using Reply = std::unique_ptr<T, FreeDeleter>;

// One connection to the display that DISPLAY names, closed when the object ends. Copying is
// deleted so that the connection is never disconnected twice.
class XConnection {
public:
  // m_screen is declared before m_connection, so its 0 is set first and xcb_connect then
  // overwrites it with the default screen's number.
  XConnection() : m_connection(xcb_connect(nullptr, &m_screen)) {}
  ~XConnection() { xcb_disconnect(m_connection); }
  XConnection(const XConnection&) = delete;
  XConnection& operator=(const XConnection&) = delete;

  // xcb_connect returns a connection object even when it fails, so success is known only from the
  // connection's error state.
  bool Ok() const { return xcb_connection_has_error(m_connection) == 0; }
  xcb_connection_t* Get() const { return m_connection; }

  // Steps the setup's screen list forward to the default screen; when the list is shorter, the
  // result is XCB_WINDOW_NONE.
  xcb_window_t Root() const {
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
    for (int i = 0; i < m_screen && screens.rem; ++i) xcb_screen_next(&screens);
    return screens.rem ? screens.data->root : xcb_window_t{XCB_WINDOW_NONE};
  }

  // Asks the server for the atom of name, creating it if needed because only_if_exists is 0; a
  // failed request gives XCB_ATOM_NONE.
  xcb_atom_t Atom(const char* name) const {
    const Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        m_connection, xcb_intern_atom(m_connection, 0, static_cast<uint16_t>(strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
  }

  // A property's raw items; empty when it is missing or of another type.
  std::vector<uint32_t> Cardinals(xcb_window_t window, xcb_atom_t property, xcb_atom_t type) const {
    // Because the expected type is requested, the server returns the value only when the types
    // agree. On a mismatch reply->type names the actual type and the check below rejects it. At
    // most 4096 32-bit items are read.
    const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        m_connection, xcb_get_property(m_connection, 0, window, property, type, 0, 4096), nullptr));
    if (!reply || reply->type != type || reply->format != 32) return {};
    const auto* items = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
    // The value length is in bytes, so dividing by 4 gives the item count: 12 bytes hold three
    // window ids.
    return std::vector<uint32_t>(items, items + xcb_get_property_value_length(reply.get()) / 4);
  }

  // Any property type with 8-bit format is accepted, so STRING and UTF8_STRING values both come
  // back as raw bytes.
  QByteArray Text(xcb_window_t window, xcb_atom_t property) const {
    const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        m_connection, xcb_get_property(m_connection, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024),
        nullptr));
    if (!reply || reply->format != 8) return {};
    QByteArray text(static_cast<const char*>(xcb_get_property_value(reply.get())),
                    xcb_get_property_value_length(reply.get()));
    // Multi-valued string properties separate their items with NUL; the first one counts.
    return text.left(text.indexOf('\0') < 0 ? text.size() : text.indexOf('\0'));
  }

private:
  int m_screen = 0;
  xcb_connection_t* m_connection;
};

struct Atoms {
  explicit Atoms(const XConnection& x)
      : clientList(x.Atom("_NET_CLIENT_LIST")),
        windowType(x.Atom("_NET_WM_WINDOW_TYPE")),
        typeNormal(x.Atom("_NET_WM_WINDOW_TYPE_NORMAL")),
        typeDialog(x.Atom("_NET_WM_WINDOW_TYPE_DIALOG")),
        state(x.Atom("_NET_WM_STATE")),
        skipTaskbar(x.Atom("_NET_WM_STATE_SKIP_TASKBAR")),
        pid(x.Atom("_NET_WM_PID")),
        name(x.Atom("_NET_WM_NAME")) {}
  xcb_atom_t clientList, windowType, typeNormal, typeDialog, state, skipTaskbar, pid, name;
};

bool SameHost(const QByteArray& machine) {
  // The buffer is zeroed and one byte less than its size is passed, so the name stays
  // NUL-terminated even when it is truncated.
  char host[256] = {};
  if (gethostname(host, sizeof host - 1) != 0) return false;
  const QByteArray own = QByteArray(host).toLower(), other = machine.toLower();
  // The names are compared case-insensitively, either whole or by their first dot-separated label,
  // so "Box.lan" matches "box". An empty WM_CLIENT_MACHINE never matches.
  return !other.isEmpty() && (own == other || own.split('.').first() == other.split('.').first());
}

// The fallback list holds the direct children of root that are viewable and not override-redirect,
// which leaves out windows that bypass the window manager. It costs one attribute round trip per
// child, and a failed tree query gives an empty list.
std::vector<xcb_window_t> ViewableTopLevels(const XConnection& x, xcb_window_t root) {
  std::vector<xcb_window_t> windows;
  const Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(x.Get(), xcb_query_tree(x.Get(), root), nullptr));
  if (!tree) return windows;
  const xcb_window_t* children = xcb_query_tree_children(tree.get());
  for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
    const Reply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(x.Get(), xcb_get_window_attributes(x.Get(), children[i]), nullptr));
    if (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE && !attributes->override_redirect)
      windows.push_back(children[i]);
  }
  return windows;
}

// A window without _NET_WM_WINDOW_TYPE counts as normal, and only its first listed type is
// checked. A window that is transient for a window other than root is left out, as is any window
// whose state holds skip-taskbar.
bool ShownOnTaskBar(const XConnection& x, const Atoms& atoms, xcb_window_t root, xcb_window_t window) {
  const std::vector<uint32_t> types = x.Cardinals(window, atoms.windowType, XCB_ATOM_ATOM);
  if (!types.empty() && types.front() != atoms.typeNormal && types.front() != atoms.typeDialog) return false;
  const std::vector<uint32_t> owner = x.Cardinals(window, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW);
  if (!owner.empty() && owner.front() != XCB_WINDOW_NONE && owner.front() != root) return false;
  for (const uint32_t state : x.Cardinals(window, atoms.state, XCB_ATOM_ATOM))
    if (state == atoms.skipTaskbar) return false;
  return true;
}

class X11AppWindows final : public AppWindows {
public:
  // Opens and closes a throwaway connection only to find whether the display answers.
  bool Available() override {
    if (qEnvironmentVariableIsEmpty("DISPLAY")) return false;
    return XConnection().Ok();
  }

  QList<AppWindow> List() override {
    QList<AppWindow> result;
    if (qEnvironmentVariableIsEmpty("DISPLAY")) return result;
    const XConnection x;
    if (!x.Ok()) return result;
    const Atoms atoms(x);
    const xcb_window_t root = x.Root();
    // The client list is read as WINDOW items. When it is absent, as without a window manager that
    // keeps one, the viewable top-level windows stand in.
    std::vector<uint32_t> windows = x.Cardinals(root, atoms.clientList, XCB_ATOM_WINDOW);
    if (windows.empty()) windows = ViewableTopLevels(x, root);
    for (const xcb_window_t window : windows) {
      if (!ShownOnTaskBar(x, atoms, root, window)) continue;
      const std::vector<uint32_t> pid = x.Cardinals(window, atoms.pid, XCB_ATOM_CARDINAL);
      // A window without a pid, with pid 0, or from another machine is skipped, since its pid
      // would name an unrelated local process.
      if (pid.empty() || pid.front() == 0 || !SameHost(x.Text(window, XCB_ATOM_WM_CLIENT_MACHINE))) continue;
      QByteArray title = x.Text(window, atoms.name);
      // _NET_WM_NAME is read as UTF-8 and the older WM_NAME as Latin-1; windows with neither title
      // are skipped.
      const QString text =
          title.isEmpty() ? QString::fromLatin1(x.Text(window, XCB_ATOM_WM_NAME)) : QString::fromUtf8(title);
      if (text.isEmpty()) continue;
      result.append({window, static_cast<qint64>(pid.front()), text.left(1025)});
    }
    return result;
  }

  QString ProgramPath(qint64 pid) override {
    // Returns the target of the /proc exe link, which is empty when the process is gone or the
    // link cannot be read.
    return QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget();
  }

  std::uint32_t Terminate(qint64 pid, bool force) override {
    // kill with 0 or a negative pid signals a process group, so only positive pids are passed on.
    if (pid <= 0) return kErrorInvalidParameter;
    if (kill(static_cast<pid_t>(pid), force ? SIGKILL : SIGTERM) == 0) return kErrorSuccess;
    // ESRCH means no such process and is reported as an invalid parameter; other errors such as
    // EPERM go through SystemErrorFromErrno.
    return errno == ESRCH ? kErrorInvalidParameter : SystemErrorFromErrno(errno);
  }

  bool IsRunning(qint64 pid) override {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return false;
    // "pid (name) S ...": a zombie has ended, only its parent has not looked yet.
    const QByteArray text = stat.readAll();
    // The command name in parentheses may itself hold ')' or blanks, so the last ')' is searched.
    // The state letter is two characters after it: "42 (a) b) S 1" gives 'S'. A dead ('X') process
    // or a missing /proc entry counts as not running.
    const qsizetype close = text.lastIndexOf(')');
    return close > 0 && text.size() > close + 2 && text.at(close + 2) != 'Z' && text.at(close + 2) != 'X';
  }
};

}  // namespace

AppWindows& DefaultAppWindows() {
  // Created on the first call and shared by every later one.
  static X11AppWindows instance;
  return instance;
}

}  // namespace platform
