/*
 * Test support for the web session tests: it registers the control's server module once per
 * process against a registry and home folder in the temp directory, creates editor controls hosted
 * by a fake page site, and records what the page is sent. Recorder::Send stores each message under
 * a mutex and wakes waiters. Next reads messages in arrival order from a shared cursor and folds
 * every "state" message into page before testing its predicate, so page reflects all states up to
 * the message it returns. PageModel::Apply replaces the top-level sections a state carries, then
 * rebuilds or splices the view tree.
 */
#include "web_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "control/control_site.h"
#include "platform/com/activation.h"

namespace quillet::web::testing {
namespace {

// A browser page at an address.
class PageSite : public control::ControlSite {
 public:
  explicit PageSite(std::u16string url) : url_(std::move(url)) {}
  std::u16string ContainerTypeName() const override { return u"HTMLDocument"; }
  std::optional<control::PageLocationInfo> Location() const override {
    control::PageLocationInfo info;
    info.href = url_;
    // The protocol is fixed at "http:" whatever scheme url has.
    info.protocol = u"http:";
    const std::size_t host = url_.find(u"://") + 3;
    const std::size_t path = url_.find(u'/', host);
    const std::u16string authority = url_.substr(host, path - host);
    info.hostname = authority.substr(0, authority.find(u':'));
    if (authority.find(u':') != std::u16string::npos)
      info.port = authority.substr(authority.find(u':') + 1);
    info.pathname = url_.substr(path);
    return info;
  }

 private:
  std::u16string url_;
};

// Appends a node's own text before its children's, so the result follows document order.
void AppendText(const std::vector<ViewNode>& nodes, std::u16string& out) {
  for (const ViewNode& node : nodes) {
    out += node.text;
    AppendText(node.children, out);
  }
}

// Depth-first, so the earliest match in document order wins; 0 is the "not found" value, which the
// recursive check at 48 relies on being falsy.
NodeId FindText(const std::vector<ViewNode>& nodes, std::u16string_view what) {
  for (const ViewNode& node : nodes) {
    if (node.IsText() && node.text.find(what) != std::u16string::npos) return node.id;
    if (const NodeId id = FindText(node.children, what)) return id;
  }
  return 0;
}

}  // namespace

void RegisterModule() {
  // The static initializer runs the lambda once per process, even with concurrent callers. The
  // environment is set before registration so the module writes to this folder, and the pid keeps
  // parallel test processes apart.
  static const bool registered = [] {
    const auto folder =
        std::filesystem::temp_directory_path() / ("quillet-web-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    setenv("QUILLET_REGISTRY", (folder / "registry.db").c_str(), 1);
    setenv("HOME", folder.c_str(), 1);
    return com::RegisterServerModule(QUILLET_MODULE, false) == com::S_OK;
  }();
  // Checked on every call, so a failed registration fails each test that calls this.
  ASSERT_TRUE(registered);
}

HostedControl MakeControl(const std::u16string& url) {
  // Serializes control creation across threads.
  static std::mutex creating;
  const std::lock_guard lock(creating);
  HostedControl hosted;
  com::ComPtr<com::IDispatch> object;
  // On either failure the returned value has no control and no site; callers must check.
  if (com::Failed(com::CreateObject(u"Quillet.Editor", object))) return hosted;
  if (com::Failed(object.As(hosted.control))) return hosted;
  hosted.site = std::make_unique<PageSite>(url);
  return hosted;
}

// "x" marks a text node and returns early, so text nodes never get tag, attributes or children; a
// missing "i" gives id 0.
ViewNode NodeFromJson(const json::Value& value) {
  ViewNode node;
  node.id = static_cast<NodeId>(value["i"].Integer().value_or(0));
  if (value.Has("x")) {
    node.text = value["x"].Text().value_or(u"");
    return node;
  }
  node.tag = value["t"].Text().value_or(u"");
  for (const json::Value& pair : value["a"].Items())
    node.attributes.emplace_back(pair[std::size_t{0}].Text().value_or(u""),
                                 pair[1].Text().value_or(u""));
  for (const json::Value& child : value["c"].Items())
    node.children.push_back(NodeFromJson(child));
  return node;
}

void PageModel::Apply(const json::Value& state) {
  if (state.Has("toolbar")) toolbar = state["toolbar"];
  if (state.Has("menu")) menu = state["menu"];
  if (state.Has("forms")) forms = state["forms"];
  if (state.Has("dialog")) dialog = state["dialog"];
  if (state.Has("selection")) selection = state["selection"];
  if (state.Has("status")) status = state["status"];
  const json::Value& update = state["view"];
  // The full snapshot is applied before any splices, so splices in the same state address the new
  // tree.
  if (update.Has("full")) {
    view = ViewTree();
    for (const json::Value& css : update["full"]["head"].Items())
      view.head.push_back(css.Text().value_or(u""));
    for (const json::Value& pair : update["full"]["bodyAttrs"].Items())
      view.bodyAttributes.emplace_back(pair[std::size_t{0}].Text().value_or(u""),
                                       pair[1].Text().value_or(u""));
    for (const json::Value& child : update["full"]["children"].Items())
      view.children.push_back(NodeFromJson(child));
  }
  if (update.Has("splice")) {
    std::vector<Splice> splices;
    for (const json::Value& s : update["splice"].Items()) {
      Splice splice;
      // A missing parent becomes the cast of -1.
      splice.parent = static_cast<NodeId>(s["parent"].Integer().value_or(-1));
      splice.start = static_cast<std::size_t>(s["start"].Integer().value_or(0));
      splice.remove = static_cast<std::size_t>(s["remove"].Integer().value_or(0));
      for (const json::Value& node : s["insert"].Items())
        splice.insert.push_back(NodeFromJson(node));
      splices.push_back(std::move(splice));
    }
    // A non-fatal expectation, so the test goes on with whatever the view now holds.
    EXPECT_TRUE(web::Apply(view, splices)) << "a splice did not apply";
  }
}

NodeId PageModel::TextNode(std::u16string_view what) const {
  return FindText(view.children, what);
}

std::u16string PageModel::Text() const {
  std::u16string out;
  AppendText(view.children, out);
  return out;
}

json::Value PageModel::Form(std::string_view name) const {
  for (const json::Value& form : forms.Items()) {
    // The first form with that name is returned; otherwise a default Value.
    if (form["name"] == json::Value(name)) return form;
  }
  return json::Value();
}

void Recorder::Send(std::string message) {
  {
    const std::lock_guard lock(mutex_);
    messages_.push_back(std::move(message));
  }
  // Notified after the lock is released, so a woken waiter can take it at once.
  arrived_.notify_all();
}

std::vector<std::string> Recorder::Received() {
  const std::lock_guard lock(mutex_);
  return messages_;
}

json::Value Recorder::Next(const std::function<bool(const json::Value&)>& matches,
                           std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  std::unique_lock lock(mutex_);
  for (;;) {
    // next_ persists across calls: a message is examined once, and messages that do not match are
    // passed over for good, though their states are still applied.
    while (next_ < messages_.size()) {
      const std::string text = messages_[next_++];
      const auto message = json::Parse(text);
      if (!message) {
        ADD_FAILURE() << "not JSON: " << text;
        continue;
      }
      if ((*message)["type"] == json::Value("state")) page.Apply(*message);
      if (matches(*message)) return *message;
    }
    // Wakes are rechecked in the loop; a timeout fails only when no unread message is left.
    if (arrived_.wait_until(lock, deadline) == std::cv_status::timeout &&
        next_ >= messages_.size()) {
      ADD_FAILURE() << "no matching message came";
      return json::Value();
    }
  }
}

void Recorder::Until(const std::function<bool(const PageModel&)>& holds,
                     std::chrono::milliseconds timeout) {
  // The predicate may already hold from earlier states; otherwise it is rechecked after each
  // message, so a non-state message can also end the wait.
  if (holds(page)) return;
  Next([&](const json::Value&) { return holds(page); }, timeout);
}

json::Value Message(std::initializer_list<std::pair<std::string, json::Value>> members) {
  // Members are set in the order given.
  json::Value message;
  for (const auto& [name, value] : members)
    message.Set(name, value);
  return message;
}

}  // namespace quillet::web::testing
