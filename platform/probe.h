// Inside the platform layer only: what the machine's display system offers,
// found out before anything heavy is opened.
#pragma once
#include <SDL.h>

#include <filesystem>
#include <string>
#include <vector>

// A device node of the kernel's graphics layer and the driver behind it.
struct GraphicsNode {
  std::string name;    // "renderD128", "card0"
  std::string driver;  // "i915", "amdgpu", "vgem"; empty when it cannot be read
};

struct GraphicsDevices {
  bool known = false;  // false where nothing was read: SDL's own choice then stands
  std::vector<GraphicsNode> nodes;
  bool nvidia = false;  // the device of NVIDIA's own driver
};

// The devices under root ("/" on the machine): the nodes of root/dev/dri,
// their drivers from root/sys/class/drm/<node>/device/driver, and
// root/dev/nvidia0. Plain file operations only, so tests give a tree of their own.
GraphicsDevices ReadGraphicsDevices(const std::filesystem::path& root);
// This machine's; on Windows unknown.
GraphicsDevices MachineGraphicsDevices();

// True when one of the devices draws in hardware: a render node of a driver
// that is not display-only or virtual, or NVIDIA's own driver. Without one,
// an OpenGL renderer would be Mesa's CPU rasteriser.
bool HasGraphicsCard(const GraphicsDevices& devices);

// Which renderer to open, decided before any is made.
struct RendererPlan {
  bool software = false;  // our software drawing, without asking SDL for a renderer
  bool asked = false;     // SDL_RENDER_DRIVER names the renderer
};
// hint: SDL_RENDER_DRIVER (null or empty when unset). The hint wins; without
// it, known devices without a graphics card mean software drawing, and
// anything else leaves the choice to SDL's accelerated renderer.
RendererPlan PlanRenderer(const char* hint, const GraphicsDevices& devices);

// False only when the window's X display has no window manager, which would
// never answer a full-screen request (SDL then waits for it in vain and the
// window stays as it was). True on every other system.
bool WindowManagerRuns(SDL_Window* window);
