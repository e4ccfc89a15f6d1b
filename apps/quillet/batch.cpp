/*
 * Plans and runs the conversion of many files. CollectBatch turns the inputs into BatchItems, each
 * with its output path, its size and any error found up front, such as a folder without -r or two
 * inputs sharing an output. RunBatch lets worker threads take item indices from a shared atomic
 * counter; each converts its item through ConvertItem and reports to one Progress object, whose
 * mutex serialises the messages, counts, failure list and bar. Summary runs only after every
 * worker has joined, and returns the worst exit code.
 */
#include "apps/quillet/batch.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>
#include <new>
#include <ostream>
#include <sstream>
#include <thread>

#include "apps/quillet/output.h"

namespace quillet::app {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

bool IsHtmlName(const fs::path& path) {
  std::string ext = path.extension().string();
  // The extension is lowercased so that .HTML and .Htm match too.
  std::ranges::transform(ext, ext.begin(),
                         [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext == ".htm" || ext == ".html" || ext == ".xht" || ext == ".xhtml";
}

bool SameFile(const fs::path& a, const fs::path& b) {
  std::error_code ec;
  // With an error_code, equivalent gives false when a path cannot be checked, such as an output
  // not written yet.
  return fs::equivalent(a, b, ec);
}

void AddFolder(const fs::path& folder, const Settings& settings, std::vector<BatchItem>& items) {
  std::error_code ec;
  std::vector<fs::path> files;
  fs::recursive_directory_iterator it(folder, ec), end;
  if (ec) {
    items.push_back({folder, {}, 0, "cannot read the folder: " + ec.message()});
    return;
  }
  for (; it != end; it.increment(ec)) {
    // An iteration error stops the walk; the files found so far are kept, and an error item for
    // the folder is added after the loop.
    if (ec) break;
    // A previous run's outputs inside the folder are not converted again.
    if (it->is_directory(ec) && SameFile(it->path(), *settings.outDir)) {
      it.disable_recursion_pending();
      continue;
    }
    if (it->is_regular_file(ec) && IsHtmlName(it->path())) files.push_back(it->path());
  }
  if (ec) items.push_back({folder, {}, 0, "cannot read the folder: " + ec.message()});
  std::ranges::sort(files);
  for (const fs::path& file : files) {
    // The output keeps the file's place below the folder: site/a/b.html with outDir out becomes
    // out/a/b.html; settings.outDir must be set.
    items.push_back({file, *settings.outDir / file.lexically_relative(folder), 0, {}});
  }
}

std::string Megabytes(std::uintmax_t bytes) {
  char text[32];
  // Decimal megabytes with one decimal: 1234567 bytes gives 1.2.
  std::snprintf(text, sizeof text, "%.1f", static_cast<double>(bytes) / 1e6);
  return text;
}

std::string Duration(double seconds) {
  // Rounded to whole seconds and shown as minutes:seconds, so 125.6 gives 2:06.
  const auto whole = static_cast<long>(seconds + 0.5);
  char text[32];
  std::snprintf(text, sizeof text, "%ld:%02ld", whole / 60, whole % 60);
  return text;
}

// The shared account of a batch run, kept under its mutex.
class Progress {
 public:
  Progress(const std::vector<BatchItem>& items, std::ostream& err, bool bar)
      : err_(err), bar_(bar), files_(items.size()), start_(Clock::now()) {
    for (const BatchItem& item : items)
      totalBytes_ += item.size;
  }

  // One item finished; messages are what its message boxes said.
  void Done(const BatchItem& item, const Conversion& result, const std::string& messages) {
    const std::lock_guard lock(mutex_);
    ++done_;
    doneBytes_ += item.size;
    // A carriage return and the ANSI erase-line sequence clear the bar first, so message lines do
    // not land after it; it is redrawn below.
    if (bar_) err_ << "\r\033[K";
    std::istringstream lines(messages);
    for (std::string line; std::getline(lines, line);)
      err_ << item.input.string() << ": " << line << "\n";
    // A failure is recorded with the input name in front unless its error already contains it, and
    // the largest failing code is kept for Summary.
    if (result.code != kOk) {
      const std::string input = item.input.string();
      failures_.push_back(result.error.find(input) != std::string::npos
                              ? result.error
                              : input + ": " + result.error);
      worst_ = std::max(worst_, result.code);
    }
    if (bar_) DrawBar();
    err_.flush();
  }

  ExitCode Summary() {
    const std::lock_guard lock(mutex_);
    if (bar_) err_ << "\r\033[K";
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.2f", Elapsed());
    err_ << "quillet: " << (done_ - failures_.size()) << " of " << files_ << " files converted ("
         << Megabytes(doneBytes_) << " MB) in " << seconds << " s";
    if (failures_.empty()) {
      err_ << "\n";
    } else {
      err_ << "; " << failures_.size() << " failed:\n";
      for (const std::string& failure : failures_)
        err_ << "  " << failure << "\n";
    }
    err_.flush();
    return worst_;
  }

 private:
  double Elapsed() const { return std::chrono::duration<double>(Clock::now() - start_).count(); }

  void DrawBar() {
    constexpr std::size_t kWidth = 30;
    // With 30 cells, 3 of 8 files fill 3*30/8 = 11; an empty batch shows a full bar instead of
    // dividing by zero.
    const std::size_t filled = files_ == 0 ? kWidth : done_ * kWidth / files_;
    err_ << "[" << std::string(filled, '#') << std::string(kWidth - filled, '.') << "] " << done_
         << "/" << files_ << " files, " << Megabytes(doneBytes_) << "/" << Megabytes(totalBytes_)
         << " MB";
    if (doneBytes_ > 0 && doneBytes_ < totalBytes_) {
      // The time left assumes the byte rate so far holds: 10 s for 2 MB done with 6 MB to go gives
      // 30 s, shown as 0:30.
      const double left = Elapsed() * static_cast<double>(totalBytes_ - doneBytes_) /
                          static_cast<double>(doneBytes_);
      err_ << ", " << Duration(left) << " left";
    }
  }

  std::mutex mutex_;
  std::ostream& err_;
  const bool bar_;
  const std::size_t files_;
  std::uintmax_t totalBytes_ = 0;
  std::size_t done_ = 0;
  std::uintmax_t doneBytes_ = 0;
  std::vector<std::string> failures_;
  ExitCode worst_ = kOk;
  const Clock::time_point start_;
};

Conversion ConvertItem(const BatchItem& item, const ConversionOptions& options) {
  // An item with a planning error fails here without touching the disk.
  if (!item.error.empty()) return {kInputError, {}, item.error};
  FileBytes file = ReadFileBytes(item.input);
  if (!file.bytes)
    return {kInputError, {}, "cannot read " + item.input.string() + ": " + file.error};
  Conversion result = ConvertBytes(std::move(*file.bytes), item.input.string(), options);
  if (result.code != kOk) return result;
  std::error_code ec;
  // Missing folders of the output, such as subfolders kept by -r, are created first.
  if (item.output.has_parent_path()) fs::create_directories(item.output.parent_path(), ec);
  if (ec) {
    return {kInputError,
            {},
            "cannot create the folder " + item.output.parent_path().string() + ": " + ec.message()};
  }
  if (const auto failure = WriteOutputFile(item.output, result.html)) {
    return {kInputError, {}, "cannot write " + item.output.string() + " (" + *failure + ")"};
  }
  // The written text is dropped; Progress::Done reads only the code and the error.
  result.html.clear();
  return result;
}

}  // namespace

std::vector<BatchItem> CollectBatch(const Settings& settings) {
  std::vector<BatchItem> items;
  for (const fs::path& input : settings.inputs) {
    std::error_code ec;
    if (fs::is_directory(input, ec)) {
      if (settings.recursive) {
        AddFolder(input, settings, items);
      } else {
        items.push_back({input, {}, 0, "is a folder (use -r to convert the files in it)"});
      }
    } else {
      items.push_back({input, *settings.outDir / input.filename(), 0, {}});
    }
  }
  std::map<fs::path, fs::path> outputs;  // output -> the input that goes there
  for (BatchItem& item : items) {
    if (!item.error.empty()) continue;
    std::error_code ec;
    const auto size = fs::file_size(item.input, ec);
    item.size = ec ? 0 : size;
    if (SameFile(item.input, item.output)) {
      item.error = "the output would overwrite the input";
      continue;
    }
    const auto [where, added] = outputs.emplace(item.output.lexically_normal(), item.input);
    if (!added) {
      item.error = "its output " + item.output.string() + " is that of " + where->second.string();
    }
  }
  return items;
}

ExitCode RunBatch(const std::vector<BatchItem>& items, const Settings& settings,
                  const fs::path& self, std::ostream& err, bool progressBar) {
  Progress progress(items, err, progressBar);
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  const std::size_t threads = std::max<std::size_t>(
      1, std::min<std::size_t>(settings.jobs ? settings.jobs : cores, items.size()));
  std::atomic<std::size_t> next{0};
  auto work = [&] {
    // fetch_add hands each index to exactly one worker; a worker stops once the counter passes the
    // end.
    for (std::size_t i; (i = next.fetch_add(1)) < items.size();) {
      std::ostringstream messages;
      ConversionOptions options{&settings, self, &messages, false};
      Conversion result;
      try {
        result = ConvertItem(items[i], options);
      } catch (const std::bad_alloc&) {
        result = {kControlError, {}, "out of memory; nothing written"};
      }
      progress.Done(items[i], result, messages.str());
    }
  };
  {
    std::vector<std::jthread> pool;
    for (std::size_t t = 1; t < threads; ++t)
      pool.emplace_back(work);
    // The calling thread is one of the workers, so only threads-1 jthreads are started; leaving
    // this block joins them before Summary.
    work();
  }
  return progress.Summary();
}

}  // namespace quillet::app
