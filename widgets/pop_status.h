// The two small pop-up windows of the program: the start-up splash (also shown from
// the program-information picture) and the status window that long jobs write their
// progress into.
#pragma once
#include <QDialog>
#include <QPointer>
#include <memory>
#include <mutex>
#include <string>

#include "base/status.h"

class QLabel;
class QPushButton;

namespace lark::desk {

inline constexpr const char* kProgramCaption = "Larkpage 2008 Build 1";

class TsplashForm : public QDialog {
  Q_OBJECT
 public:
  // modalInfo: opened from the program-information picture, with its "Close" button.
  explicit TsplashForm(QWidget* parent = nullptr, bool modalInfo = false);
  QPushButton* closeButton() const { return btnClose_; }

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void placeCloseButton();
  QPushButton* btnClose_ = nullptr;
};

class TStatusForm : public QDialog {
  Q_OBJECT
 public:
  explicit TStatusForm(QWidget* owner = nullptr);
  // Replaces the message and paints it at once, so that it shows while a job that
  // runs on the window thread keeps that thread busy.
  void setStatusMessage(const QString& text);
  QString statusMessage() const;

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void fitMessage();
  QLabel* lblMessage_;
};

// The status window as the core sees it. show() makes a new window centred on the
// owner and forgets the previous one; the calls may come from a job's worker thread
// and are then carried to the window thread in order. Of the messages a worker writes
// faster than the window shows them, only the newest is shown: a job over ten thousand
// rows writes ten thousand, and painting each would keep the window from everything else.
class DesktopStatus final : public lark::Status {
 public:
  void show(const std::string& caption) override;
  void message(const std::string& text) override;
  void close() override;

  // The newest status window, or null when none is up.
  TStatusForm* current() const { return current_; }
  void setOwner(QWidget* owner) { owner_ = owner; }

 private:
  // The newest message not yet shown, for the window of one show(): a message written
  // after a later show() or close() goes to a new one, so none lands on the wrong window.
  struct Pending {
    std::mutex mutex;
    std::string text;
    bool posted = false;
  };
  void newPending();

  // Receives the calls carried over from a worker, so that none outlives this object.
  QObject calls_;
  QPointer<QWidget> owner_;
  QPointer<TStatusForm> current_;
  std::mutex pendingMutex_;
  std::shared_ptr<Pending> pending_ = std::make_shared<Pending>();
};

}  // namespace lark::desk
