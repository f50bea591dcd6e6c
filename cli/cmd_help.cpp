// Command: help [TOPIC]. The program's own help on the terminal: the contents index, or
// one topic as plain text. The same documents the help viewer shows, built into the core.
#include "base/text.h"
#include "cli/cli_app.h"
#include "help/contents_index.h"
#include "help/help_library.h"
#include "help/html_text.h"

namespace lark::cli {

namespace {

void PrintIndex(std::ostream& out) {
  for (const help::ContentsEntry& e : help::ParseContentsIndex(help::ContentsText())) {
    std::string line = std::string(static_cast<std::size_t>(e.level) * 2, ' ') + e.title;
    if (!e.topic.empty()) {
      // The topic name is what the command takes, so it stands beside every title.
      std::size_t width = CharCount(line);
      line += width < 40 ? std::string(40 - width, ' ') : std::string("  ");
      line += e.topic;
    }
    out << line << '\n';
  }
}

int PrintTopic(CliContext& c, const std::string& topic) {
  const auto entries = help::ParseContentsIndex(help::ContentsText());
  const auto found = help::FindTopicEntry(entries, topic);
  const auto doc = found ? help::TopicDocument(help::TopicDocumentName(topic)) : std::nullopt;
  if (!doc) {
    c.err << "wrenpost-cli: no help topic \"" << topic << "\"";
    // Topic names are exact in letter case, as in the viewer; a near miss is named.
    for (const help::ContentsEntry& e : entries)
      if (EqualsNoCase(e.topic, topic)) {
        c.err << " (did you mean \"" << e.topic << "\"?)";
        break;
      }
    c.err << "; \"wrenpost-cli help\" lists the topics\n";
    return kFailed;
  }
  c.out << help::HtmlToText(*doc);
  return kOk;
}

}  // namespace

std::vector<CliCommand> HelpCommands() {
  return {
      {"help", "help [TOPIC]",
       [](CliContext& c) {
         if (c.args.size() > 1) return int(kUsage);
         if (c.args.empty()) {
           PrintIndex(c.out);
           return int(kOk);
         }
         return PrintTopic(c, c.args[0]);
       },
       false},
  };
}

}  // namespace lark::cli
