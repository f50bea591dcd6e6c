// The resized copies of a blog's pictures in whole generation runs: N photographs of
// 12 megapixels (made here with libvips: a gradient under noise, so the encoders have
// detail to keep), on two CPUs and on all of them. For each: the clean run (every copy
// made) in pictures per second, beside `vips thumbnail` making the same copies from the
// same files with as many processes at once; and the unchanged run with copies on against
// the same blog with them off, as milliseconds added per 1,000 pictures.
//
//   bench_picture_copies [N] [WORK_DIR]        (default 200, the system's temporary folder)
//   LARK_BENCH_KEEP=1 keeps the work folder
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vips/vips.h>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "base/clock.h"
#include "base/job_context.h"
#include "base/log.h"
#include "base/status.h"
#include "generator/html_gen.h"
#include "store/blog_db.h"
#include "store/blog_options.h"
#include "store/blog_schema.h"
#include "store/crc32.h"
#include "store/field_codec.h"
#include "store/output_folder.h"
#include "store/page_table.h"
#include "store/password_vault.h"
#include "store/step_transaction.h"
#include "bench/yes_prompt.h"
#include "templates/builtin_package.h"

namespace fs = std::filesystem;
using namespace lark;
using bench::YesPrompt;

namespace {

class QuietLog final : public Log {
 public:
  void line(LogColor color, const std::string& text) override {
    if (color == LogColor::Red) std::fprintf(stderr, "%s\n", text.c_str());
  }
  void clear() override {}
};

double Since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Photograph i: 4000 x 3000, a gradient under noise, as a JPEG of quality 85.
void MakePhoto(int i, const fs::path& file) {
  VipsImage *xyz = nullptr, *noise = nullptr, *band = nullptr, *grad = nullptr, *sum = nullptr,
            *joined = nullptr, *out = nullptr;
  vips_xyz(&xyz, 4000, 3000, nullptr);
  vips_gaussnoise(&noise, 4000, 3000, "sigma", 6.0, "mean", 40.0 + i % 50, nullptr);
  vips_extract_band(xyz, &band, 0, nullptr);
  vips_linear1(band, &grad, 0.04, static_cast<double>(i % 40), nullptr);
  vips_add(grad, noise, &sum, nullptr);
  VipsImage* bands[3] = {sum, noise, grad};
  vips_bandjoin(bands, &joined, 3, nullptr);
  vips_cast_uchar(joined, &out, nullptr);
  if (vips_jpegsave(out, file.c_str(), "Q", 85, nullptr) != 0) {
    std::fprintf(stderr, "cannot make %s: %s\n", file.c_str(), vips_error_buffer());
    std::exit(1);
  }
  for (VipsImage* im : {xyz, noise, band, grad, sum, joined, out}) g_object_unref(im);
}

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void BuildBlog(const fs::path& file, const fs::path& home, const std::vector<fs::path>& photos,
               bool copies) {
  fs::remove(file);
  SQLite::Database db(file.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
  StepTransaction step(db);
  for (const TableDef* t : AllTableDefs()) CreateTable(db, *t);
  db.exec("INSERT INTO tblOptions (OptionKey, OptionName, OptionValue, OptionInteger) "
          "VALUES (999, 'Internal File Version', '85', 85)");
  BlogOptionsRec options;
  SetDefaultOptions(options, home);
  options.BlogTitle = "Pictures";
  options.BlogUrl = "http://example.com/blog/";
  options.ResponsivePictures = copies ? 1 : 0;
  SaveOptions(db, options, PasswordVault());
  SQLite::Statement put(db,
                        "INSERT INTO tblPictures (BlogPictureName, BlogPicture, BlogPictureCRC, "
                        "BlogPictureDate, BlogPictureSize, BlogPictureHeight, BlogPictureWidth, "
                        "BlogPictureType) VALUES (?, ?, ?, '2024-01-01 12:00:00', ?, -1, -1, '0')");
  for (const fs::path& p : photos) {
    const std::string bytes = ReadAll(p);
    put.bind(1, p.filename().string());
    BindBlob(put, 2, bytes);
    put.bind(3, CalculateCRC32String(bytes));
    put.bind(4, static_cast<int>(bytes.size()));
    put.exec();
    put.reset();
  }
  step.commit();
}

// The whole run's time; phase, when given, gets that of the phase of pictures and extra
// files (where the copies are made), which is less at the mercy of a busy machine.
double Generate(const fs::path& home, const fs::path& blogFile, double* phase = nullptr) {
  BlogDb blog(home);
  YesPrompt prompt;
  blog.OpenBlogFile(blogFile, prompt);
  QuietLog log;
  NullStatus status;
  SystemClock clock;
  JobContext job{log, status, prompt, clock};
  const auto start = std::chrono::steady_clock::now();
  const GenerationResult result = GeneratePages(blog, job);
  const double seconds = Since(start);
  if (phase)
    for (const auto& p : result.phases)
      if (p.name == "pictures and extra files") *phase = p.seconds;
  return seconds;
}

double Best(int rounds, const std::function<double()>& run) {
  double best = 1e9;
  for (int i = 0; i < rounds; ++i) best = std::min(best, run());
  return best;
}

// The same copies as the run makes (480, 960 and 1600 pixels wide, WebP and AVIF), made by
// `vips thumbnail` processes, as many at once as there are CPUs.
double VipsThumbnail(const std::vector<fs::path>& photos, const fs::path& out, unsigned cpus) {
  fs::remove_all(out);
  fs::create_directories(out);
  const fs::path list = out / "jobs";
  {
    std::ofstream jobs(list);
    for (const fs::path& p : photos)
      for (int w : {480, 960, 1600})
        for (const char* f : {"webp", "avif"})
          jobs << p.string() << " " << (out / (p.stem().string() + "-" + std::to_string(w) + "w." + f)).string()
               << " " << w << "\n";
  }
  const std::string command = "xargs -P " + std::to_string(cpus) + " -L 1 sh -c 'vips thumbnail \"$0\" \"$1\" \"$2\" --height 10000000' < " + list.string();
  const auto start = std::chrono::steady_clock::now();
  if (std::system(command.c_str()) != 0) std::fprintf(stderr, "vips thumbnail failed\n");
  return Since(start);
}

unsigned UseCpus(const cpu_set_t& all, unsigned wanted) {
  cpu_set_t set;
  CPU_ZERO(&set);
  unsigned n = 0;
  for (int c = 0; c < CPU_SETSIZE && n < wanted; ++c)
    if (CPU_ISSET(c, &all)) {
      CPU_SET(c, &set);
      ++n;
    }
  sched_setaffinity(0, sizeof set, &set);
  return n;
}

}  // namespace

int main(int argc, char** argv) {
  if (VIPS_INIT(argv[0]) != 0) return 1;
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  const int n = argc > 1 ? std::atoi(argv[1]) : 200;
  const fs::path work = (argc > 2 ? fs::path(argv[2]) : fs::temp_directory_path()) /
                        ("lark-bench-pictures-" + std::to_string(::getpid()));
  const fs::path home = work / "home";
  fs::create_directories(home);
  fs::create_directories(work / "photos");
  if (!EnsureDefaultTemplateFile(home)) return 1;

  std::vector<fs::path> photos;
  for (int i = 0; i < n; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "photo%03d.jpg", i);
    photos.push_back(work / "photos" / name);
  }
  {
    const auto start = std::chrono::steady_clock::now();
    std::atomic<int> next{0};
    std::vector<std::thread> makers;
    for (unsigned t = 0; t < std::max(1u, std::thread::hardware_concurrency()); ++t)
      makers.emplace_back([&] {
        for (int i; (i = next++) < n;) MakePhoto(i, photos[static_cast<std::size_t>(i)]);
        vips_thread_shutdown();
      });
    for (std::thread& t : makers) t.join();
    std::uintmax_t bytes = 0;
    for (const fs::path& p : photos) bytes += fs::file_size(p);
    std::printf("%d photographs of 4000 x 3000 made in %.1f s, %.1f MB each\n", n, Since(start),
                bytes / 1e6 / n);
  }

  cpu_set_t all;
  CPU_ZERO(&all);
  sched_getaffinity(0, sizeof all, &all);
  const unsigned allCpus = static_cast<unsigned>(CPU_COUNT(&all));
  std::printf("\n%-6s %-52s %9s %12s\n", "CPUs", "run", "seconds", "pictures/s");
  for (unsigned wanted : {2u, allCpus}) {
    const unsigned cpus = UseCpus(all, wanted);
    const fs::path on = home / "on.zdb", off = home / "off.zdb";
    fs::remove_all(OutputFolder(home, on));
    fs::remove_all(OutputFolder(home, off));
    BuildBlog(on, home, photos, true);
    BuildBlog(off, home, photos, false);
    const double clean = Generate(home, on);
    std::printf("%-6u %-52s %9.2f %12.2f\n", cpus, "clean, copies on (6 copies a picture)", clean, n / clean);
    const double thumbs = VipsThumbnail(photos, work / "thumbnails", cpus);
    std::printf("%-6u %-52s %9.2f %12.2f\n", cpus, "vips thumbnail, the same copies", thumbs, n / thumbs);
    Generate(home, off);
    // As after publishing: nothing is reported as changed.
    for (const fs::path* blog : {&on, &off}) {
      SQLite::Database db(blog->string(), SQLite::OPEN_READWRITE);
      MarkEveryPage(db, PageMark::Published, [](const std::string&) {});
    }
    double phaseOn = 1e9, phaseOff = 1e9;
    const double unchangedOn = Best(5, [&] {
      double phase = 0;
      const double s = Generate(home, on, &phase);
      phaseOn = std::min(phaseOn, phase);
      return s;
    });
    const double unchangedOff = Best(5, [&] {
      double phase = 0;
      const double s = Generate(home, off, &phase);
      phaseOff = std::min(phaseOff, phase);
      return s;
    });
    std::printf("%-6u %-52s %9.4f\n", cpus, "unchanged after publishing, copies on (best of 5)", unchangedOn);
    std::printf("%-6u %-52s %9.4f\n", cpus, "unchanged after publishing, copies off (best of 5)", unchangedOff);
    std::printf("%-6u %-52s %9.2f ms per 1,000 pictures\n", cpus, "added by the copies when unchanged",
                (unchangedOn - unchangedOff) * 1000.0 / n * 1000.0);
    std::printf("%-6u %-52s %9.4f / %.4f\n", cpus, "phase of pictures and files, on / off (best of 5)",
                phaseOn, phaseOff);
    std::printf("%-6u %-52s %9.2f ms per 1,000 pictures\n", cpus, "added to that phase by the copies",
                (phaseOn - phaseOff) * 1000.0 / n * 1000.0);
  }
  sched_setaffinity(0, sizeof all, &all);
  // LARK_BENCH_KEEP=1 leaves the blogs and their sites to be looked at.
  if (std::getenv("LARK_BENCH_KEEP")) {
    std::printf("kept: %s\n", work.c_str());
    return 0;
  }
  fs::remove_all(work);
  return 0;
}
