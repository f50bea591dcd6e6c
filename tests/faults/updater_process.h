// Runs the real `updater` in a program folder, as the main program starts it (the
// archive's bare name and the word, the folder as the current folder), and kills it with
// SIGKILL at a moment measured by what it does in the folder, never by the clock.
#pragma once
#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>

namespace lark::test {

struct UpdaterMoment {
  enum class By {
    Renames,  // names renamed into the program folder or help/ (journal and files alike)
    Changes,  // any creation, completed write, mode change, rename or deletion there
  };
  By by = By::Changes;
  int count = 0;
  std::string describe() const;
};

struct UpdaterOutcome {
  bool killed = false;    // the kill came before the run ended
  bool installed = false;  // it deleted the archive: the update is in place
  std::string errors;      // what it reported on standard error
  int renames = 0, changes = 0;
  std::string summary() const;
};

class UpdaterProcess {
 public:
  // Starts the updater in `folder` and watches the folder (and `folder`/help).
  explicit UpdaterProcess(const std::filesystem::path& folder);
  ~UpdaterProcess();
  UpdaterProcess(const UpdaterProcess&) = delete;
  UpdaterProcess& operator=(const UpdaterProcess&) = delete;

  // Follows the run until it has installed the update (then it waits in its window and
  // is killed), reported an error, ended, or reached `killAt`. Throws when it shows no
  // sign of life for minutes.
  UpdaterOutcome follow(std::optional<UpdaterMoment> killAt);
  // Kills it (if it still runs) and waits for it.
  void end();

 private:
  pid_t pid_ = -1;
  int errors_ = -1;  // read end of its standard error
  int watch_ = -1;
  std::filesystem::path folder_;
};

}  // namespace lark::test
