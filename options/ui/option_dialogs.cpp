/*
 * Connects the prompt's two dialog hooks to the basic options and template forms.
 */
#include "options/ui/option_dialogs.h"

#include "widgets/desktop_prompt.h"

namespace lark::desk {

// Both handlers keep their own copy of env, so they stay usable after this call returns.
void InstallNewBlogDialogs(DesktopPrompt& prompt, std::function<OptionDialogEnv()> env) {
  // The caller saves the options the questions gathered.
  prompt.basicOptionsDialog = [env](QWidget* parent, BlogOptionsRec& options) {
    return RunOptionsDialog<TOptBasicForm>(parent, options, nullptr, env());
  };
  prompt.templateDialog = [env](QWidget* parent, BlogOptionsRec& options) {
    return RunOptionsDialog<TOptTemplateForm>(parent, options, nullptr, env());
  };
}

}  // namespace lark::desk
