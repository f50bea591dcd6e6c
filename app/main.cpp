#include <QApplication>

#include "app/ui/mainform.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  lark::desk::TtheMainForm window;
  window.show();
  return app.exec();
}
