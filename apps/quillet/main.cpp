// quillet: a command-line container of the Quillet control. It creates the control by its
// ProgID, gives it a property bag from --param entries, loads a document through TextHTML,
// runs the user-interface loop until the document is complete and the start-up checks
// have run, and writes the HTML the control gives back. It writes nothing when the input
// is no text, when the control failed and when memory ran out. With --out-dir it converts
// many documents, each with its own control, on several threads.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <iterator>
#include <new>
#include <sstream>

#include "apps/quillet/batch.h"
#include "apps/quillet/container.h"
#include "apps/quillet/convert.h"
#include "apps/quillet/drive.h"
#include "apps/quillet/output.h"
#include "apps/quillet/serve.h"

namespace {

namespace fs = std::filesystem;
using namespace quillet;
using namespace quillet::app;

// Printed on bad usage and at the head of --help. The drive and serve lines point to subcommands
// that Run hands off before this parser sees the arguments.
constexpr const char* kUsage =
    "usage: quillet [OPTIONS] [-o OUTPUT] [INPUT | -]\n"
    "       quillet [OPTIONS] [-r] [--jobs N] --out-dir DIR FILE|FOLDER...\n"
    "       quillet drive [OPTIONS] [-e COMMAND]... [SCRIPT | -]\n"
    "       quillet serve [--port N] [--host ADDRESS]\n"
    "       quillet --help\n";

constexpr const char* kHelp =
    "Converts HTML documents through the Quillet control: office and web markup in, the\n"
    "control's cleaned HTML out. One document goes from INPUT (or standard input) to\n"
    "OUTPUT (or standard output); with --out-dir each FILE goes to a file of its name in DIR.\n"
    "\n"
    "Options:\n"
    "  --mode MODE            the output mode: minimal, clean-html (the control's default)\n"
    "                         or xhtml; it sets the on-get of the options document's filter,\n"
    "                         also of one given with --options or an Options parameter\n"
    "  --office standard|thorough\n"
    "                         the office clean-up: standard (the control's default) or\n"
    "                         thorough, which also turns Word's lists into real lists and\n"
    "                         leaves no office styles, classes, conditional blocks or office\n"
    "                         elements; it sets the office of the options document's filter\n"
    "  --options FILE         the options document, read from FILE\n"
    "  --clean-office yes|no  the answer to the question whether office markup is cleaned\n"
    "                         (no unless told)\n"
    "  --page-url URL         act as a browser page at URL (relative addresses join it)\n"
    "  -p, --param NAME=VALUE a property of the control (repeatable)\n"
    "  --params FILE          properties from FILE, one NAME=VALUE a line (# comments)\n"
    "  -o, --output OUTPUT    write the result to OUTPUT (replaced only when complete)\n"
    "  --out-dir DIR          convert every FILE into DIR, keeping its name; an input is\n"
    "                         never overwritten\n"
    "  -r, --recursive        with --out-dir: convert the .htm, .html, .xht and .xhtml files\n"
    "                         of each FOLDER, keeping the tree below it\n"
    "  -j, --jobs N           with --out-dir: convert on N threads (default: one per core)\n"
    "  -h, --help             print this help and stop\n"
    "\n"
    "Modes:\n"
    "  minimal     no clean-up and no well-formedness pass; the markup is filtered only\n"
    "  clean-html  office markup and redundant tags cleaned, made well-formed (default)\n"
    "  xhtml       cleaned and well-formed, written as XHTML\n"
    "\n"
    "With --out-dir a progress bar (files, bytes, time left) is shown on a terminal, and a\n"
    "summary of the files converted and those that failed, with the reasons, at the end; a\n"
    "file that fails does not stop the others.\n"
    "\n"
    "Exit codes:\n"
    "  0  converted (with --out-dir: every file)\n"
    "  1  an input could not be read, is no text, or the output could not be written\n"
    "  2  bad usage\n"
    "  3  the control failed or memory ran out; nothing written\n"
    "  With --out-dir, the largest code of any file that failed.\n"
    "\n"
    "quillet drive runs one control and acts on it from a script of what a person does\n"
    "(select, type, click, choose, fill in dialogs); quillet drive --help lists the\n"
    "commands.\n"
    "\n"
    "quillet serve starts a web server whose demo page holds the editor as a person uses\n"
    "it in a browser; quillet serve --help tells more.\n"
    "\n"
    "Examples:\n"
    "  quillet --clean-office yes --mode xhtml -o clean.html letter.html\n"
    "  quillet --clean-office yes -r --out-dir cleaned/ exported-pages/\n";

// Names the input in messages. When no input path was given, the document came from standard
// input.
std::string InputName(const Settings& settings) {
  return settings.input ? settings.input->string() : std::string("standard input");
}

// Converts one document. It refuses an output that is the input, reads and checks the bytes,
// decodes, converts, then writes. Each failure prints one message and returns its code before any
// output is written, so a failed run leaves the output as it was.
int RunOne(const Settings& settings, const fs::path& self) {
  if (settings.input && settings.output) {
    std::error_code ec;
    // With an error code, equivalent gives false when either path does not exist, so a new output
    // file passes. Only two names for one existing file stop the run, e.g. -o ./a.html a.html.
    if (fs::equivalent(*settings.input, *settings.output, ec)) {
      std::cerr << "quillet: the output would overwrite the input\n";
      return kUsageError;
    }
  }
  // The input's bytes go as soon as they are decoded: a long document is held once.
  std::u16string html;
  {
    FileBytes file;
    if (settings.input) {
      file = ReadFileBytes(*settings.input);
    } else {
      // Standard input is read to its end in one go. bad() marks a read error; an empty input is
      // no error here and goes on to the text check.
      std::ostringstream buffer;
      buffer << std::cin.rdbuf();
      if (std::cin.bad()) {
        file.error = "read error";
      } else {
        // The rvalue str() hands over the stream's buffer instead of copying it.
        file.bytes = std::move(buffer).str();
      }
    }
    if (!file.bytes) {
      std::cerr << "quillet: cannot read " << InputName(settings) << ": " << file.error << "\n";
      return kInputError;
    }
    // Input that is not text is refused before decoding, with the reason NotTextReason gives.
    if (const auto reason = NotTextReason(*file.bytes)) {
      std::cerr << "quillet: " << InputName(settings) << " is not a text document (" << *reason
                << "); nothing converted\n";
      return kInputError;
    }
    html = DecodeDocument(*file.bytes);
  }

  // The last member tells whether standard error is a terminal.
  const ConversionOptions options{&settings, self, nullptr, isatty(STDERR_FILENO) != 0};
  const Conversion result = ConvertDocument(std::move(html), options);
  // A failed conversion returns its own code, and nothing reaches the output, not even standard
  // output.
  if (result.code != kOk) {
    std::cerr << "quillet: " << result.error << "\n";
    return result.code;
  }
  // Without -o the result goes to standard output. WriteStandardOutput also closes it, so a
  // failure at close is caught too.
  const auto failure = settings.output ? WriteOutputFile(*settings.output, result.html)
                                       : WriteStandardOutput(result.html);
  if (failure) {
    std::cerr << "quillet: cannot write "
              << (settings.output ? settings.output->string() : std::string("standard output"))
              << " (" << *failure << ")\n";
    // A failed write returns the same code as an unreadable input.
    return kInputError;
  }
  return kOk;
}

// drive and serve are recognised only as the very first argument, and every later word goes to
// them unparsed. Otherwise the options are parsed, and the run prints help, converts one document
// or converts a batch.
int Run(int argc, char** argv) {
  if (argc > 1 && std::string_view(argv[1]) == "drive") {
    return RunDrive(std::vector<std::string>(argv + 2, argv + argc), fs::absolute(argv[0]),
                    std::cout, std::cerr);
  }
  if (argc > 1 && std::string_view(argv[1]) == "serve") {
    return RunServe(std::vector<std::string>(argv + 2, argv + argc), fs::absolute(argv[0]),
                    std::cout, std::cerr);
  }
  Settings settings;
  try {
    settings = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const std::invalid_argument& e) {
    std::cerr << "quillet: " << e.what() << "\n" << kUsage << "(quillet --help tells more)\n";
    return kUsageError;
  }
  if (settings.help) {
    std::cout << kUsage << "\n" << kHelp;
    std::cout.flush();
    // Returns kInputError when standard output has failed after the flush, e.g. on a closed pipe,
    // so a cut-off help text does not pass for success.
    return std::cout ? kOk : kInputError;
  }
  // argv[0] is made absolute against the working folder, so a relative program path still names
  // the program wherever self is used later.
  const fs::path self = fs::absolute(argv[0]);
  // Without --out-dir exactly one document is converted. With it, CollectBatch builds the list of
  // files and RunBatch's result becomes the exit code.
  if (!settings.outDir) return RunOne(settings, self);
  const auto items = CollectBatch(settings);
  return RunBatch(items, settings, self, std::cerr, isatty(STDERR_FILENO) != 0);
}

}  // namespace

// Only bad_alloc is caught. The operator new of large_blocks.cpp throws it when the C allocator
// returns null, so running out of memory anywhere in Run ends in this message and kControlError.
int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const std::bad_alloc&) {
    // Whatever was done is incomplete: nothing has been written.
    std::cerr << "quillet: out of memory; nothing written\n";
    return kControlError;
  }
}
