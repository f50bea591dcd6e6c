// Turning the mouse wheel over a dialog scrolls the dialog: a drop-down list or a spin
// box under the pointer takes the wheel only when it has the keyboard focus (clicked or
// tabbed into), so that reading down a long dialog never changes a value by accident.
#pragma once

class QApplication;

namespace lark::desk {

// Installs the guard on the whole program once; later calls do nothing.
void InstallWheelGuard(QApplication& app);

}  // namespace lark::desk
