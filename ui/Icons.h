#pragma once

#include <QIcon>

namespace morvex {

// The pictures of the toolbar: from the desktop's icon theme where it has them, else
// drawn by the program itself (bare desktops and the offscreen platform have none).
enum class Picture { ZoomIn, ZoomOut, NewFile, Send, LinuxToWindows, WindowsToLinux, Help, Exit };

QIcon ToolbarIcon(Picture picture);

} // namespace morvex
