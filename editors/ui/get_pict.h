// The picture picker: chooses one of the blog's pictures for "Insert Blog Picture",
// with the alternative text, alignment, size and spaces of the tag.
#pragma once
#include <QSize>
#include <optional>

#include "store/stored_files.h"

#include "editors/ui/html_bar.h"
#include "editors/ui/picker_base.h"

class QButtonGroup;
class QLabel;
class QLineEdit;

namespace lark::desk {

class TSelectBlogPicture : public BlogPicker {
  Q_OBJECT
 public:
  explicit TSelectBlogPicture(EditorEnv& env, QWidget* parent = nullptr);

  QString altText() const;
  int align() const;
  int pictureHeight() const;  // -1 when not an integer
  int pictureWidth() const;
  int hSpace() const;  // 0 when not an integer
  int vSpace() const;

 protected:
  void addRow() override;
  // An empty Alt Text is asked about first.
  bool readyToChoose() override;

 private:
  void showStoredSize();
  void showPreview();

  QLineEdit* edAltText;
  QButtonGroup* rgAlign;
  QLineEdit* edHeight;
  QLineEdit* edWidth;
  QLabel* lblStoredHeight;
  QLabel* lblStoredWidth;
  QLineEdit* edHSpace;
  QLineEdit* edVSpace;

 public:
  // The current picture, larger, with its size in pixels.
  QLabel* imgPreview;
  QLabel* lblPreviewSize;
  static constexpr int kListEdge = 40;
  static constexpr int kPreviewEdge = 180;
};

// The picture's size as shown, measured from its bytes (the stored size when they
// cannot be read); -1 x -1 when neither is known.
QSize MeasuredPictureSize(EditorEnv& env, const lark::PictureRow& row);

// Opens the picker modally; the pick when the person chose a picture.
std::optional<PicturePick> PickPicture(EditorEnv& env, QWidget* parent);

}  // namespace lark::desk
