// How fast the publish log takes the lines of a large generation run: a worker thread
// writes N lines (one in a hundred red) as a run of N pages does, and the window thread
// shows them. Prints how long the worker took to hand them over, how long until the last
// one was in the box, and the longest the window thread was kept from its other events.
//
//   QT_QPA_PLATFORM=offscreen bench_desk_publish_log [N ...]   (default 10000 100000)
#include <QApplication>
#include <QElapsedTimer>
#include <QTextEdit>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "app/ui/publish_log.h"

using namespace lark;

namespace {

void Measure(int n) {
  QTextEdit box;
  box.setReadOnly(true);
  box.resize(800, 300);
  box.show();
  desk::PublishLog log(&box);

  // A timer that should fire every 10 ms: the largest gap says how long the window
  // thread was busy with the log at a stretch.
  QElapsedTimer sinceTick;
  qint64 longestGap = 0;
  QTimer tick;
  tick.setInterval(10);
  QObject::connect(&tick, &QTimer::timeout, [&] {
    longestGap = std::max(longestGap, sinceTick.restart());
  });
  sinceTick.start();
  tick.start();

  std::atomic<double> handOver{0};
  auto start = std::chrono::steady_clock::now();
  std::thread worker([&] {
    for (int i = 0; i < n; ++i) {
      const std::string text = "...building page article-" + std::to_string(i) + ".html";
      if (i % 100 == 0)
        log.red(text);
      else
        log.plain(text);
    }
    handOver = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  });
  while (box.document()->blockCount() < n) QApplication::processEvents(QEventLoop::AllEvents, 50);
  const double shown = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  worker.join();
  std::printf("%7d lines: handed over in %.3f s, all shown after %.3f s, window thread busy "
              "at most %lld ms at a stretch\n",
              n, handOver.load(), shown, static_cast<long long>(longestGap));
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  std::vector<int> sizes;
  for (int i = 1; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
  if (sizes.empty()) sizes = {10000, 100000};
  for (int n : sizes) Measure(n);
  return 0;
}
