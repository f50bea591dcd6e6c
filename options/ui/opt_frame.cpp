#include "options/ui/opt_frame.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOption>
#include <QVBoxLayout>

namespace lark::desk {

namespace {

QString FromStored(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

TTiledTitleBar::TTiledTitleBar(QWidget* parent) : QWidget(parent) {
  setAutoFillBackground(false);
  setMinimumHeight(44);
}

void TTiledTitleBar::setBackground(const QPixmap& picture) {
  background_ = picture;
  update();
}

void TTiledTitleBar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  QRect area = rect();
  if (!background_.isNull())
    painter.drawTiledPixmap(area, background_);
  else
    painter.fillRect(area, palette().window());
  // A one-pixel raised bevel, as the bars of the other windows have.
  painter.setPen(palette().color(QPalette::Light));
  painter.drawLine(area.topLeft(), area.topRight());
  painter.drawLine(area.topLeft(), area.bottomLeft());
  painter.setPen(palette().color(QPalette::Dark));
  painter.drawLine(area.bottomLeft(), area.bottomRight());
  painter.drawLine(area.topRight(), area.bottomRight());
}

void TStoredLineEdit::setStored(const std::string& text) {
  stored_ = text;
  setText(FromStored(text));
  shown_ = this->text();
}

std::string TStoredLineEdit::stored() const {
  return text() == shown_ ? stored_ : text().toStdString();
}

void TStoredMemo::setStored(const std::string& text) {
  stored_ = text;
  setPlainText(FromStored(text));
  shown_ = toPlainText();
}

std::string TStoredMemo::stored() const {
  QString now = toPlainText();
  if (now == shown_) return stored_;
  if (stored_.find("\r\n") != std::string::npos) now.replace("\n", "\r\n");
  return now.toStdString();
}

TStoredLabel::TStoredLabel(QWidget* parent) : QLabel(parent) {
  setTextFormat(Qt::PlainText);
  setTextInteractionFlags(Qt::TextSelectableByMouse);
}

void TStoredLabel::setStored(const std::string& text) {
  stored_ = text;
  setText(FromStored(text));
  shown_ = this->text();
}

std::string TStoredLabel::stored() const {
  return text() == shown_ ? stored_ : text().toStdString();
}

TOptionsFrame::TOptionsFrame(const QString& title, const QString& heading, QString helpTopic,
                             const OptionDialogEnv& env, QWidget* parent)
    : QDialog(parent), env_(env), helpTopic_(std::move(helpTopic)) {
  setWindowTitle(title);
  setModal(true);
  resize(600, 520);

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);

  auto* bar = new TTiledTitleBar(this);
  bar->setObjectName("pnlTitle");
  bar->setBackground(env_.background);
  auto* barLayout = new QHBoxLayout(bar);
  barLayout->setContentsMargins(10, 6, 8, 6);
  barLayout->setSpacing(4);  // the buttons stay 4 pixels apart however the dialog is sized
  auto* headingLabel = new QLabel(heading, bar);
  headingLabel->setObjectName("lblHeading");
  QFont big = headingLabel->font();
  big.setPointSizeF(big.pointSizeF() * 1.6);
  big.setBold(true);
  headingLabel->setFont(big);
  barLayout->addWidget(headingLabel);
  barLayout->addStretch(1);
  btnHelp = new QPushButton(tr("Help"), bar);
  btnHelp->setObjectName("btnHelp");
  btnCancel = new QPushButton(tr("Cancel"), bar);
  btnCancel->setObjectName("btnCancel");
  btnSave = new QPushButton(tr("Save"), bar);
  btnSave->setObjectName("btnSave");
  for (QPushButton* b : {btnHelp, btnCancel, btnSave}) {
    b->setAutoDefault(false);
    barLayout->addWidget(b);
  }
  outer->addWidget(bar);

  scroll_ = new QScrollArea(this);
  scroll_->setObjectName("sbOptions");
  scroll_->setWidgetResizable(true);
  scroll_->setFrameShape(QFrame::NoFrame);
  body_ = new QWidget(scroll_);
  bodyLayout_ = new QVBoxLayout(body_);
  bodyLayout_->setContentsMargins(12, 12, 12, 12);
  scroll_->setWidget(body_);
  outer->addWidget(scroll_, 1);

  connect(btnHelp, &QPushButton::clicked, this, [this] {
    if (env_.openHelpTopic) env_.openHelpTopic(helpTopic_);
  });
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(btnSave, &QPushButton::clicked, this, &TOptionsFrame::save);
}

void TOptionsFrame::setOptionsRec(const BlogOptionsRec& options) {
  options_ = options;
  fillControls(options_);
}

QFormLayout* TOptionsFrame::addSection(const QString& caption) {
  auto* box = new QGroupBox(caption, body_);
  auto* form = new QFormLayout(box);
  form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
  bodyLayout_->addWidget(box);
  return form;
}

void TOptionsFrame::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  scroll_->verticalScrollBar()->setValue(0);
}

void TOptionsFrame::save() {
  readControls(options_);
  result_ = 1;
  QDialog::done(QDialog::Accepted);
}

void TOptionsFrame::done(int r) {
  // Every way out but "Save" (Cancel, Escape, the window's close button) changes nothing.
  if (r != QDialog::Accepted) result_ = 0;
  QDialog::done(r);
}

}  // namespace lark::desk
