// The custom variables: default meta tags and the ten custom tags the templates use.
#pragma once
#include <array>

#include "options/ui/opt_frame.h"

namespace lark::desk {

class TOptCustomVariables : public OptionsFrame {
  Q_OBJECT
 public:
  explicit TOptCustomVariables(const OptionDialogEnv& env = {}, QWidget* parent = nullptr);

  StoredLineEdit* edDefaultKeywordsMetaTag = nullptr;
  StoredLineEdit* edDefaultDescriptionMetaTag = nullptr;
  std::array<StoredLineEdit*, 5> edCustomTagLine{};   // "Custom Tag 1" to "Custom Tag 5"
  std::array<StoredMemo*, 5> edCustomTagMemo{};       // "Custom Tag 6" to "Custom Tag 10"
};

}  // namespace lark::desk
