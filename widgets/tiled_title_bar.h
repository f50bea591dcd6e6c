// A title bar that tiles the program's background picture, shows a caption centred on
// one line and a raised frame, and keeps its buttons right-aligned 4 pixels apart.
// Every dialog's top bar is one; it shows the program's background and follows it
// when it changes.
#pragma once
#include <QFrame>
#include <QList>
#include <QPixmap>

class QPushButton;

namespace lark::desk {

class DeskContext;

class TiledTitleBar : public QFrame {
  Q_OBJECT
 public:
  explicit TiledTitleBar(const QString& caption = {}, QWidget* parent = nullptr);

  void setCaption(const QString& caption);
  QString caption() const { return caption_; }
  // Shows the context's background from now on, also after it changes. Until then the
  // bar shows the designed one.
  void followBackground(DeskContext& desk);
  // A fixed picture instead; without one the bar paints as a plain panel.
  void setBackground(const QPixmap& picture);
  const QPixmap& backgroundPicture() const { return picture_; }
  // Adds a button at the right end; buttons keep the order they were added in.
  QPushButton* addButton(const QString& text, const QString& objectName);
  // Places buttons at fixed offsets from the right edge instead of packing them.
  void setButtonOffsets(const QList<int>& offsetsFromRight, int buttonWidth);
  void setBevelWidth(int width) { bevel_ = width; update(); }
  // A widget of the caller's kept at the left end, as wide as it asks to be (the entry
  // editor's heading).
  void setLeftWidget(QWidget* widget);

  // The caption's font: the bar's own font, larger and bold, so that it follows the
  // window's font while the buttons keep the window's font as it is.
  QFont headingFont() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void placeButtons();
  int buttonHeight() const;
  bool offsetsFit() const;

  QString caption_;
  QPixmap picture_;
  QList<QPushButton*> buttons_;
  QWidget* left_ = nullptr;
  QList<int> offsets_;
  int buttonWidth_ = 80;
  int bevel_ = 1;
  QMetaObject::Connection following_;
};

}  // namespace lark::desk
