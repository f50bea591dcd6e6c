// The application's style, with check box and radio button indicators that grow with
// the widget's font: at a large "Captions and Buttons" font the box beside a caption
// stays in proportion to it.
#pragma once

class QApplication;

namespace lark::desk {

// Installs the style once, over whatever style the application has.
void InstallTextScaledStyle(QApplication& app);

}  // namespace lark::desk
