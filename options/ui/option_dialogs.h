// The six blog option dialogs in one place for the main window, and the two that the
// questions of a new blog open.
#pragma once
#include <functional>

#include "options/ui/opt_adv.h"
#include "options/ui/opt_basic.h"
#include "options/ui/opt_frame.h"
#include "options/ui/opt_ftp.h"
#include "options/ui/opt_rss.h"
#include "options/ui/opt_template.h"
#include "options/ui/opt_var.h"

namespace lark::desk {

// Lets the desktop's prompt answer questions 4 and 5 of a new blog with the basic
// options and the template dialogs. `env` is asked each time a dialog opens, so the
// dialogs follow the fonts and the program folder of that moment.
class DesktopPrompt;
void InstallNewBlogDialogs(DesktopPrompt& prompt, std::function<OptionDialogEnv()> env);

}  // namespace lark::desk
