// What each way of writing entries costs a run: the bodies of 10,000 articles of about
// 2 KB formatted as typed, with line breaks and as Markdown (with a table in every
// tenth), in MB/s and seconds per 10,000.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "generator/entry_text.h"

using namespace lark;

namespace {

std::string Body(int n) {
  std::string text;
  while (text.size() < 2000) {
    text += "A paragraph of article " + std::to_string(n) + " with *emphasis*, **strong words**, a [link](http://example.com/" +
            std::to_string(n) + ") and `code`.\r\n\r\n";
    text += "- one point\r\n- another point\r\n\r\n";
  }
  if (n % 10 == 0) text += "| Name | Value |\r\n|---|---|\r\n| a | 1 |\r\n| b | 2 |\r\n";
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  const int count = argc > 1 ? std::atoi(argv[1]) : 10000;
  std::vector<std::string> bodies;
  std::size_t bytes = 0;
  for (int i = 0; i < count; ++i) {
    bodies.push_back(Body(i));
    bytes += bodies.back().size();
  }
  const std::pair<const char*, EntryFormat> formats[] = {{"own HTML (as typed)", EntryFormat::OwnHtml},
                                                         {"line breaks", EntryFormat::LineBreaks},
                                                         {"Markdown", EntryFormat::Markdown}};
  for (const auto& [name, format] : formats) {
    std::size_t out = 0;
    const auto start = std::chrono::steady_clock::now();
    for (const std::string& b : bodies) out += FormatEntryText(b, format).size();
    const std::chrono::duration<double> d = std::chrono::steady_clock::now() - start;
    std::printf("%-22s %d bodies, %.1f MB in, %.1f MB out: %.3f s, %.0f MB/s\n", name, count, bytes / 1e6,
                out / 1e6, d.count(), bytes / d.count() / 1e6);
  }
  return 0;
}
