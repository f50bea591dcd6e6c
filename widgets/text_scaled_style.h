// The application's style, with check box and radio button indicators and button
// margins that grow with the widget's font: at a large "Captions and Buttons" font the
// box beside a caption stays in proportion to it and no caption touches its button's edges.
#pragma once

class QApplication;

namespace lark::desk {

// Installs the style once, over whatever style the application has.
void InstallTextScaledStyle(QApplication& app);

}  // namespace lark::desk
