#include "options/ui/option_dialogs.h"

#include "widgets/desktop_prompt.h"

namespace lark::desk {

void InstallNewBlogDialogs(DesktopPrompt& prompt, const std::filesystem::path& programFolder) {
  // The caller saves the options the questions gathered.
  prompt.basicOptionsDialog = ([](QWidget* parent, BlogOptionsRec& options) {
    return RunOptionsDialog<TOptBasicForm>(parent, options, nullptr, {});
  });
  prompt.templateDialog = ([programFolder](QWidget* parent, BlogOptionsRec& options) {
    OptionDialogEnv env;
    env.programFolder = programFolder;
    return RunOptionsDialog<TOptTemplateForm>(parent, options, nullptr, env);
  });
}

}  // namespace lark::desk
