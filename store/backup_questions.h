// The backup dialog as the core sees it. The desktop answers with the "Backup Blog"
// dialog, the command line with its flags, the tests with scripted answers.
#pragma once
#include "store/blog_options_rec.h"

namespace lark {

class BackupQuestions {
 public:
  virtual ~BackupQuestions() = default;
  // Edits BackupLocation and BackupsToKeep of a copy of the blog's options; returns
  // false for Cancel.
  virtual bool editBackup(BlogOptionsRec& options) = 0;
};

}  // namespace lark
