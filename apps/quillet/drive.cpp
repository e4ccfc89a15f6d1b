/*
 * Runs one Quillet control with no screen and drives it from a list of commands. ParseDriveArgs
 * gathers the -e commands and then the script's commands. RunDrive creates the control on a
 * virtual clock, installs a Driver as the thread's host, loads the properties, shows the surface
 * and calls Driver::Run. Driver executes the commands in order and also answers the control's
 * message boxes, input boxes, colour and file pickers from queues that earlier commands fill.
 * Modal dialogs and pop-up menus run the following commands in nested loops that share one command
 * index and one failure flag, so the first failure stops every loop.
 */
#include "apps/quillet/drive.h"

#include <deque>
#include <functional>
#include <iostream>
#include <optional>
#include <sstream>
#include <stdexcept>

#include "apps/quillet/container.h"
#include "apps/quillet/control_host.h"
#include "apps/quillet/drive_document.h"
#include "apps/quillet/drive_forms.h"
#include "apps/quillet/drive_script.h"
#include "control/property_bag.h"
#include "platform/com/activation.h"
#include "platform/text/text.h"
#include "platform/ui/clock.h"
#include "platform/ui/console_host.h"
#include "platform/ui/event_loop.h"
#include "platform/ui/form.h"
#include "platform/ui/menu.h"
#include "platform/ui/user_actions.h"

namespace quillet::app {
namespace {

namespace fs = std::filesystem;
using drive::Command;
using drive::CommandFailed;
using drive::Quote;

// Printed before the help text, and after the message on bad usage.
constexpr const char* kDriveUsage =
    "usage: quillet drive [--param NAME=VALUE]... [--params FILE] [--page-url URL]\n"
    "                     [-e COMMAND]... [SCRIPT | -]\n";

// Ends with the "Commands:" heading because the help output appends drive::kCommandHelp and then
// kDriveExamples.
constexpr const char* kDriveHelp =
    "Runs one Quillet control without a screen and acts on it as a person would, from\n"
    "the commands given with -e and then those of SCRIPT (standard input for -). One\n"
    "command a line; double quotes group words (\\\" inside them); a line starting with #\n"
    "and a # standing alone (followed by a blank) start a comment.\n"
    "Prints what the commands ask for, and every message box as \"message: TEXT\".\n"
    "\n"
    "Options:\n"
    "  -p, --param NAME=VALUE  a property of the control (repeatable)\n"
    "  --params FILE           properties from FILE, one NAME=VALUE a line (# comments)\n"
    "  --page-url URL          act as a browser page at URL\n"
    "  -e COMMAND              run COMMAND before the script (repeatable)\n"
    "  -h, --help              print this help and stop\n"
    "\n"
    "Commands:\n";

constexpr const char* kDriveExamples =
    "\n"
    "Exit codes: 0 done, 1 a command failed (the script stops there), 2 bad usage.\n"
    "\n"
    "Example:\n"
    "  quillet drive -e 'load letter.html' -e 'select \"Dear\"' -e 'click Bold' -e html\n";

// The options of one drive run; commands holds every -e command in the order given, followed by
// the script's commands.
struct DriveSettings {
  std::vector<std::pair<std::u16string, std::u16string>> params;
  std::optional<std::u16string> pageUrl;
  std::vector<Command> commands;
  bool help = false;
};

std::string ReadAll(std::istream& in) {
  std::ostringstream buffer;
  buffer << in.rdbuf();
  return std::move(buffer).str();
}

// Throws std::invalid_argument for bad usage. The script is read only after the loop, so all -e
// commands come before the script's commands wherever the script appears among the arguments.
DriveSettings ParseDriveArgs(const std::vector<std::string>& args) {
  DriveSettings settings;
  std::optional<std::string> script;
  std::size_t expressions = 0;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Consumes the next argument as this option's value by advancing i, so the loop skips it; an
    // option given last throws.
    auto value = [&]() -> const std::string& {
      if (i + 1 >= args.size()) throw std::invalid_argument(arg + " needs a value");
      return args[++i];
    };
    if (arg == "-h" || arg == "--help") {
      settings.help = true;
    } else if (arg == "-p" || arg == "--param") {
      const std::string& entry = value();
      const std::size_t eq = entry.find('=');
      // Splits at the first '=': "A=b=c" gives name A and value "b=c". An empty name ("=x") is
      // rejected, but an empty value ("A=") is allowed.
      if (eq == std::string::npos || eq == 0) {
        throw std::invalid_argument("--param takes NAME=VALUE, not \"" + entry + "\"");
      }
      settings.params.emplace_back(text::FromUtf8(entry.substr(0, eq)),
                                   text::FromUtf8(entry.substr(eq + 1)));
    } else if (arg == "--params") {
      for (auto& entry : ReadParamsFile(value()))
        settings.params.push_back(std::move(entry));
    } else if (arg == "--page-url") {
      settings.pageUrl = text::FromUtf8(value());
    } else if (arg == "-e") {
      const std::string& line = value();
      // Each -e is named "-e 1", "-e 2" and so on, and that name becomes the origin shown in its
      // error messages.
      for (auto& command : drive::ParseCommands(line, "-e " + std::to_string(++expressions), false))
        settings.commands.push_back(std::move(command));
    } else if (arg.size() > 1 && arg.front() == '-') {
      throw std::invalid_argument("unknown option " + arg);
    } else if (script) {
      throw std::invalid_argument("one script only (" + *script + " and " + arg + ")");
    } else {
      script = arg;
    }
  }
  if (script) {
    std::string textOfScript;
    if (*script == "-") {
      textOfScript = ReadAll(std::cin);
    } else {
      const FileBytes file = ReadFileBytes(*script);
      if (!file.bytes) {
        throw std::invalid_argument("cannot read " + *script + ": " + file.error);
      }
      textOfScript = *file.bytes;
    }
    // How the script's commands name their origin in error messages.
    const std::string name = *script == "-" ? std::string("standard input") : *script;
    for (auto& command : drive::ParseCommands(textOfScript, name, true))
      settings.commands.push_back(std::move(command));
  }
  return settings;
}

// Case-insensitive, so "YES" and "yes" match. A wrong name throws CommandFailed, which Guarded
// reports as a failure of the answer command.
int AnswerOfName(std::u16string_view name) {
  static constexpr std::pair<std::u16string_view, int> kAnswers[] = {
      {u"ok", ui::msgbox::kOk},         {u"cancel", ui::msgbox::kCancel},
      {u"abort", ui::msgbox::kAbort},   {u"retry", ui::msgbox::kRetry},
      {u"ignore", ui::msgbox::kIgnore}, {u"yes", ui::msgbox::kYes},
      {u"no", ui::msgbox::kNo}};
  for (const auto& [answerName, answer] : kAnswers) {
    if (text::EqualsIgnoreCase(name, answerName)) return answer;
  }
  throw CommandFailed("answer takes ok, cancel, yes, no, retry, ignore or abort, not \"" +
                      text::ToUtf8(name) + "\"");
}

// The button a message box presses when nobody answers: its default button.
int DefaultButton(int style) {
  // The default button's place, from the style's default-button bits; any value other than button
  // 2 or 3 counts as the first button.
  const int which = (style & ui::msgbox::kDefaultButtonMask) == ui::msgbox::kDefaultButton3   ? 3
                    : (style & ui::msgbox::kDefaultButtonMask) == ui::msgbox::kDefaultButton2 ? 2
                                                                                              : 1;
  // Yes/No(/Cancel) boxes map the place to a button here; every other button set is left to
  // ui::DefaultAnswer.
  switch (style & ui::msgbox::kButtonsMask) {
    case ui::msgbox::kYesNoCancel:
      return which == 1 ? ui::msgbox::kYes : which == 2 ? ui::msgbox::kNo : ui::msgbox::kCancel;
    case ui::msgbox::kYesNo:
      return which == 1 ? ui::msgbox::kYes : ui::msgbox::kNo;
    default:
      return ui::DefaultAnswer(style, ui::msgbox::kYes);
  }
}

// "#RRGGBB" as the platform's colour value 0x00BBGGRR.
ui::ColorRef ParseColor(std::u16string_view value) {
  // Example: "#112233" gives rgb 0x112233, and swapping the outer bytes yields 0x00332211.
  const std::string hex = text::ToUtf8(value);
  // After this check the six hex digits always parse, so stoul cannot throw or overflow here.
  if (hex.size() != 7 || hex[0] != '#' ||
      hex.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos) {
    throw CommandFailed("color takes #RRGGBB, not \"" + hex + "\"");
  }
  const unsigned long rgb = std::stoul(hex.substr(1), nullptr, 16);
  return static_cast<ui::ColorRef>(((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16));
}

// The host of a driven control: message boxes are printed and answered from the script's
// answers; a modal dialog or a pop-up menu runs the script's next commands while it is
// open.
class Driver : public ui::HostServices {
 public:
  // Keeps a reference to the control, so the control must outlive the Driver. document_ drives the
  // control's inner object.
  Driver(control::IQuilletControl& control, std::vector<Command> commands, std::ostream& out,
         std::ostream& err)
      : control_(control),
        document_(control.Control()),
        commands_(std::move(commands)),
        out_(out),
        err_(err) {}

  // Runs every command; false when one failed.
  bool Run() {
    // The top-level loop never stops on its own; it ends when the commands run out or one fails.
    // Nested dialog loops may have consumed some of the commands first.
    RunWhile([] { return true; });
    return !failed_;
  }

  int MessageBox(std::u16string_view prompt, int style, std::u16string_view title) override {
    static_cast<void>(title);
    // Each line break (CR LF, or a CR or LF alone) shows as one blank.
    std::u16string shown;
    shown.reserve(prompt.size());
    for (std::size_t i = 0; i < prompt.size(); ++i) {
      const char16_t c = prompt[i];
      if (c == u'\r' && i + 1 < prompt.size() && prompt[i + 1] == u'\n') ++i;
      shown += c == u'\r' || c == u'\n' ? u' ' : c;
    }
    out_ << "message: " << text::ToUtf8(shown) << std::endl;
    // With no queued answer the box takes its default button, so an answer command must come
    // before the command that raises the box.
    if (messageAnswers_.empty()) return DefaultButton(style);
    const int answer = messageAnswers_.front();
    messageAnswers_.pop_front();
    return answer;
  }

  std::optional<std::u16string> InputBox(std::u16string_view prompt, std::u16string_view title,
                                         std::u16string_view defaultText) override {
    static_cast<void>(title);
    out_ << "input: " << text::ToUtf8(prompt) << std::endl;
    // An empty queue gives the default text. A queued nullopt (input with no argument) returns
    // nullopt, as a cancelled box would.
    if (inputAnswers_.empty()) return std::u16string(defaultText);
    auto answer = std::move(inputAnswers_.front());
    inputAnswers_.pop_front();
    return answer;
  }

  std::optional<ui::ColorRef> ChooseColor(const ui::ColorRequest& request) override {
    static_cast<void>(request);
    // An empty queue, or a queued color with no argument, gives nullopt.
    if (colorAnswers_.empty()) return std::nullopt;
    const auto answer = colorAnswers_.front();
    colorAnswers_.pop_front();
    return answer;
  }

  std::optional<std::u16string> OpenFile(const ui::OpenFileRequest& request) override {
    static_cast<void>(request);
    // An empty queue, or a queued file with no argument, gives nullopt.
    if (fileAnswers_.empty()) return std::nullopt;
    auto answer = std::move(fileAnswers_.front());
    fileAnswers_.pop_front();
    return answer;
  }

  // Prints the address and reports success without opening anything.
  bool ShellOpen(std::u16string_view address) override {
    out_ << "open: " << text::ToUtf8(address) << std::endl;
    return true;
  }

  void SetWaitCursor(bool waiting) override { static_cast<void>(waiting); }

  // A modal dialog runs the next commands inside its loop, until it closes. The progress
  // dialog runs its own work and closes itself.
  void FormShown(ui::Form& form) override {
    // Only modal dialogs take commands. The dialog named frmMsgDlg is passed over because it runs
    // its own work.
    if (!form.IsModal() || form.Name() == u"frmMsgDlg") return;
    // Runs later from the thread loop, not inside FormShown. The weak pointers make the task do
    // nothing if the Driver (life_) or the form is gone by then.
    ui::ThreadLoop().Post(
        [this, alive = std::weak_ptr<const void>(life_), &form, life = form.LifeToken()] {
          if (alive.expired() || life.expired()) return;
          auto open = [&form, life] { return !life.expired() && form.IsModal() && form.Visible(); };
          if (!open()) return;
          // Pushes the dialog so that CurrentForm sees it as the target of form, set and press
          // while the nested loop runs.
          forms_.push_back({&form, life});
          RunWhile(open);
          forms_.pop_back();
          // The script ended (or failed) with the dialog open: its close box closes it.
          if (open() && !ui::user::CloseBox(form) && open()) form.Hide();
        });
  }

  // A pop-up menu stays open for the next "menu" commands; "choose" picks an entry, any
  // other command dismisses it and runs after it.
  std::optional<std::size_t> TrackPopupMenu(const ui::Menu& menu, int x, int y) override {
    static_cast<void>(x);
    static_cast<void>(y);
    std::optional<std::size_t> chosen;
    // Takes only consecutive menu and choose commands. Any other command is left unconsumed and
    // runs after the menu returns nullopt, which counts as dismissed.
    while (!failed_ && next_ < commands_.size()) {
      const Command& command = commands_[next_];
      if (command.Name() != u"menu" && command.Name() != u"choose") break;
      ++next_;
      if (!Guarded(command, [&] {
            if (command.Name() == u"menu") {
              PrintPopup(menu);
            } else {
              chosen = ChoosePopupEntry(menu, command.Arg(0));
            }
          })) {
        break;
      }
      // A choose closes the menu, while menu only prints it and keeps it open for the next
      // command.
      if (chosen) break;
    }
    return chosen;
  }

 private:
  // A dialog being driven, with its life token to tell whether it still exists.
  struct OpenForm {
    ui::Form* form;
    std::weak_ptr<const void> life;
  };

  // keepGoing is checked before each command, so a dialog's loop ends as soon as the dialog
  // closes. All loops share next_ and failed_.
  void RunWhile(const std::function<bool()>& keepGoing) {
    while (!failed_ && next_ < commands_.size() && keepGoing()) {
      const Command& command = commands_[next_++];
      // next_ is advanced before the command runs, so a dialog opened by it and run from DoEvents
      // starts at the following command.
      if (Guarded(command, [&] { Execute(command); })) ui::DoEvents();
    }
  }

  // Runs one command; a failure is reported and stops the script.
  template <class F>
  bool Guarded(const Command& command, F&& action) {
    // Only std::exception is caught. Setting failed_ stops the current loop and every enclosing
    // one.
    try {
      action();
      return true;
    } catch (const std::exception& e) {
      err_ << "quillet drive: " << command.origin << ": " << text::ToUtf8(command.Name()) << ": "
           << e.what() << std::endl;
    }
    failed_ = true;
    return false;
  }

  void Execute(const Command& command) {
    const std::u16string& name = command.Name();
    // The context menu is open from "context" to the next command that is not about it.
    if (name != u"menu" && name != u"choose") contextOpen_ = false;
    if (name == u"load") return Load(command.Arg(0));
    if (name == u"html") return Print(text::ToUtf8(GetProperty(u"TextHTML")));
    if (name == u"get") return Print(text::ToUtf8(GetProperty(command.Arg(0))));
    if (name == u"put") return PutProperty(command.Arg(0), command.Arg(1));
    if (name == u"select") {
      // The count is optional and defaults to 1.
      return document_.SelectText(command.Arg(0),
                                  command.ArgCount() > 1 ? drive::ParseCount(command.Arg(1)) : 1);
    }
    if (name == u"caret-after") return document_.CaretAfter(command.Arg(0));
    if (name == u"select-element") {
      return document_.SelectElement(
          command.Arg(0), command.ArgCount() > 1 ? drive::ParseCount(command.Arg(1)) : 1);
    }
    if (name == u"type") return document_.Type(command.Arg(0));
    if (name == u"key") return document_.Key(command.Arg(0));
    if (name == u"toolbar") return PrintToolbar();
    if (name == u"click") return ClickButton(command.Arg(0));
    if (name == u"tips") return PrintTips();
    if (name == u"customize") {
      return Customize(command.Arg(0), drive::ParseCount(command.Arg(1), 0));
    }
    if (name == u"context") return OpenContextMenu();
    if (name == u"menu") return PrintContextMenu();
    if (name == u"choose") return ChooseContextEntry(command.Arg(0));
    if (name == u"form") return Print(drive::DescribeForm(CurrentForm()));
    if (name == u"buttons") return Print(drive::DescribeButtons(CurrentForm()));
    if (name == u"labels") return Print(drive::DescribeLabels(CurrentForm()));
    if (name == u"entries") return Print(drive::DescribeEntries(CurrentForm(), command.Arg(0)));
    if (name == u"set") return drive::SetValue(CurrentForm(), command.Arg(0), command.Arg(1));
    if (name == u"press") return drive::Press(CurrentForm(), command.Arg(0));
    // Answers queue first in, first out, and are used up by later message boxes.
    if (name == u"answer") return messageAnswers_.push_back(AnswerOfName(command.Arg(0)));
    if (name == u"input") {
      if (command.ArgCount() == 0) return inputAnswers_.push_back(std::nullopt);
      return inputAnswers_.push_back(command.Arg(0));
    }
    if (name == u"color") {
      if (command.ArgCount() == 0) return colorAnswers_.push_back(std::nullopt);
      return colorAnswers_.push_back(ParseColor(command.Arg(0)));
    }
    if (name == u"file") {
      if (command.ArgCount() == 0) return fileAnswers_.push_back(std::nullopt);
      return fileAnswers_.push_back(command.Arg(0));
    }
    // Advances only the virtual clock, so timers due within that many units fire without real
    // waiting.
    if (name == u"wait") return ui::ThreadLoop().AdvanceBy(drive::ParseCount(command.Arg(0), 0));
    if (name == u"echo") {
      return Print(command.ArgCount() > 0 ? text::ToUtf8(command.Arg(0)) : std::string());
    }
    throw CommandFailed("unknown command");
  }

  // Adds a line break when one is missing, so an empty line prints as one blank line.
  void Print(const std::string& line) {
    out_ << line;
    if (line.empty() || line.back() != '\n') out_ << '\n';
    out_.flush();
  }

  // --- document and properties

  void Load(const std::u16string& path) {
    // The same checks and decoding as the converter, but the text goes in through a property put.
    // After it, the two steps let the document complete and the start-up checks run.
    const FileBytes file = ReadFileBytes(fs::path(text::ToUtf8(path)));
    if (!file.bytes) throw CommandFailed("cannot read " + text::ToUtf8(path) + ": " + file.error);
    if (const auto reason = NotTextReason(*file.bytes)) {
      throw CommandFailed(text::ToUtf8(path) + " is not a text document (" + *reason + ")");
    }
    PutProperty(u"TextHTML", DecodeDocument(*file.bytes));
    ui::DoEvents();                   // the document completes
    ui::ThreadLoop().AdvanceBy(400);  // the start-up checks run
  }

  // The value is converted to a string; a value that cannot be converted, or a null string, reads
  // as empty.
  std::u16string GetProperty(std::u16string_view name) {
    com::Variant result;
    com::ExcepInfo excep;
    const com::HRESULT hr =
        com::InvokeByName(control_, name, com::DISPATCH_PROPERTYGET, {}, &result, &excep);
    if (com::Failed(hr)) throw CommandFailed(InvokeError(name, hr, excep));
    com::Variant asText;
    if (com::Failed(result.ChangeType(com::VT_BSTR, asText)) || asText.Get<com::Bstr>() == nullptr)
      return {};
    return std::u16string(*asText.Get<com::Bstr>());
  }

  // A put with the value as its single argument; a failed invoke throws CommandFailed with
  // InvokeError's text.
  void PutProperty(std::u16string_view name, std::u16string value) {
    com::ExcepInfo excep;
    const com::Variant args[] = {com::Variant(std::move(value))};
    const com::HRESULT hr =
        com::InvokeByName(control_, name, com::DISPATCH_PROPERTYPUT, args, nullptr, &excep);
    if (com::Failed(hr)) throw CommandFailed(InvokeError(name, hr, excep));
  }

  // Produces "NAME: RESULT", with the exception's description appended in parentheses when it has
  // one.
  static std::string InvokeError(std::u16string_view name, com::HRESULT hr,
                                 const com::ExcepInfo& excep) {
    std::string message = text::ToUtf8(name) + ": " + std::string(com::ResultName(hr));
    if (!excep.description.empty()) message += " (" + text::ToUtf8(excep.description) + ")";
    return message;
  }

  // --- toolbar and menus

  ui::Toolbar& Toolbar() { return control_.Control().Surface().Toolbar1; }

  // One line per button, such as "Bold enabled visible pressed"; a separator prints "|" in place
  // of its key.
  void PrintToolbar() {
    std::string lines;
    const ui::Toolbar& toolbar = Toolbar();
    for (std::size_t i = 0; i < toolbar.Count(); ++i) {
      const ui::ToolbarButton& button = toolbar.At(i);
      lines += button.IsSeparator() ? std::string("|") : text::ToUtf8(button.key);
      lines += button.enabled ? " enabled" : " disabled";
      lines += button.visible ? " visible" : " hidden";
      if (button.value == ui::ButtonValue::Pressed) lines += " pressed";
      lines += '\n';
    }
    Print(lines);
  }

  // Separators are skipped; each tip is quoted so spaces in it stay readable.
  void PrintTips() {
    std::string lines;
    const ui::Toolbar& toolbar = Toolbar();
    for (std::size_t i = 0; i < toolbar.Count(); ++i) {
      const ui::ToolbarButton& button = toolbar.At(i);
      if (button.IsSeparator()) continue;
      lines += text::ToUtf8(button.key) + " " + Quote(button.toolTipText) + "\n";
    }
    Print(lines);
  }

  // Moves a button as a person does in the toolbar's customize dialog.
  void Customize(const std::u16string& key, std::size_t position) {
    ui::Toolbar& toolbar = Toolbar();
    const std::size_t at = toolbar.IndexOf(key);
    if (at == ui::Toolbar::kNoButton) {
      throw CommandFailed("no button \"" + text::ToUtf8(key) + "\" on the toolbar");
    }
    // Positions run from 0 to Count()-1. An empty toolbar has already failed the lookup above, so
    // Count()-1 cannot wrap below zero here.
    if (position >= toolbar.Count()) {
      throw CommandFailed("the toolbar has positions 0 to " + std::to_string(toolbar.Count() - 1));
    }
    // A std::logic_error from the customize step becomes a failure of this command.
    try {
      ui::user::Customize(toolbar, [&](ui::Toolbar& bar) { bar.Move(at, position); });
    } catch (const std::logic_error& e) {
      throw CommandFailed(e.what());
    }
  }

  void ClickButton(const std::u16string& key) {
    ui::Toolbar& toolbar = Toolbar();
    const std::size_t at = toolbar.IndexOf(key);
    if (at == ui::Toolbar::kNoButton) {
      throw CommandFailed("no button \"" + text::ToUtf8(key) + "\" on the toolbar");
    }
    // A hidden button is reported as hidden even when it is also disabled.
    if (!toolbar.At(at).visible) throw CommandFailed(text::ToUtf8(key) + " is hidden");
    if (!toolbar.At(at).enabled) throw CommandFailed(text::ToUtf8(key) + " is disabled");
    ui::user::ClickButton(toolbar, key);
  }

  // One line per entry: its index, then "-" for a separator or the quoted caption with its flags,
  // and "hidden" for any invisible entry.
  void PrintPopup(const ui::Menu& menu) {
    std::string lines;
    for (std::size_t i = 0; i < menu.Count(); ++i) {
      const ui::MenuItem& item = menu.Item(i);
      lines += std::to_string(i);
      if (item.IsSeparator()) {
        lines += " -";
      } else {
        lines += ' ' + Quote(item.caption);
        if (!item.enabled) lines += " disabled";
        if (item.checked) lines += " checked";
      }
      if (!item.visible) lines += " hidden";
      lines += '\n';
    }
    Print(lines);
  }

  static std::size_t ChoosePopupEntry(const ui::Menu& menu, const std::u16string& which) {
    std::vector<std::u16string> captions;
    // Separators get empty captions so that the indices FindEntry returns match the menu's
    // positions.
    for (std::size_t i = 0; i < menu.Count(); ++i)
      captions.push_back(menu.Item(i).IsSeparator() ? std::u16string() : menu.Item(i).caption);
    const std::size_t index = drive::FindEntry(captions, which);
    if (!menu.Item(index).IsChoosable()) {
      throw CommandFailed("entry " + std::to_string(index) + " " + Quote(captions[index]) +
                          " cannot be chosen now");
    }
    return index;
  }

  void OpenContextMenu() {
    control_.Control().Component().OpenContextMenu();
    contextOpen_ = true;
  }

  void PrintContextMenu() {
    // Works only when context was the previous command, or one of an unbroken run of menu commands
    // after it.
    if (!contextOpen_) throw CommandFailed("no menu is open (context opens the context menu)");
    const auto& component = control_.Control().Component();
    const auto& texts = component.ContextMenuTexts();
    const auto& states = component.ContextMenuStates();
    std::string lines;
    for (std::size_t i = 0; i < texts.size(); ++i) {
      lines += std::to_string(i);
      if (texts[i].empty()) {
        lines += " -";
      } else {
        lines += ' ' + Quote(texts[i]);
        if (i < states.size() && states[i] != 0) lines += " disabled";
      }
      lines += '\n';
    }
    Print(lines);
  }

  void ChooseContextEntry(const std::u16string& which) {
    if (!contextOpen_) throw CommandFailed("no menu is open (context opens the context menu)");
    // The menu counts as closed even when the choice then fails.
    contextOpen_ = false;
    auto& component = control_.Control().Component();
    const std::size_t index = drive::FindEntry(component.ContextMenuTexts(), which);
    if (!component.ChooseContextMenuEntry(index)) {
      throw CommandFailed("entry " + std::to_string(index) + " cannot be chosen now");
    }
  }

  // --- dialogs

  ui::Form& CurrentForm() {
    // Only the innermost dialog is considered. If it is gone or hidden this fails, even while an
    // outer dialog is still open.
    while (!forms_.empty()) {
      const OpenForm& top = forms_.back();
      if (!top.life.expired() && top.form->Visible()) return *top.form;
      break;
    }
    throw CommandFailed("no dialog is open");
  }

  control::IQuilletControl& control_;
  drive::DocumentDriver document_;
  std::vector<Command> commands_;
  // The index of the next command, shared by the top-level loop, the dialog loops and the pop-up
  // menus.
  std::size_t next_ = 0;
  bool failed_ = false;
  bool contextOpen_ = false;
  std::vector<OpenForm> forms_;
  std::ostream& out_;
  std::ostream& err_;
  std::deque<int> messageAnswers_;
  std::deque<std::optional<std::u16string>> inputAnswers_;
  std::deque<std::optional<ui::ColorRef>> colorAnswers_;
  std::deque<std::optional<std::u16string>> fileAnswers_;
  // Owned only by the Driver; posted tasks hold weak copies to know whether it still exists.
  std::shared_ptr<const void> life_ = std::make_shared<int>(0);
};

}  // namespace

// Returns 2 for bad usage, 1 when the control cannot be created or a command fails, and 0
// otherwise.
int RunDrive(const std::vector<std::string>& args, const fs::path& self, std::ostream& out,
             std::ostream& err) {
  DriveSettings settings;
  try {
    settings = ParseDriveArgs(args);
  } catch (const std::invalid_argument& e) {
    err << "quillet drive: " << e.what() << "\n"
        << kDriveUsage << "(quillet drive --help tells more)\n";
    return 2;
  }
  if (settings.help) {
    out << kDriveUsage << "\n" << kDriveHelp << drive::kCommandHelp << kDriveExamples;
    out.flush();
    // Help succeeds only if writing it to out succeeded.
    return out ? 0 : 1;
  }

  // The control's timers run on a virtual clock that only "wait" and the start-up advance.
  ui::VirtualClock clock(ui::SecondsSinceMidnight());
  ui::ScopedClock scopedClock(clock);
  com::ComPtr<control::IQuilletControl> control;
  const com::HRESULT created = CreateControl(self, control);
  if (com::Failed(created)) {
    err << "quillet drive: the control could not be created (" << com::ResultName(created) << ")\n";
    return 1;
  }
  // Declared before the host scope and the site guard, so it is destroyed after SiteKept has
  // cleared the site and the host has been restored.
  Driver driver(*control, std::move(settings.commands), out, err);
  ui::ScopedThreadHost scopedHost(driver);
  CommandLineSite site(settings.pageUrl);
  control->SetSite(&site);
  // Declared after site, so it is destroyed first and the control drops the site before the site
  // is gone.
  struct SiteKept {
    control::IQuilletControl& control;
    ~SiteKept() { control.SetSite(nullptr); }
  } siteKept{*control};

  control::MemoryPropertyBag bag;
  // Unlike the converter, no Locale entry is added when none is given.
  for (const auto& [name, value] : settings.params)
    bag.Set(name, com::Variant(value));
  control->Load(bag);
  // The container shows the control: a person can reach its toolbar.
  control->Control().Surface().Show();
  ui::DoEvents();  // the first document completes and the toolbar is built
  // Exit code 1 when a command failed.
  return driver.Run() ? 0 : 1;
}

}  // namespace quillet::app
