// "Pictures in this entry": a strip under the entry's text with a thumbnail of every
// picture its text shows, in the order they appear, so that the writer sees at a glance
// which pictures the page will carry and which names match no picture of the blog
// (a crossed frame). A click selects the picture's name in the text.
#pragma once
#include <QWidget>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QListWidget;

namespace lark::desk {

class ThumbnailCache;

struct StripPicture {
  QString name;
  std::optional<qint64> key;  // none: no blog picture has that name
  int offset = 0, length = 0;  // the name's place in the text (characters)
};

class EntryPictureStrip : public QWidget {
  Q_OBJECT
 public:
  EntryPictureStrip(ThumbnailCache& cache, std::function<std::filesystem::path()> blogFile,
                    QWidget* parent = nullptr);
  void setPictures(std::vector<StripPicture> pictures);
  const std::vector<StripPicture>& pictures() const { return pictures_; }
  QListWidget* list() const { return list_; }
  static constexpr int kEdge = 56;

 signals:
  void pictureChosen(int offset, int length);

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void showThumbnails();
  void fitToFont();

  ThumbnailCache& cache_;
  std::function<std::filesystem::path()> blogFile_;
  QLabel* caption_;
  QListWidget* list_;
  std::vector<StripPicture> pictures_;
};

}  // namespace lark::desk
