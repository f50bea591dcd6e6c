// The program's run: the single-instance guard, the main window, and a clean end on
// SIGTERM or SIGINT (a desktop session logging out) that closes the blog and writes
// the settings file just as "Exit" does.
#pragma once
#include <QString>
#include <filesystem>
#include <memory>

class QApplication;

namespace lark::desk {

class TtheMainForm;
class SingleInstanceGuard;

// What start-up produced: the guard and, for the first copy, the window.
struct StartedProgram {
  std::unique_ptr<SingleInstanceGuard> guard;
  std::unique_ptr<TtheMainForm> window;  // null: another copy runs and was brought up
};

// Starts the program in a program folder under a guard name. A second copy asks the
// first to come to the front and returns without a window, having touched nothing.
// The first copy answers on the guard's socket only once its window is made and can
// be asked to the front: from outside, that is the sign that it is ready.
StartedProgram StartProgram(const std::filesystem::path& programFolder, const QString& guardName,
                            bool showSplash = true);

// Catches SIGTERM and SIGINT from here on: each one is kept until a window takes it
// (CloseOnTerminationSignals), so a signal during start-up still ends the program the
// way "Exit" does. Called first thing in main(), before anything a signal could cut
// short.
void CatchTerminationSignals();

// Turns the signals caught, including one that came before the window existed, into
// closing the window on the window thread.
void CloseOnTerminationSignals(TtheMainForm* window);

// main(): start, run the event loop, end with 0 after a clean close.
int RunProgram(QApplication& app);

}  // namespace lark::desk
