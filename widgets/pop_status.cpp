/*
 * Builds the two pop-up windows and carries a job's status calls to the window thread. show() and
 * close() first put a fresh pending slot in place and then post their work, so a worker's text
 * stays tied to the window it was written for. On the window thread message() writes straight to
 * the window; from a worker it leaves the text in the slot, and one posted call fetches it.
 */
#include "widgets/pop_status.h"

#include "widgets/mnemonics.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

#include "widgets/gui_thread.h"

namespace lark::desk {

namespace {

// The size of `w` must be set before this runs, since half of it is taken off the centre: a 414 x
// 67 window over a centre at (500, 400) goes to (293, 367). With no visible owner and no screen it
// stays where it is.
void CentreOn(QWidget* w, QWidget* owner) {
  QRect area;
  if (owner && owner->isVisible())
    area = owner->frameGeometry();
  else if (QScreen* s = QGuiApplication::primaryScreen())
    area = s->availableGeometry();
  if (area.isValid()) w->move(area.center() - QPoint(w->width() / 2, w->height() / 2));
}

}  // namespace

TsplashForm::TsplashForm(QWidget* parent, bool modalInfo) : QDialog(parent) {
  setObjectName("splashForm");
  setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
  setFixedSize(392, 301);
  auto* picture = new QLabel(this);
  picture->setObjectName("imgSplash");
  picture->setPixmap(QPixmap(":/desktop/splash.png"));
  picture->setGeometry(0, 0, 392, 301);
  picture->setScaledContents(true);
  auto* caption = new QLabel(kProgramCaption, this);
  caption->setObjectName("lblVersion");
  caption->setAlignment(Qt::AlignCenter);
  caption->setStyleSheet("color: #2b2418; background: transparent; font-weight: bold;");
  caption->setGeometry(0, 250, 392, 20);
  btnClose_ = new QPushButton(tr("Close"), this);
  btnClose_->setObjectName("btnClose");
  placeCloseButton();
  btnClose_->setVisible(modalInfo);
  connect(btnClose_, &QPushButton::clicked, this, &QDialog::accept);
  setModal(modalInfo);
  CentreOn(this, parent);
  GiveMnemonics(this);
}

void TsplashForm::placeCloseButton() {
  // Sized to its caption, so that a large font keeps it whole; the corner stays put.
  const QSize size = btnClose_->sizeHint().expandedTo(QSize(80, 24));
  // The corner is 8 from the right edge and 6 from the bottom; at the least size, 80 x 24, the
  // button starts at (304, 271).
  btnClose_->setGeometry(392 - 8 - size.width(), 301 - 6 - size.height(), size.width(), size.height());
}

void TsplashForm::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  if (event->type() == QEvent::FontChange) placeCloseButton();
}

TStatusForm::TStatusForm(QWidget* owner) : QDialog(owner) {
  setObjectName("StatusForm");
  setWindowTitle(tr("Status"));
  setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint);
  setFixedSize(414, 67);
  lblMessage_ = new QLabel(this);
  // Messages name files and titles; none of them is markup.
  lblMessage_->setTextFormat(Qt::PlainText);
  lblMessage_->setObjectName("lblStatus");
  lblMessage_->setWordWrap(true);
  lblMessage_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  lblMessage_->setGeometry(10, 9, 393, 49);
  CentreOn(this, owner);
}

void TStatusForm::fitMessage() {
  // 414 x 67 holds two lines of the usual font; a larger font or a longer message makes
  // the window taller rather than cutting the lines off.
  const int needed = lblMessage_->heightForWidth(393);
  // Text 80 high makes the window 98 high; a short message after it brings back 49 and 67.
  const int height = std::max(49, needed);
  if (height == lblMessage_->height()) return;
  lblMessage_->setGeometry(10, 9, 393, height);
  setFixedSize(414, height + 18);
}

void TStatusForm::setStatusMessage(const QString& text) {
  // The text goes in first, because fitMessage() measures what the label holds.
  lblMessage_->setText(text);
  fitMessage();
  if (isVisible()) lblMessage_->repaint();
}

void TStatusForm::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  if (event->type() == QEvent::FontChange) fitMessage();
}

QString TStatusForm::statusMessage() const { return lblMessage_->text(); }

void DesktopStatus::newPending() {
  std::lock_guard<std::mutex> lock(pendingMutex_);
  pending_ = std::make_shared<Pending>();
}

void DesktopStatus::show(const std::string& caption) {
  newPending();
  PostToGuiThread(&calls_, [this, caption] {
    // The previous window is left to close itself; only the newest is written to.
    if (current_) current_->deleteLater();
    current_ = new TStatusForm(owner_);
    // Closing deletes the window, which turns the QPointer null, so later messages find nothing to
    // write to.
    current_->setAttribute(Qt::WA_DeleteOnClose);
    if (!caption.empty()) current_->setWindowTitle(QString::fromStdString(caption));
    current_->show();
  });
}

void DesktopStatus::message(const std::string& text) {
  if (OnGuiThread()) {
    if (current_) current_->setStatusMessage(QString::fromStdString(text));
    return;
  }
  std::shared_ptr<Pending> pending;
  {
    std::lock_guard<std::mutex> lock(pendingMutex_);
    pending = pending_;
  }
  {
    std::lock_guard<std::mutex> lock(pending->mutex);
    pending->text = text;
    if (pending->posted) return;  // the call on its way will show this one
    pending->posted = true;
  }
  PostToGuiThread(&calls_, [this, pending] {
    QString newest;
    {
      // Text and flag change under one lock: a message written just before is shown by this call,
      // one written just after posts its own. Of "1", "2" and "3" written before this runs, only
      // "3" is shown.
      std::lock_guard<std::mutex> lock(pending->mutex);
      newest = QString::fromStdString(pending->text);
      pending->posted = false;
    }
    if (current_) current_->setStatusMessage(newest);
  });
}

void DesktopStatus::close() {
  newPending();
  PostToGuiThread(&calls_, [this] {
    if (!current_) return;
    current_->close();
    // The deletion comes later, so the pointer is dropped here to keep further messages off the
    // closing window.
    current_ = nullptr;
  });
}

}  // namespace lark::desk
