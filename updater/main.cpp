// updater: installs the update archive that the main program downloaded and verified,
// once the main program has ended.
#include <QApplication>
#include <QMessageBox>
#include <cstdio>

#include "widgets/single_instance_guard.h"
#include "base/errors.h"
#include "updater/ui/updater1.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const QStringList arguments = app.arguments().mid(1);
  if (arguments.size() < 2) return 0;  // not started by the main program: nothing to say
  const std::filesystem::path folder = std::filesystem::current_path();
  lark::updater::TUpdaterForm1::Hooks hooks;
  // The main program holds the guard of its folder while it runs.
  hooks.mainProgramEnded = [folder] {
    try {
      return lark::desk::SingleInstanceGuard(lark::desk::InstanceName(folder)).isFirst();
    } catch (const lark::LarkError&) {
      return true;  // no guard can be made here, so none is held either
    }
  };
  hooks.showError = [](const QString& text) {
    // Also for whoever started it from a terminal or a script, who may see no window.
    std::fprintf(stderr, "updater: %s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
    QMessageBox::critical(nullptr, "Larkpage Updater", text);
  };
  lark::updater::TUpdaterForm1 window(arguments, folder, hooks);
  window.show();
  window.activateWindow();
  return app.exec();
}
