#include "web/session_core.h"

#include <algorithm>
#include <stdexcept>

#include "config/localize.h"
#include "config/progress_dialog.h"
#include "control/property_bag.h"
#include "control/quillet_control.h"
#include "html/plain_text_html.h"
#include "platform/com/activation.h"
#include "platform/editing/editing_component.h"
#include "platform/editing/position.h"
#include "platform/text/text.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/ui/user_actions.h"
#include "web/locale_lookup.h"
#include "web/page_params.h"
#include "web/page_texts.h"
#include "web/ui_models.h"
#include "web/uploads.h"
#include "web/view_patch.h"
#include "web/view_points.h"
#include "web/view_reconcile.h"

namespace quillet::web {
namespace {

// How often timers' changes (the background spell check's marks, a dialog filling a list)
// are looked for while the page sends nothing.
constexpr ui::Millis kStateInterval = 200;
// How long the document is left alone before its value is pushed to the page.
constexpr ui::Millis kValueIdle = 150;
// While the person keeps changing the document at a steady pace (changes less than this
// apart), a gap of their usual length is not a pause, nor is one key's time spent moving
// the caret: the wait is two and a half times their pace (the longer of the gaps between
// their last three changes), up to this. Each push reads the whole value.
constexpr ui::Millis kValueIdleTyping = 500;
// Changes that never pause still reach the page this long after the first one it lacks.
constexpr ui::Millis kValueLongest = 5000;

// A failure the page hears about as an error message.
class PageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

std::u16string TextOf(const json::Value& value, const char* field) {
  const auto text = value[field].Text();
  if (!text) throw PageError(std::string(field) + " must be a string");
  return *text;
}

long long IntegerOf(const json::Value& value, const char* field) {
  const auto number = value[field].Integer();
  if (!number) throw PageError(std::string(field) + " must be a whole number");
  return *number;
}

// The shown children of an element before its child at offset (the view's index).
std::size_t ViewIndexOf(const engine::Element& element, std::size_t offset) {
  std::size_t shown = 0;
  const auto& children = element.childNodes();
  for (std::size_t i = 0; i < offset && i < children.size(); ++i) {
    if (ShowsInView(*children[i])) ++shown;
  }
  return shown;
}

// The engine's child offset of the view's index in an element.
std::size_t EngineIndexOf(const engine::Element& element, std::size_t viewIndex) {
  std::size_t shown = 0;
  const auto& children = element.childNodes();
  for (std::size_t i = 0; i < children.size(); ++i) {
    if (!ShowsInView(*children[i])) continue;
    if (shown++ == viewIndex) return i;
  }
  return children.size();
}

// What closing a message box without a button answers: its cancel button where it has
// one.
int DismissedAnswer(int style) {
  switch (style & ui::msgbox::kButtonsMask) {
    case ui::msgbox::kOkOnly:
      return ui::msgbox::kOk;
    case ui::msgbox::kYesNo:
      return ui::msgbox::kNo;
    case ui::msgbox::kAbortRetryIgnore:
      return ui::msgbox::kAbort;
    default:
      return ui::msgbox::kCancel;
  }
}

const std::vector<std::u16string_view>& MenuKeys() {
  static const std::vector<std::u16string_view> keys = {u"FontFace", u"FontSize", u"Table"};
  return keys;
}

}  // namespace

std::filesystem::path UploadsFolderOf(const SessionSetup& setup) {
  return setup.folder.empty() ? std::filesystem::path() : setup.folder / "uploads";
}

std::filesystem::path SettingsStoreOf(const SessionSetup& setup) {
  if (setup.user && setup.config && !setup.config->settingsFolder.empty())
    return setup.config->settingsFolder / PersonStoreName(*setup.user);
  return setup.folder.empty() ? std::filesystem::path() : setup.folder / "settings.db";
}

std::optional<std::filesystem::path> UploadedFile(const SessionSetup& setup,
                                                  std::u16string_view name) {
  const std::filesystem::path folder = UploadsFolderOf(setup);
  if (folder.empty() || !IsPlainFileName(name)) return std::nullopt;
  std::filesystem::path file = folder / text::ToUtf8(name);
  std::error_code ec;
  if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(file, ec)))
    return std::nullopt;
  return file;
}

SessionCore::SessionCore(const SessionSetup& setup, Transport& transport, PictureTable& pictures)
    : setup_(setup), transport_(transport), pictures_(pictures) {
  config::frmMsgDlg::ThreadStatusEcho() = [this](std::u16string_view status) {
    status_ = std::u16string(status);
  };
  stateTimer_ = std::make_unique<ui::Timer>();
  stateTimer_->Tick = [this] { StateTick(); };
  stateTimer_->SetInterval(kStateInterval);
  stateTimer_->SetEnabled(true);
  // Whatever runs on this thread (a page message, a control's timer, work it posted) may
  // change what the page shows: the state timer looks again after it. An idle session's
  // timer stops, so that it costs nothing.
  ui::ThreadLoop().SetWorkWatcher([this](const ui::Timer* timer) {
    if (timer == stateTimer_.get()) return;
    unsent_ = true;
    ++ranSinceState_;
    if (!stateTimer_->Enabled()) stateTimer_->SetEnabled(true);
  });
  valueTimer_ = std::make_unique<ui::Timer>();
  valueTimer_->Tick = [this] { PushValue(); };
  valueTimer_->SetInterval(kValueIdle);
}

SessionCore::~SessionCore() {
  ui::ThreadLoop().SetWorkWatcher(nullptr);
  stateTimer_.reset();
  valueTimer_.reset();
  config::frmMsgDlg::ThreadStatusEcho() = nullptr;
  if (hosted_.control) {
    hosted_.control->SetSite(nullptr);
    hosted_.control = nullptr;
  }
}

control::Quillet& SessionCore::Control() {
  return hosted_.control->Control();
}

editing::EditingComponent& SessionCore::Component() {
  return Control().Component();
}

void SessionCore::Handle(std::string_view text) {
  if (reading_) {
    deferred_.emplace_back(text);
    return;
  }
  std::string why;
  const int maxDepth = setup_.config ? setup_.config->limits.maxJsonDepth : Limits{}.maxJsonDepth;
  const auto message = json::Parse(text, &why, maxDepth);
  if (!message || !message->IsObject()) {
    SendError("bad message: " + (message ? std::string("not an object") : why));
    return;
  }
  // A message the page sent again after its connection dropped, already handled before.
  const auto seq = (*message)["seq"].Integer();
  if (seq && *seq <= lastSeq_) return;
  const std::string* type = (*message)["type"].String();
  const Cause cause = CauseOf(type ? *type : std::string_view());
  // What the timers changed since the last state goes first, so that it is not taken for
  // the person's change (nor for this message's: it still tells the last number before).
  // When this message's work item is all that ran since the last complete state, nothing
  // else can have changed anything.
  const int depth = ui::ThreadLoop().WorkDepth();
  const bool othersRan = depth > 1 || ranSinceState_ > static_cast<std::size_t>(depth);
  if (cause == Cause::Person && othersRan && hosted_.control && !closing_) {
    const CauseScope timers(*this, Cause::Timer);
    SendState();
  }
  if (seq) lastSeq_ = *seq;
  const CauseScope scope(*this, cause);
  try {
    Dispatch(*message);
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const std::exception& e) {
    SendError(e.what());
  }
  if (hosted_.control && !closing_) SendState();
  HandleDeferred();
  StateSentAtEnd();
}

void SessionCore::StateTick() {
  // Nothing ran since the last complete state: nothing can have changed.
  if (!unsent_) {
    stateTimer_->SetEnabled(false);
    return;
  }
  if (!hosted_.control || closing_ || reading_) return;
  const CauseScope scope(*this, Cause::Timer);
  SendState();
  StateSentAtEnd();
}

void SessionCore::StateSentAtEnd() {
  // Only the outermost work item ends here: one it runs inside (a modal loop's) goes on
  // after this and may change more.
  if (ui::ThreadLoop().WorkDepth() <= 1) {
    unsent_ = false;
    ranSinceState_ = 0;
  }
}

void SessionCore::HandleDeferred() {
  while (!reading_ && !deferred_.empty()) {
    const std::string next = std::move(deferred_.front());
    deferred_.erase(deferred_.begin());
    Handle(next);
  }
}

SessionCore::Cause SessionCore::CauseOf(std::string_view type) {
  if (type == "hello" || type == "set-value") return Cause::Page;
  if (type == "get-value") return Cause::OwnRead;
  return Cause::Person;
}

void SessionCore::Dispatch(const json::Value& message) {
  const std::string* type = message["type"].String();
  if (type == nullptr) throw PageError("a message needs a type");
  if (*type == "hello") return Hello(message);
  if (!hosted_.control) throw PageError("hello comes first");
  if (*type == "readonly") return ReadOnly(message);
  // The context menu stays open only for its answer.
  if (*type != "menu") contextMenu_ = json::Value();
  // While a dialog, message box or menu waits, the editor takes no input, as under a modal
  // window: only the open question's answers and reads go through.
  if (ui::ThreadLoop().ModalDepth() > 0) {
    if (*type == "select") return;
    if (*type != "menu" && *type != "form" && *type != "answer" && *type != "get-value") {
      throw PageError(*type + ": a dialog is open");
    }
  }
  // A read-only session (the token says so) only shows the document: the person may select
  // and the page may read the value, nothing else.
  if (setup_.readOnly && *type != "select" && *type != "select-control" && *type != "get-value" &&
      *type != "readonly") {
    throw PageError(*type + ": the document is read-only");
  }
  // Read-only: the person may select and read, not edit (the page's set-value still
  // writes, as a script writes a read-only textarea).
  const bool moves = *type == "key" && (message["key"] == json::Value("ArrowLeft") ||
                                        message["key"] == json::Value("ArrowRight"));
  if (readOnly_ && !moves &&
      (*type == "input" || *type == "key" || *type == "click" || *type == "context")) {
    throw PageError(*type + ": the document is read-only");
  }
  if (*type == "select") return Select(message);
  if (*type == "select-control") return SelectControl(message);
  if (*type == "input") return Input(message);
  if (*type == "key") return Key(message);
  if (*type == "click") return Click(message);
  if (*type == "context") return Context(message);
  if (*type == "menu") return Menu(message);
  if (*type == "form") return FormAction(message);
  if (*type == "answer") return Answer(message);
  if (*type == "get-value") return GetValue(message);
  if (*type == "set-value") return SetValue(message);
  throw PageError("unknown message type " + *type);
}

void SessionCore::Hello(const json::Value& message) {
  if (hosted_.control) throw PageError("hello comes once");
  // The page's params are checked before anything is created: one the page may not set
  // refuses the whole hello.
  PageSettings page;
  PageSettings fixed;
  try {
    page = CheckPageParams(message["params"]);
  } catch (const std::invalid_argument& e) {
    throw PageError(std::string("hello: ") + e.what());
  }
  try {
    fixed = CheckPageParams(setup_.fixedParams);
  } catch (const std::invalid_argument& e) {
    throw PageError(std::string("the token's params: ") + e.what());
  }
  if (fixed.localeId) page.localeId = fixed.localeId;
  if (fixed.languageTag || fixed.localeDocument) {
    page.languageTag = fixed.languageTag;
    page.localeDocument = fixed.localeDocument;
  }
  if (page.localeId) config::ThreadLocaleState().userLocaleId = page.localeId;
  hosted_ = setup_.factory(setup_.pageUrl);
  if (!hosted_.control) throw PageError("the control could not be created");
  hosted_.control->SetSite(hosted_.site.get());
  control::MemoryPropertyBag bag;
  bool localeGiven = false;
  // The operator's properties first; what the page may set overrides their defaults.
  const auto apply = [&](const std::u16string& name, const std::u16string& value) {
    localeGiven = localeGiven || text::EqualsIgnoreCase(name, u"Locale");
    bag.Set(name, com::Variant(value));
  };
  if (setup_.config) {
    for (const auto& [name, value] : setup_.config->properties)
      apply(name, value);
  }
  // The token's params last: what the host fixes for its person wins over the page.
  for (const auto& [name, value] : page.properties)
    apply(name, value);
  for (const auto& [name, value] : fixed.properties)
    apply(name, value);
  // The page's language picks one of the server's documents, or is a document itself.
  if (page.localeDocument) {
    apply(u"Locale", *page.localeDocument);
  } else if (page.languageTag) {
    const bool configured = setup_.config && !setup_.config->localesFolder.empty();
    const std::filesystem::path folder =
        configured ? setup_.config->localesFolder
                   : std::filesystem::path(text::ToUtf8(control::Quillet::ModuleFolder()));
    apply(u"Locale", LocaleSourceForTag(folder, *page.languageTag));
  }
  // Messages come from the documents beside the module unless the operator names some:
  // the control does not ask this server for them.
  if (!localeGiven) {
    bag.Set(u"Locale", com::Variant(u"file://" + control::Quillet::ModuleFolder() + u"/"));
  }
  hosted_.control->Load(bag);
  Control().Surface().Show();
  ui::DoEvents();  // the first document completes and the toolbar is built
  if (const auto value = message["value"].Text(); value && !value->empty()) {
    PutProperty(u"TextHTML", *value);
    ui::DoEvents();
  }
  json::Value ready;
  ready.Set("type", "ready");
  ready.Set("session", setup_.id);
  ready.Set("key", setup_.resumeKey);
  // The page keeps its messages (a large paste) within what the server takes.
  const Limits limits = setup_.config ? setup_.config->limits : Limits{};
  ready.Set("maxMessage", static_cast<long long>(limits.maxMessage));
  if (setup_.readOnly) ready.Set("readOnly", true);
  // The page's own chrome speaks the language the control loaded.
  ready.Set("texts", PageTexts());
  Send(ready);
}

std::optional<editing::Boundary> SessionCore::BoundaryAt(const json::Value& given) {
  // A page restoring its edits in a new session names places by their path.
  json::Value point = given;
  std::optional<std::pair<NodeId, std::size_t>> found;
  bool named = false;
  if (const auto portable = PortablePointOf(given)) {
    found = ResolvePortable(view_, *portable);
    named = true;
  } else if (const auto block = BlockPointOf(given)) {
    found = ResolveBlockPoint(view_, *block);
    named = true;
  }
  if (named) {
    if (!found) return std::nullopt;
    point = json::Array();
    point.Push(found->first);
    point.Push(found->second);
  }
  const auto id = point[std::size_t{0}].Integer();
  const auto offset = point[std::size_t{1}].Integer();
  if (!id || !offset || *id < 0 || *offset < 0) return std::nullopt;
  const engine::ElementPtr& body = Component().DOM().body();
  if (!body) return std::nullopt;
  engine::NodePtr node = *id == static_cast<long long>(kBodyId)
                             ? engine::NodePtr(body)
                             : ids_.NodeOf(static_cast<NodeId>(*id));
  if (!node || !editing::IsInclusiveAncestor(*body, *node)) return std::nullopt;
  const auto at = static_cast<std::size_t>(*offset);
  if (const engine::Text* text = node->asText()) {
    return editing::Boundary{node, std::min(at, text->data().size())};
  }
  const engine::Element* element = node->asElement();
  if (element == nullptr) return std::nullopt;
  return editing::Boundary{node, EngineIndexOf(*element, at)};
}

std::optional<json::Value> SessionCore::PointOf(const editing::Boundary& boundary) {
  if (!boundary.node) return std::nullopt;
  const engine::ElementPtr& body = Component().DOM().body();
  NodeId id = kBodyId;
  if (boundary.node != body) {
    const auto found = ids_.Find(*boundary.node);
    if (!found) return std::nullopt;
    id = *found;
  }
  std::size_t offset = boundary.offset;
  if (const engine::Element* element = boundary.node->asElement()) {
    offset = ViewIndexOf(*element, offset);
  }
  json::Value point = json::Array();
  point.Push(id);
  point.Push(offset);
  return point;
}

void SessionCore::Select(const json::Value& message) {
  auto anchor = BoundaryAt(message["anchor"]);
  auto focus = BoundaryAt(message["focus"]);
  // Nodes the page named by id that changed since it saw them: their paths still tell.
  if ((!anchor || !focus) && message.Has("at")) {
    anchor = BoundaryAt(message["at"]["anchor"]);
    focus = BoundaryAt(message["at"]["focus"]);
  }
  if (!anchor || !focus) throw PageError("select: no such place in the document");
  if (editing::CompareBoundaries(*anchor, *focus) <= 0) {
    Component().SelectRange(*anchor, *focus);
  } else {
    Component().SelectRange(*focus, *anchor);
  }
}

void SessionCore::SelectControl(const json::Value& message) {
  auto id = message["node"].Integer();
  if (const auto portable = PortablePointOf(message["node"])) {
    const auto found = ResolvePortable(view_, *portable);
    if (found) {
      const ViewNode* node = ChildAt(view_, found->first, found->second);
      if (node != nullptr) id = static_cast<long long>(node->id);
    }
  }
  engine::NodePtr node = id ? ids_.NodeOf(static_cast<NodeId>(*id)) : nullptr;
  if (!node || !node->isElement()) throw PageError("select-control: no such element");
  Component().SelectControl(std::static_pointer_cast<engine::Element>(node));
}

void SessionCore::Input(const json::Value& message) {
  if (message.Has("anchor") && message.Has("focus")) Select(message);
  const std::string* op = message["op"].String();
  if (op == nullptr) throw PageError("input needs an op");
  editing::EditingComponent& component = Component();
  if (*op == "insertFromPaste") {
    // Rich content goes the control's own way for a paste (its filters and office
    // clean-up); plain text keeps its paragraphs and line breaks.
    if (const auto html = message["html"].Text()) {
      Control().PasteHtml(*html);
    } else {
      Control().PasteHtml(html::PlainTextAsHtml(TextOf(message, "text")));
    }
  } else if (*op == "insertText" || *op == "insertReplacementText") {
    component.TypeText(TextOf(message, "text"));
  } else if (*op == "insertParagraph") {
    component.PressEnter();
  } else if (*op == "insertLineBreak") {
    editing::TextRange range = component.SelectionRange();
    range.pasteHTML(u"<BR>");
    range.Collapse(false);
    range.select();
  } else if (*op == "deleteContentBackward") {
    component.PressBackspace();
  } else if (*op == "deleteContentForward") {
    component.PressDelete();
  } else if (*op == "deleteWordBackward") {
    component.DeleteWordBackward();
  } else if (*op == "deleteWordForward") {
    component.DeleteWordForward();
  } else {
    throw PageError("input: unknown op " + *op);
  }
}

void SessionCore::Key(const json::Value& message) {
  const std::u16string key = TextOf(message, "key");
  const bool ctrl = message["ctrl"].Bool().value_or(false);
  editing::EditingComponent& component = Component();
  if (ctrl) {
    const std::u16string lower = text::ToLower(key);
    // Ctrl+Y and Ctrl+Shift+Z redo; no button stands for it.
    if (lower == u"y" || (lower == u"z" && message["shift"].Bool().value_or(false))) {
      if (component.QueryStatus(editing::DECMD_REDO) >= 3)
        component.ExecCommand(editing::DECMD_REDO);
      return;
    }
    std::u16string_view button;
    if (lower == u"z") button = u"Undo";
    if (lower == u"b") button = u"Bold";
    if (lower == u"i") button = u"Italic";
    if (lower == u"u") button = u"Underline";
    if (button.empty()) return;  // a shortcut the control has no command for
    // A shortcut does what its button does, also when the button is not on the toolbar.
    ui::Toolbar& toolbar = Control().Surface().Toolbar1;
    const std::size_t at = toolbar.IndexOf(button);
    if (at != ui::Toolbar::kNoButton && toolbar.At(at).enabled) {
      ui::user::ClickButton(toolbar, button);
      return;
    }
    static constexpr std::pair<std::u16string_view, int> kCommands[] = {
        {u"Undo", editing::DECMD_UNDO},
        {u"Bold", editing::DECMD_BOLD},
        {u"Italic", editing::DECMD_ITALIC},
        {u"Underline", editing::DECMD_UNDERLINE}};
    for (const auto& [name, command] : kCommands) {
      if (name == button && component.QueryStatus(command) >= 3) component.ExecCommand(command);
    }
    return;
  }
  if (key == u"Enter") return component.PressEnter();
  if (key == u"Backspace") return component.PressBackspace();
  if (key == u"Delete") return component.PressDelete();
  // The page sends Tab only from a table cell; the caret goes to the next or previous cell.
  if (key == u"Tab") {
    component.PressTab(message["shift"].Bool().value_or(false));
    return;
  }
  if (key == u"ArrowLeft" || key == u"ArrowRight") {
    const bool left = key == u"ArrowLeft";
    editing::TextRange range = component.SelectionRange();
    if (range.collapsed()) {
      range.Move(editing::MoveUnit::Character, left ? -1 : 1);
    } else {
      range.Collapse(left);
    }
    return component.SelectRange(range.start(), range.end());
  }
  // Other keys (Up, Down, Home, End, Tab outside tables) move the caret or the focus in
  // the page, which reports the selection it ends at.
}

void SessionCore::Click(const json::Value& message) {
  const std::u16string key = TextOf(message, "key");
  ui::Toolbar& toolbar = Control().Surface().Toolbar1;
  const std::size_t at = toolbar.IndexOf(key);
  if (at == ui::Toolbar::kNoButton || toolbar.At(at).IsSeparator()) {
    throw PageError("no button " + text::ToUtf8(key) + " on the toolbar");
  }
  if (!toolbar.At(at).visible || !toolbar.At(at).enabled) return;
  ui::user::ClickButton(toolbar, key);
}

void SessionCore::Context(const json::Value& message) {
  editing::EditingComponent& component = Component();
  json::Value point = json::Array();
  point.Push(message["node"]);
  point.Push(message["offset"]);
  // A page restoring its edits names the place by its path.
  if (message.Has("at")) point = message["at"];
  // A right click inside the selection keeps it (the menu acts on it); elsewhere the
  // caret goes to the point first.
  if (const auto at = BoundaryAt(point)) {
    const editing::TextRange range = component.SelectionRange();
    const bool inside = editing::CompareBoundaries(range.start(), *at) <= 0 &&
                        editing::CompareBoundaries(*at, range.end()) <= 0;
    if (!inside) component.SelectRange(*at, *at);
  }
  const int x = static_cast<int>(message["x"].Integer().value_or(0));
  const int y = static_cast<int>(message["y"].Integer().value_or(0));
  component.OpenContextMenu(x * ui::kTwipsPerPixel, y * ui::kTwipsPerPixel);
  if (!component.ContextMenuTexts().empty()) {
    contextMenu_ =
        ContextMenuModel(component.ContextMenuTexts(), component.ContextMenuStates(), x, y);
  }
}

void SessionCore::Menu(const json::Value& message) {
  const bool dismiss = message["dismiss"].Bool().value_or(false);
  const auto index = message["index"].Integer();
  if (!dismiss && (!index || *index < 0)) throw PageError("menu needs an index or dismiss");
  if (!questions_.empty() && questions_.back()->kind == "menu") {
    Question& question = *questions_.back();
    question.answered = true;
    question.answer = dismiss ? json::Value() : json::Value(*index);
    return;
  }
  if (contextMenu_.IsNull()) throw PageError("no menu is open");
  contextMenu_ = json::Value();
  if (dismiss) return;
  if (!Component().ChooseContextMenuEntry(static_cast<std::size_t>(*index))) {
    throw PageError("that entry cannot be chosen now");
  }
}

void SessionCore::FormAction(const json::Value& message) {
  DropClosedForms();
  const auto id = message["form"].Integer();
  ui::Form* form = nullptr;
  for (const OpenForm& open : forms_) {
    if (id && open.id == *id) form = open.form;
  }
  if (form == nullptr || !form->Visible()) throw PageError("no such form is open");
  const std::string* action = message["action"].String();
  if (action == nullptr) throw PageError("form needs an action");
  if (*action == "close") return static_cast<void>(ui::user::CloseBox(*form));
  if (*action == "enter") return static_cast<void>(ui::user::PressEnter(*form));
  if (*action == "escape") return static_cast<void>(ui::user::PressEscape(*form));
  const std::u16string name = TextOf(message, "name");
  std::optional<std::size_t> index;
  if (const auto i = message["index"].Integer(); i && *i >= 0) {
    index = static_cast<std::size_t>(*i);
  }
  ui::Control* control = form->FindControl(name, index);
  if (control == nullptr) throw PageError("the form has no control " + text::ToUtf8(name));
  try {
    if (*action == "click") return ui::user::Click(*control);
    if (*action == "choose") {
      auto* list = dynamic_cast<ui::ListControl*>(control);
      if (list == nullptr) throw PageError("choose needs a list");
      return ui::user::Choose(*list, static_cast<std::size_t>(IntegerOf(message, "value")));
    }
    if (*action != "set") throw PageError("unknown form action " + *action);
    if (auto* box = dynamic_cast<ui::TextBox*>(control)) {
      return ui::user::ReplaceText(*box, TextOf(message, "value"));
    }
    if (auto* combo = dynamic_cast<ui::ComboBox*>(control)) {
      return ui::user::Type(*combo, TextOf(message, "value"));
    }
    if (auto* check = dynamic_cast<ui::CheckBox*>(control)) {
      const long long wanted = IntegerOf(message, "value");
      for (int clicks = 0; clicks < 3 && check->Value() != wanted; ++clicks)
        ui::user::Click(*check);
      return;
    }
    if (auto* option = dynamic_cast<ui::OptionButton*>(control)) {
      if (IntegerOf(message, "value") != 0 && !option->Value()) ui::user::Click(*option);
      return;
    }
    throw PageError("set does not apply to " + text::ToUtf8(name));
  } catch (const std::logic_error& e) {
    // A control a person cannot reach (hidden or disabled), or a list item not there.
    throw PageError(e.what());
  }
}

void SessionCore::Answer(const json::Value& message) {
  const std::string* kind = message["kind"].String();
  if (questions_.empty() || kind == nullptr || questions_.back()->kind != *kind) {
    throw PageError("no such dialog is open");
  }
  Question& question = *questions_.back();
  const json::Value& value = message["value"];
  // The file chooser is the person's own file picker: its answer names a file the page
  // uploaded into this session, never a path on the server.
  if (*kind == "file" && !value.IsNull()) {
    const auto name = value.Text();
    if (!name || !UploadedFile(setup_, *name)) {
      throw PageError("the file chooser takes a file uploaded from the page, not a path");
    }
  }
  question.answered = true;
  question.answer = value;
}

void SessionCore::GetValue(const json::Value& message) {
  json::Value value;
  value.Set("type", "value");
  value.Set("req", message["req"]);
  pageValue_ = ReadValue();
  value.Set("html", pageValue_);
  value.Set("ack", lastSeq_);
  if (auto at = PortableSelection(); !at.IsNull()) value.Set("at", std::move(at));
  Send(value);
}

void SessionCore::Resumed() {
  json::Value resumed;
  resumed.Set("type", "resumed");
  resumed.Set("ack", lastSeq_);
  Send(resumed);
  if (!hosted_.control || closing_) return;
  // What the page was sent while it was away never came: it gets everything again.
  viewSent_ = false;
  for (std::optional<json::Value>* last :
       {&lastToolbar_, &lastSelection_, &lastMenu_, &lastForms_, &lastDialog_, &lastStatus_})
    last->reset();
  lastAck_.reset();
  SendState();
  if (!valueChanged_) {
    json::Value value;
    value.Set("type", "value");
    value.Set("html", pageValue_);
    value.Set("ack", lastSeq_);
    Send(value);
  }
}

void SessionCore::Drain() {
  json::Value moving;
  moving.Set("type", "moving");
  // A drain that comes while a read runs (its progress loop) does not read again inside it.
  if (hosted_.control && !closing_ && !reading_) {
    try {
      pageValue_ = ReadValue();
      moving.Set("html", pageValue_);
      moving.Set("ack", lastSeq_);
      if (auto at = PortableSelection(); !at.IsNull()) moving.Set("at", std::move(at));
    } catch (const PageError&) {
      // The page's own copy (pushed after each change) is what it takes along.
    }
  }
  Send(moving);
  HandleDeferred();
}

void SessionCore::SetValue(const json::Value& message) {
  PutProperty(u"TextHTML", TextOf(message, "html"));
  ui::DoEvents();
}

void SessionCore::ReadOnly(const json::Value& message) {
  const auto value = message["value"].Bool();
  if (!value) throw PageError("readonly needs a value true or false");
  readOnly_ = *value;
}

bool SessionCore::DocumentChanged() {
  // The timers change only what the value leaves out (the spelling marks); reading the
  // value takes the marks away and starts marking again, so a push for them would never end.
  if (cause_ == Cause::OwnRead || cause_ == Cause::Timer) return false;
  const ui::Millis now = ui::ThreadLoop().GetClock().Now();
  if (!valueChanged_) firstUnpushed_ = now;
  valueChanged_ = true;
  personChanged_ = personChanged_ || cause_ == Cause::Person;
  ui::Millis idle = kValueIdle;
  if (cause_ == Cause::Person) {
    // The longer of the last two gaps is the pace: one short gap (keys that waited behind
    // others on the way) does not make the next usual gap look like a pause.
    std::optional<ui::Millis> gap;
    if (lastPersonChange_ && now - *lastPersonChange_ < kValueIdleTyping)
      gap = now - *lastPersonChange_;
    if (gap) {
      const ui::Millis pace = std::max(*gap, lastTypingGap_.value_or(0));
      idle = std::clamp(pace * 5 / 2, kValueIdle, kValueIdleTyping);
    }
    lastTypingGap_ = gap;
    lastPersonChange_ = now;
  }
  idle = std::max<ui::Millis>(1, std::min(idle, firstUnpushed_ + kValueLongest - now));
  // Each change restarts the idle time.
  valueTimer_->SetEnabled(false);
  valueTimer_->SetInterval(idle);
  valueTimer_->SetEnabled(true);
  return cause_ == Cause::Person;
}

void SessionCore::PushValue() {
  if (!hosted_.control || closing_ || !valueChanged_) {
    valueTimer_->SetEnabled(false);
    return;
  }
  // A dialog or menu waiting for the page may read or change the document itself when it
  // closes: the value waits for it (the timer ticks on).
  if (ui::ThreadLoop().ModalDepth() > 0 || reading_) {
    valueTimer_->SetInterval(kValueIdle);
    return;
  }
  valueTimer_->SetEnabled(false);
  const bool input = std::exchange(personChanged_, false);
  valueChanged_ = false;
  std::u16string html;
  try {
    html = ReadValue();
  } catch (const PageError& e) {
    SendError(e.what());
    HandleDeferred();
    return;
  }
  // The page's own writes and the timers' changes that leave the value as it was are not
  // news; every change of the person's is (the page tells its listeners of each).
  if (input || html != pageValue_) {
    pageValue_ = std::move(html);
    json::Value value;
    value.Set("type", "value");
    value.Set("html", pageValue_);
    value.Set("ack", lastSeq_);
    if (auto at = PortableSelection(); !at.IsNull()) value.Set("at", std::move(at));
    if (input) value.Set("input", true);
    Send(value);
  }
  HandleDeferred();
  // Reading sent the state last.
  StateSentAtEnd();
}

std::u16string SessionCore::ReadValue() {
  // Reading shows the control's progress dialog for a large document and runs its modal
  // loop: the page is not shown that dialog, and its messages wait rather than be refused
  // as input under a dialog. The status line stays as the person last saw it.
  const CauseScope scope(*this, Cause::OwnRead);
  const std::u16string status = status_;
  std::u16string html;
  {
    reading_ = true;
    struct Done {
      bool& reading;
      ~Done() { reading = false; }
    } done{reading_};
    html = GetProperty(u"TextHTML");
  }
  status_ = status;
  // Reading may touch the document (the spelling marks are taken away and put back): the
  // page hears of that before the value, so that what it holds is current when it acts.
  SendState();
  return html;
}

std::u16string SessionCore::GetProperty(std::u16string_view name) {
  com::Variant result;
  com::ExcepInfo excep;
  const com::HRESULT hr =
      com::InvokeByName(*hosted_.control, name, com::DISPATCH_PROPERTYGET, {}, &result, &excep);
  if (com::Failed(hr)) throw PageError(text::ToUtf8(name) + ": " + text::ToUtf8(excep.description));
  com::Variant asText;
  if (com::Failed(result.ChangeType(com::VT_BSTR, asText)) || asText.Get<com::Bstr>() == nullptr)
    return {};
  return std::u16string(*asText.Get<com::Bstr>());
}

void SessionCore::PutProperty(std::u16string_view name, std::u16string value) {
  com::ExcepInfo excep;
  const com::Variant args[] = {com::Variant(std::move(value))};
  const com::HRESULT hr =
      com::InvokeByName(*hosted_.control, name, com::DISPATCH_PROPERTYPUT, args, nullptr, &excep);
  if (com::Failed(hr)) throw PageError(text::ToUtf8(name) + ": " + text::ToUtf8(excep.description));
}

// --- the control's host

json::Value SessionCore::Ask(std::string kind, json::Value shown) {
  if (closing_) return json::Value();
  Question question{std::move(kind), false, json::Value()};
  questions_.push_back(&question);
  const bool isMenu = question.kind == "menu";
  json::Value previous = isMenu ? popupMenu_ : dialog_;
  (isMenu ? popupMenu_ : dialog_) = std::move(shown);
  struct Unwind {
    SessionCore& core;
    bool isMenu;
    json::Value previous;
    ~Unwind() {
      core.questions_.pop_back();
      (isMenu ? core.popupMenu_ : core.dialog_) = std::move(previous);
    }
  } unwind{*this, isMenu, std::move(previous)};
  SendState();
  ui::ThreadLoop().RunModal(text::FromUtf8(question.kind),
                            [&] { return question.answered || closing_; });
  return question.answered ? question.answer : json::Value();
}

int SessionCore::MessageBox(std::u16string_view prompt, int style, std::u16string_view title) {
  json::Value shown;
  shown.Set("kind", "msgbox");
  shown.Set("prompt", prompt);
  shown.Set("title", title);
  shown.Set("style", style);
  const auto answer = Ask("msgbox", std::move(shown)).Integer();
  if (answer && *answer >= ui::msgbox::kOk && *answer <= ui::msgbox::kNo) {
    return static_cast<int>(*answer);
  }
  return DismissedAnswer(style);
}

std::optional<std::u16string> SessionCore::InputBox(std::u16string_view prompt,
                                                    std::u16string_view title,
                                                    std::u16string_view defaultText) {
  json::Value shown;
  shown.Set("kind", "input");
  shown.Set("prompt", prompt);
  shown.Set("title", title);
  shown.Set("text", defaultText);
  return Ask("input", std::move(shown)).Text();
}

std::optional<ui::ColorRef> SessionCore::ChooseColor(const ui::ColorRequest& request) {
  json::Value shown;
  shown.Set("kind", "color");
  shown.Set("initial", request.initial);
  json::Value custom = json::Array();
  if (request.customColors != nullptr) {
    for (const ui::ColorRef color : *request.customColors)
      custom.Push(color);
  }
  shown.Set("custom", std::move(custom));
  const auto answer = Ask("color", std::move(shown)).Integer();
  if (!answer || *answer < 0 || *answer > 0xFFFFFF) return std::nullopt;
  return static_cast<ui::ColorRef>(*answer);
}

std::optional<std::u16string> SessionCore::OpenFile(const ui::OpenFileRequest& request) {
  json::Value shown;
  shown.Set("kind", "file");
  shown.Set("title", request.title);
  json::Value filters = json::Array();
  for (const auto& [description, patterns] : request.filters) {
    json::Value filter = json::Array();
    filter.Push(description);
    filter.Push(patterns);
    filters.Push(std::move(filter));
  }
  shown.Set("filters", std::move(filters));
  const auto name = Ask("file", std::move(shown)).Text();
  if (!name) return std::nullopt;
  const auto file = UploadedFile(setup_, *name);
  if (!file) return std::nullopt;
  return text::FromUtf8(file->string());
}

bool SessionCore::ShellOpen(std::u16string_view address) {
  static_cast<void>(address);
  return false;
}

void SessionCore::FormShown(ui::Form& form) {
  if (hosted_.control && &form == &Control().Surface()) return;
  // The progress of reading the value closes by itself before the page could see it.
  if (reading_) return;
  if (closing_) {
    // Shown while the page is gone: it closes at once.
    ui::ThreadLoop().Post([&form, life = form.LifeToken()] {
      if (!life.expired() && form.Visible() && !ui::user::CloseBox(form) && !life.expired())
        form.Hide();
    });
    return;
  }
  DropClosedForms();
  bool known = false;
  for (const OpenForm& open : forms_)
    known = known || open.form == &form;
  if (!known) forms_.push_back({&form, form.LifeToken(), nextFormId_++});
  SendState();
}

std::optional<std::size_t> SessionCore::TrackPopupMenu(const ui::Menu& menu, int x, int y) {
  std::optional<std::u16string_view> button;
  if (hosted_.control) {
    if (&menu == &Control().FontFaceMenu()) button = u"FontFace";
    if (&menu == &Control().FontSizeMenu()) button = u"FontSize";
    if (&menu == &Control().TableMenu()) button = u"Table";
  }
  const json::Value answer =
      Ask("menu", MenuModel(menu, x / ui::kTwipsPerPixel, y / ui::kTwipsPerPixel, button));
  const auto index = answer.Integer();
  if (!index || *index < 0 || static_cast<std::size_t>(*index) >= menu.Count() ||
      !menu.Item(static_cast<std::size_t>(*index)).IsChoosable()) {
    return std::nullopt;
  }
  return static_cast<std::size_t>(*index);
}

void SessionCore::Close() {
  if (closing_) return;
  closing_ = true;
  contextMenu_ = json::Value();
  // Open forms close as their close box would; one that refuses is hidden.
  DropClosedForms();
  const std::vector<OpenForm> open = forms_;
  for (auto it = open.rbegin(); it != open.rend(); ++it) {
    if (it->life.expired() || !it->form->Visible()) continue;
    ui::Form& form = *it->form;
    const auto life = it->life;
    try {
      if (!ui::user::CloseBox(form) && !life.expired() && form.Visible()) form.Hide();
    } catch (const std::logic_error&) {
      if (!life.expired()) form.Hide();
    }
  }
}

// --- state

void SessionCore::DropClosedForms() {
  std::erase_if(forms_, [](const OpenForm& open) {
    return open.life.expired() || !open.form->Visible() || !open.form->IsLoaded();
  });
}

std::u16string SessionCore::PictureAddressOf(std::u16string_view source, bool localFile) {
  const std::size_t number = pictures_.Add({std::u16string(source), localFile});
  std::u16string address = u"/picture?s=";
  address += text::FromUtf8(setup_.id);
  address += u"&n=";
  address += text::FromUtf8(std::to_string(number));
  if (!setup_.route.empty()) address += u"&route=" + text::FromUtf8(setup_.route);
  return address;
}

json::Value SessionCore::SelectionModel() {
  editing::EditingComponent& component = Component();
  const auto& editable = component.editable();
  json::Value model;
  if (editable->selectionType() == editing::EditableDocument::SelectionType::Control) {
    if (const auto& element = editable->selectedControl()) {
      if (const auto id = ids_.Find(*element)) {
        model.Set("control", *id);
        return model;
      }
    }
    return json::Value();
  }
  const editing::TextRange range = component.SelectionRange();
  const auto anchor = PointOf(range.start());
  const auto focus = PointOf(range.end());
  if (!anchor || !focus) return json::Value();
  model.Set("anchor", *anchor);
  model.Set("focus", *focus);
  return model;
}

json::Value SessionCore::PortableSelection() {
  const json::Value model = SelectionModel();
  const json::Value& anchor = model["anchor"];
  const json::Value& focus = model["focus"];
  const auto portable = [this](const json::Value& point) -> std::optional<PortablePoint> {
    const auto id = point[std::size_t{0}].Integer();
    const auto offset = point[std::size_t{1}].Integer();
    if (!id || !offset || *id < 0 || *offset < 0) return std::nullopt;
    return PortableOf(view_, static_cast<NodeId>(*id), static_cast<std::size_t>(*offset));
  };
  const auto start = portable(anchor);
  const auto end = portable(focus);
  if (!start || !end) return json::Value();
  json::Value at;
  at.Set("anchor", PortableJson(*start));
  at.Set("focus", PortableJson(*end));
  return at;
}

json::Value SessionCore::FormsModel() {
  DropClosedForms();
  json::Value forms = json::Array();
  const PictureLink link = [this](std::u16string_view path) {
    return PictureAddressOf(path, true);
  };
  for (const OpenForm& open : forms_)
    forms.Push(FormModel(*open.form, open.id, link));
  return forms;
}

void SessionCore::SendState() {
  if (!hosted_.control) return;
  std::string state = "{\"type\":\"state\"";
  // The models are compared before anything is written: most states change one part or
  // none, and writing the toolbar's JSON cost more than building its model.
  const auto part = [&state](const char* name, std::optional<json::Value>& last, json::Value now) {
    if (last && *last == now) return;
    state += ",\"";
    state += name;
    state += "\":";
    state += json::Write(now);
    last = std::move(now);
  };
  part("toolbar", lastToolbar_, ToolbarModel(Control().Surface().Toolbar1, MenuKeys()));

  editing::EditingComponent& component = Component();
  const auto dom = component.DOM();
  if (const engine::ElementPtr& body = dom.body()) {
    const engine::ElementPtr& head = dom.document().head();
    const PictureAddress picture = [this](std::u16string_view source) {
      return PictureAddressOf(source, false);
    };
    // The head's style sheets and the body's attributes rarely change: when they do, the
    // page gets the whole view again.
    const ViewTree outside = BuildHeadAndBody(head.get(), *body, picture);
    std::string view;
    if (!viewSent_ || outside.head != view_.head ||
        outside.bodyAttributes != view_.bodyAttributes) {
      view_ = BuildView(head.get(), *body, ids_, picture);
      view = FullViewJson(view_);
      viewSent_ = true;
    } else if (const auto splices = Reconcile(view_, *body, ids_, picture); !splices.empty()) {
      view = SpliceJson(splices);
    }
    if (!view.empty()) {
      state += ",\"view\":";
      state += view;
      // The page knows its value is about to change by the person's hand.
      if (DocumentChanged()) state += ",\"edited\":true";
    }
    // Ids of nodes that are gone are dropped now and then.
    if (++builds_ % 64 == 0) ids_.Prune();
  }
  part("selection", lastSelection_, SelectionModel());
  part("menu", lastMenu_, popupMenu_.IsNull() ? contextMenu_ : popupMenu_);
  part("forms", lastForms_, FormsModel());
  part("dialog", lastDialog_, dialog_);
  if (!status_.empty()) part("status", lastStatus_, json::Value(status_));
  // The last page message handled: the page stops holding it for sending again.
  if (lastSeq_ > 0 && lastAck_ != lastSeq_) {
    state += ",\"ack\":";
    state += std::to_string(lastSeq_);
    lastAck_ = lastSeq_;
  }
  if (state.size() == std::string_view("{\"type\":\"state\"").size()) return;
  state += '}';
  transport_.Send(std::move(state));
}

void SessionCore::SendError(std::string_view message) {
  json::Value error;
  error.Set("type", "error");
  error.Set("message", message);
  Send(error);
}

void SessionCore::Send(const json::Value& message) {
  transport_.Send(json::Write(message));
}

}  // namespace quillet::web
