// quillet-automate: creates automation objects by ProgID, calls their members by name and
// shows their type information.
//
//   quillet-automate [-e COMMAND]... [SCRIPT | -]
//   quillet-automate describe PROGID
//
// Commands (one per line or per -e):
//   create PROGID           create the object (by ProgID or "{class id}")
//   describe [PROGID]       print the type information of the object, or of a new object
//                           of PROGID (the current object stays), as describe.h shows
//   call NAME [ARG]...      call a method and print its result
//   get NAME [ARG]...       read a property
//   put NAME ARG            write a property
//   watch NAME              after every call and put, also print property NAME
//   unwatch                 stop that
//   release                 release the object
// Arguments are typed as script.h describes (s:, i:, i2:, d:, b:, hex:, file:, empty,
// null). The exit code is 0 when every command succeeded, 1 when one failed, 2 for a
// usage or script error.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "describe.h"
#include "platform/com/activation.h"
#include "platform/com/type_info.h"
#include "platform/text/text.h"
#include "script.h"

namespace quillet::automate {
namespace {

using namespace quillet::com;

class Runner {
 public:
  // Runs one line; returns false when the line could not be understood.
  bool Line(const std::string& line, const std::string& where) {
    auto words = SplitWords(line);
    if (!words) return ScriptError(where, "unclosed quote");
    if (words->empty() || (*words)[0].starts_with("#")) return true;
    const std::string& command = (*words)[0];
    std::vector<Variant> args;
    for (std::size_t i = 2; i < words->size(); ++i) {
      std::string error;
      auto arg = ParseArgument((*words)[i], error);
      if (!arg) return ScriptError(where, error);
      args.push_back(std::move(*arg));
    }
    const std::string name = words->size() > 1 ? (*words)[1] : std::string();
    if (command == "create" && words->size() == 2) return Create(name);
    if (command == "describe" && words->size() <= 2) return Describe(name);
    if (command == "release" && words->size() == 1) {
      object_.Reset();
      std::printf("released\n");
      return true;
    }
    if (command == "watch" && words->size() == 2) {
      watch_ = name;
      return true;
    }
    if (command == "unwatch" && words->size() == 1) {
      watch_.clear();
      return true;
    }
    if (command == "call" && words->size() >= 2) return Invoke(name, DISPATCH_METHOD, args, true);
    if (command == "get" && words->size() >= 2)
      return Invoke(name, DISPATCH_PROPERTYGET, args, true);
    if (command == "put" && words->size() >= 3)
      return Invoke(name, DISPATCH_PROPERTYPUT, args, true);
    return ScriptError(where, "unknown command or wrong number of words: " + line);
  }

  // Prints the type information of the current object (progId empty) or of a new object.
  bool Describe(const std::string& progId) {
    const std::string what = progId.empty() ? "describe" : "describe " + progId;
    ComPtr<IDispatch> object = object_;
    if (!progId.empty()) {
      if (HRESULT hr = CreateObject(text::FromUtf8(progId), object); Failed(hr)) {
        return Fail(what + ": " + FormatResult(hr));
      }
    } else if (!object) {
      return Fail(what + ": no object (use create first, or name a ProgID)");
    }
    std::uint32_t count = 0;
    if (HRESULT hr = object->GetTypeInfoCount(&count); Failed(hr) || count == 0) {
      return Fail(what + ": no type information");
    }
    ComPtr<ITypeInfo> info;
    if (HRESULT hr = object->GetTypeInfo(0, info.Put()); Failed(hr)) {
      return Fail(what + ": " + FormatResult(hr));
    }
    std::fputs(DescribeType(*info).c_str(), stdout);
    return true;
  }

  bool failed() const { return failed_; }

 private:
  // Reports a failed command; the script goes on.
  bool Fail(const std::string& line) {
    std::printf("%s\n", line.c_str());
    failed_ = true;
    return true;
  }

  bool ScriptError(const std::string& where, const std::string& message) {
    std::fprintf(stderr, "%s: %s\n", where.c_str(), message.c_str());
    return false;
  }

  bool Create(const std::string& progId) {
    HRESULT hr = CreateObject(text::FromUtf8(progId), object_);
    std::printf("create %s: %s\n", progId.c_str(), FormatResult(hr).c_str());
    if (Failed(hr)) failed_ = true;
    return true;
  }

  bool Invoke(const std::string& name, std::uint16_t flags, const std::vector<Variant>& args,
              bool withWatch) {
    if (!object_) {
      std::printf("%s: no object (use create first)\n", name.c_str());
      failed_ = true;
      return true;
    }
    Variant result;
    ExcepInfo excep;
    std::uint32_t argError = 0;
    HRESULT hr =
        InvokeByName(*object_, text::FromUtf8(name), flags, args, &result, &excep, &argError);
    std::string line = name + ": ";
    if (hr == DISP_E_EXCEPTION) {
      line += "exception " + FormatResult(excep.scode);
      if (!excep.description.empty()) line += " \"" + text::ToUtf8(excep.description) + "\"";
      if (!excep.source.empty()) line += " from " + text::ToUtf8(excep.source);
    } else {
      if (Succeeded(hr) && flags != DISPATCH_PROPERTYPUT) line += FormatValue(result) + " ";
      line += '[';
      line += FormatResult(hr);
      line += ']';
      if (hr == DISP_E_TYPEMISMATCH) line += " argument " + std::to_string(argError + 1);
    }
    std::printf("%s\n", line.c_str());
    if (Failed(hr)) failed_ = true;
    if (withWatch && !watch_.empty() && name != watch_) {
      Invoke(watch_, DISPATCH_PROPERTYGET, {}, false);
    }
    return true;
  }

  ComPtr<IDispatch> object_;
  std::string watch_;
  bool failed_ = false;
};

void PrintUsage() {
  std::fputs(
      "usage: quillet-automate [-e COMMAND]... [SCRIPT | -]\n"
      "       quillet-automate describe PROGID\n"
      "commands: create PROGID | call NAME [ARG]... | get NAME [ARG]... | put NAME ARG\n"
      "          watch NAME | unwatch | describe [PROGID] | release\n"
      "arguments: s:TEXT i:N i2:N d:N b:true|false hex:0A0B file:PATH empty null\n"
      "           (an untyped word is an integer when it reads as one, else text)\n",
      stderr);
}

}  // namespace
}  // namespace quillet::automate

int main(int argc, char** argv) {
  using quillet::automate::Runner;
  if (argc == 3 && std::strcmp(argv[1], "describe") == 0) {
    Runner runner;
    runner.Describe(argv[2]);
    return runner.failed() ? 1 : 0;
  }
  std::vector<std::pair<std::string, std::string>> lines;  // (where, text)
  const char* scriptFile = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "-e") == 0 && i + 1 < argc) {
      lines.emplace_back("-e " + std::to_string(lines.size() + 1), argv[++i]);
    } else if (std::strcmp(argv[i], "-h") == 0 || std::strcmp(argv[i], "--help") == 0) {
      quillet::automate::PrintUsage();
      return 0;
    } else if (!scriptFile && (argv[i][0] != '-' || std::strcmp(argv[i], "-") == 0)) {
      scriptFile = argv[i];
    } else {
      quillet::automate::PrintUsage();
      return 2;
    }
  }
  if (scriptFile || lines.empty()) {
    const bool useStdin = !scriptFile || std::strcmp(scriptFile, "-") == 0;
    std::ifstream file;
    if (!useStdin) {
      file.open(scriptFile);
      if (!file) {
        std::fprintf(stderr, "quillet-automate: cannot read %s\n", scriptFile);
        return 2;
      }
    }
    std::istream& in = useStdin ? std::cin : file;
    std::string text;
    for (int n = 1; std::getline(in, text); ++n) {
      lines.emplace_back(std::string(useStdin ? "stdin" : scriptFile) + ":" + std::to_string(n),
                         text);
    }
  }
  Runner runner;
  bool scriptOk = true;
  for (const auto& [where, text] : lines)
    scriptOk = runner.Line(text, where) && scriptOk;
  if (!scriptOk) return 2;
  return runner.failed() ? 1 : 0;
}
