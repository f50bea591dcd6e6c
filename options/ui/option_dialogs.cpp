#include "options/ui/option_dialogs.h"

#include "app/ui/desktop_prompt.h"

namespace lark::desk {

void InstallNewBlogDialogs(const std::filesystem::path& programFolder) {
  DesktopPrompt::setBasicOptionsDialog([](QWidget* parent, BlogOptionsRec& options) {
    return EditBasicOptionsDialog(parent, options);
  });
  DesktopPrompt::setTemplateDialog([programFolder](QWidget* parent, BlogOptionsRec& options) {
    return ChooseTemplateDialog(parent, options, programFolder);
  });
}

}  // namespace lark::desk
