#include "options/ui/opt_frame.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "widgets/tiled_title_bar.h"
#include "widgets/qt_text.h"
#include "options/ui/opt_widgets.h"

namespace lark::desk {

namespace {

}  // namespace

void StoredLineEdit::setStored(const std::string& text) {
  stored_ = text;
  setText(ToQ(text));
  shown_ = this->text();
}

std::string StoredLineEdit::stored() const {
  return text() == shown_ ? stored_ : text().toStdString();
}

void StoredMemo::setStored(const std::string& text) {
  stored_ = text;
  setPlainText(ToQ(text));
  shown_ = toPlainText();
}

std::string StoredMemo::stored() const {
  QString now = toPlainText();
  if (now == shown_) return stored_;
  if (stored_.find("\r\n") != std::string::npos) now.replace("\n", "\r\n");
  return now.toStdString();
}

StoredLabel::StoredLabel(QWidget* parent) : QLabel(parent) {
  setTextFormat(Qt::PlainText);
  setTextInteractionFlags(Qt::TextSelectableByMouse);
}

void StoredLabel::setStored(const std::string& text) {
  stored_ = text;
  setText(ToQ(text));
  shown_ = this->text();
}

std::string StoredLabel::stored() const {
  return text() == shown_ ? stored_ : text().toStdString();
}

OptionsFrame::OptionsFrame(const QString& title, const QString& heading, QString helpTopic,
                             const OptionDialogEnv& env, QWidget* parent)
    : QDialog(parent), env_(env), desk_(env.desk), helpTopic_(std::move(helpTopic)) {
  setWindowTitle(title);
  setModal(true);
  resize(600, 520);

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);

  // The bar centres the heading in its large font and keeps the buttons right-aligned
  // 4 pixels apart however the dialog is sized.
  bar_ = new TiledTitleBar(heading, this);
  bar_->followBackground(*desk_);
  btnHelp = bar_->addButton(tr("Help"), "btnHelp");
  btnCancel = bar_->addButton(tr("Cancel"), "btnCancel");
  btnSave = bar_->addButton(tr("Save"), "btnSave");
  for (QPushButton* b : {btnHelp, btnCancel, btnSave}) b->setAutoDefault(false);
  outer->addWidget(bar_);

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
    if (env_.openHelpTopic)
      env_.openHelpTopic(helpTopic_);
    else
      desk_->openHelpTopic(helpTopic_, this);
  });
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(btnSave, &QPushButton::clicked, this, &OptionsFrame::save);
}

void OptionsFrame::setOptionsRec(const BlogOptionsRec& options) {
  options_ = options;
  for (const Binding& b : bindings_) b.fill(options_);
}

template <class Stored>
void OptionsFrame::bindStored(Stored* control, std::string BlogOptionsRec::*field) {
  bind([control, field](const BlogOptionsRec& o) { control->setStored(o.*field); },
       [control, field](BlogOptionsRec& o) { o.*field = control->stored(); });
}

void OptionsFrame::bind(StoredLineEdit* edit, std::string BlogOptionsRec::*field) {
  bindStored(edit, field);
}

void OptionsFrame::bind(StoredMemo* memo, std::string BlogOptionsRec::*field) {
  bindStored(memo, field);
}

void OptionsFrame::bind(StoredLabel* label, std::string BlogOptionsRec::*field) {
  bindStored(label, field);
}

void OptionsFrame::bind(QComboBox* list, int32_t BlogOptionsRec::*field) {
  bind([list, field](const BlogOptionsRec& o) { ShowListPosition(list, o.*field); },
       [list, field](BlogOptionsRec& o) { o.*field = StoredListPosition(list); });
}

void OptionsFrame::bind(QCheckBox* box, int32_t BlogOptionsRec::*field, CheckRule rule) {
  bind([box, field, rule](const BlogOptionsRec& o) { ShowTick(box, o.*field, rule); },
       [box, field](BlogOptionsRec& o) { o.*field = StoredTick(box); });
}

void OptionsFrame::bind(std::function<void(const BlogOptionsRec&)> fill,
                         std::function<void(BlogOptionsRec&)> read) {
  bindings_.push_back({std::move(fill), std::move(read)});
}

QFormLayout* OptionsFrame::addSection(const QString& caption) {
  auto* box = new QGroupBox(caption, body_);
  auto* form = new QFormLayout(box);
  form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
  bodyLayout_->addWidget(box);
  return form;
}

void OptionsFrame::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  scroll_->verticalScrollBar()->setValue(0);
}

void OptionsFrame::save() {
  BlogOptionsRec edited = options_;
  for (const Binding& b : bindings_) b.read(edited);
  if (!acceptValues(edited)) return;
  options_ = std::move(edited);
  result_ = DialogResult::Accepted;
  QDialog::done(QDialog::Accepted);
}

void OptionsFrame::done(int r) {
  // Every way out but "Save" (Cancel, Escape, the window's close button) changes nothing.
  if (r != QDialog::Accepted) result_ = DialogResult::Cancelled;
  QDialog::done(r);
}

}  // namespace lark::desk
