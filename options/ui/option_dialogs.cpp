#include "options/ui/option_dialogs.h"

#include "widgets/desktop_prompt.h"

namespace lark::desk {

void InstallNewBlogDialogs(DesktopPrompt& prompt, const std::filesystem::path& programFolder) {
  prompt.basicOptionsDialog = ([](QWidget* parent, BlogOptionsRec& options) {
    return EditBasicOptionsDialog(parent, options);
  });
  prompt.templateDialog = ([programFolder](QWidget* parent, BlogOptionsRec& options) {
    return ChooseTemplateDialog(parent, options, programFolder);
  });
}

}  // namespace lark::desk
