// What the four tag dialogs of the HTML bar share: "OK" as the default button, which
// stores the values before the dialog closes, "Cancel", and "Help" on the HTML bar's
// topic.
#pragma once
#include <QDialog>
#include <functional>

class QGridLayout;
class QPushButton;

namespace lark::desk {

class TagDialog : public QDialog {
  Q_OBJECT
 public:
  QPushButton* okButton() const { return btnOK_; }
  QPushButton* cancelButton() const { return btnCancel_; }
  QPushButton* helpButton() const { return btnHelp_; }
  // "Help"; the HTML bar hands on the program's viewer.
  std::function<void(const QString& topic, QWidget* parent)> openHelpTopic;

 protected:
  TagDialog(const QString& caption, QWidget* parent);
  // The fields go here, one labelled row each.
  QGridLayout* fields() const { return fields_; }
  // Called by "OK" before the dialog closes with Accepted.
  virtual void storeValues() = 0;
  // Asked by "OK" first; false keeps the dialog open.
  virtual bool readyToStore() { return true; }
  // Typing starts in the first field, whatever the buttons made before it.
  void showEvent(QShowEvent* event) override;

 private:
  QGridLayout* fields_;
  QPushButton* btnOK_;
  QPushButton* btnCancel_;
  QPushButton* btnHelp_;
};

}  // namespace lark::desk
