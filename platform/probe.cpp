#include "platform/probe.h"

#include <system_error>

#include <SDL_syswm.h>

namespace fs = std::filesystem;

namespace {

// Drivers that show a picture but draw nothing themselves (firmware, virtual,
// server and USB display adapters): Mesa draws for them on the CPU.
const char* const kNoDrawingDrivers[] = {"vgem",  "vkms",   "simpledrm",  "bochs-drm", "bochs", "cirrus",
                                          "cirrus-qemu", "qxl", "vboxvideo", "hyperv_drm", "udl",   "ast",
                                          "mgag200", "gud", "evdi"};

bool DrawsNothing(const std::string& driver) {
  for (const char* d : kNoDrawingDrivers)
    if (driver == d) return true;
  return false;
}

}  // namespace

GraphicsDevices ReadGraphicsDevices(const fs::path& root) {
  GraphicsDevices out;
  out.known = true;
  std::error_code ec;
  for (fs::directory_iterator it(root / "dev" / "dri", ec), end; !ec && it != end; it.increment(ec)) {
    GraphicsNode node;
    node.name = it->path().filename().string();
    const fs::path link = root / "sys" / "class" / "drm" / node.name / "device" / "driver";
    std::error_code link_ec;
    const fs::path target = fs::read_symlink(link, link_ec);
    if (!link_ec) node.driver = target.filename().string();
    out.nodes.push_back(node);
  }
  out.nvidia = fs::exists(root / "dev" / "nvidia0", ec) || fs::exists(root / "dev" / "nvidiactl", ec);
  return out;
}

GraphicsDevices MachineGraphicsDevices() {
#ifdef _WIN32
  return GraphicsDevices{};  // SDL's own choice (Direct3D) stands
#else
  return ReadGraphicsDevices("/");
#endif
}

bool HasGraphicsCard(const GraphicsDevices& devices) {
  if (devices.nvidia) return true;
  for (const GraphicsNode& n : devices.nodes) {
    if (n.name.rfind("renderD", 0) != 0) continue;  // display-only nodes draw nothing
    // A driver that cannot be read is given the benefit of the doubt: the
    // renderer's own name is checked once it exists.
    if (!DrawsNothing(n.driver)) return true;
  }
  return false;
}

RendererPlan PlanRenderer(const char* hint, const GraphicsDevices& devices) {
  RendererPlan plan;
  if (hint && *hint) {
    plan.asked = true;
    plan.software = SDL_strcasecmp(hint, "software") == 0;
    return plan;
  }
  plan.software = devices.known && !HasGraphicsCard(devices);
  return plan;
}

bool WindowManagerRuns(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11) && !defined(_WIN32)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return true;
  // Three calls of the X library, borrowed from the copy SDL has loaded.
  void* xlib = SDL_LoadObject("libX11.so.6");
  if (!xlib) return true;
  auto intern = reinterpret_cast<decltype(&XInternAtom)>(SDL_LoadFunction(xlib, "XInternAtom"));
  auto get = reinterpret_cast<decltype(&XGetWindowProperty)>(SDL_LoadFunction(xlib, "XGetWindowProperty"));
  auto release = reinterpret_cast<decltype(&XFree)>(SDL_LoadFunction(xlib, "XFree"));
  bool runs = true;
  if (intern && get && release) {
    // A window manager names its own window on the root window (EWMH).
    Display* display = info.info.x11.display;
    const Atom check = intern(display, "_NET_SUPPORTING_WM_CHECK", True);
    runs = false;
    if (check != None) {
      Atom type = None;
      int format = 0;
      unsigned long count = 0, after = 0;
      unsigned char* data = nullptr;
      if (get(display, DefaultRootWindow(display), check, 0, 1, False, AnyPropertyType, &type, &format, &count,
              &after, &data) == Success) {
        runs = data && count == 1 && format == 32;
      }
      if (data) release(data);
    }
  }
  SDL_UnloadObject(xlib);
  return runs;
#else
  // Elsewhere the window system answers full-screen requests itself.
  (void)window;
  return true;
#endif
}
