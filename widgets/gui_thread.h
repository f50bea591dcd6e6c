// Jobs run on a worker thread but every widget lives on the window thread. These two
// calls carry work across: one waits for the answer (questions), one does not (log and
// status lines, which must stay in order but must never hold the job up).
#pragma once
#include <functional>

class QObject;

namespace lark::desk {

bool OnGuiThread();
// Runs fn on the window thread and returns when it has run.
void RunOnGuiThreadAndWait(const std::function<void()>& fn);
// Runs fn on the window thread later, in the order of posting; at once when already
// on the window thread.
void PostToGuiThread(std::function<void()> fn);
// The same for work that belongs to `receiver`: what is still waiting when the
// receiver is destroyed is dropped.
void PostToGuiThread(QObject* receiver, std::function<void()> fn);

}  // namespace lark::desk
