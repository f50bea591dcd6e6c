#include "app/ui/mainform.h"

#include <QLabel>

namespace lark::desk {

TtheMainForm::TtheMainForm(QWidget* parent) : QMainWindow(parent) {
  setWindowTitle("Larkpage");
  setMinimumSize(760, 540);
  auto* placeholder = new QLabel(tr("No blog is open."), this);
  placeholder->setAlignment(Qt::AlignCenter);
  setCentralWidget(placeholder);
}

}  // namespace lark::desk
