// The main window of wrenpost.
#pragma once
#include <QMainWindow>

namespace lark::desk {

class TtheMainForm : public QMainWindow {
  Q_OBJECT
 public:
  explicit TtheMainForm(QWidget* parent = nullptr);
};

}  // namespace lark::desk
