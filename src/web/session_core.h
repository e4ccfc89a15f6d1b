// One page's control on the session's thread: it answers the page's messages as a
// person's actions on the control, acts as the control's host (message boxes, menus and
// dialogs go to the page, and their modal loops wait for the page's answer), and after
// each message sends one state with what changed. A short idle time after the document
// changed it sends the control's value unasked, so that the page's copy stays current;
// while the person types at a steady pace, the pace's gaps do not count as idle.
// Everything here runs on that thread.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "control/control_site.h"
#include "control/quillet_object.h"
#include "platform/access/access.h"
#include "platform/com/unknown.h"
#include "platform/ui/event_loop.h"
#include "platform/ui/host_services.h"
#include "web/json.h"
#include "web/picture_table.h"
#include "web/server_config.h"
#include "web/transport.h"
#include "web/view_tree.h"

namespace quillet::web {

// A control with the site it sits on (the site must outlive the control's use of it).
struct HostedControl {
  com::ComPtr<control::IQuilletControl> control;
  std::unique_ptr<control::ControlSite> site;
};
// Creates a control acting as a browser page at pageUrl, on the calling thread; an empty
// control when creation failed.
using ControlFactory = std::function<HostedControl(const std::u16string& pageUrl)>;

struct SessionSetup {
  ControlFactory factory;
  std::u16string pageUrl;  // the server's own address: the page the control is on
  std::string id;          // the session's random id (for /picture)
  std::string resumeKey;   // what the page shows to take the session over after a drop
  // The page's routing key, carried by the session's picture addresses (a load balancer
  // sends them to this server); may be empty.
  std::string route;
  // The operator's configuration (none: the defaults, no operator properties).
  std::shared_ptr<const ServerConfig> config;
  // The session's own folder: the files the person uploads (uploads/) and, for a person
  // the server does not know, their settings. Empty: no uploads, the process's settings.
  std::filesystem::path folder;
  // What the control's thread may read, write and fetch (none: no restriction).
  std::optional<access::AccessPolicy> access;
  // The person the host's token names: their settings persist in the configuration's
  // settings folder. None: someone the server does not know.
  std::optional<std::string> user;
  // The token makes the document read-only: every editing message is refused.
  bool readOnly = false;
  // Presentation params the token fixes (an object, or null): they override the page's.
  json::Value fixedParams;
};

// Where the person's settings are kept during the session: <settings folder>/<safe name of
// the user>.db for a person the host names (when the configuration has a settings
// folder), otherwise the session's own folder; empty when the session has no folder.
std::filesystem::path SettingsStoreOf(const SessionSetup& setup);

// The folder of a session's uploaded files.
std::filesystem::path UploadsFolderOf(const SessionSetup& setup);
// The path of a file the person uploaded into the session under name; nullopt when name
// is not a plain file name or no such file was uploaded.
std::optional<std::filesystem::path> UploadedFile(const SessionSetup& setup,
                                                  std::u16string_view name);

class SessionCore : public ui::HostServices {
 public:
  SessionCore(const SessionSetup& setup, Transport& transport, PictureTable& pictures);
  ~SessionCore() override;
  SessionCore(const SessionCore&) = delete;
  SessionCore& operator=(const SessionCore&) = delete;

  // Handles one message text from the page, then sends the state if anything changed.
  void Handle(std::string_view message);
  // Sends what changed since the last state (nothing when nothing did).
  void SendState();
  // The page came back on a new connection: it hears the last message handled and gets
  // the whole state and the value again (what was sent meanwhile went nowhere).
  void Resumed();
  // The server is going away: sends the page `moving` with the value read as get-value
  // reads it (no value before hello, during another read or when reading fails: the page
  // takes its own copy then).
  void Drain();
  // The connection is gone: open menus and dialogs are dismissed, forms closed; Finished()
  // answers true once the modal loops have unwound.
  void Close();
  bool Closing() const { return closing_; }

  // --- ui::HostServices
  int MessageBox(std::u16string_view prompt, int style, std::u16string_view title) override;
  std::optional<std::u16string> InputBox(std::u16string_view prompt, std::u16string_view title,
                                         std::u16string_view defaultText) override;
  std::optional<ui::ColorRef> ChooseColor(const ui::ColorRequest& request) override;
  std::optional<std::u16string> OpenFile(const ui::OpenFileRequest& request) override;
  bool ShellOpen(std::u16string_view address) override;
  void SetWaitCursor(bool waiting) override { static_cast<void>(waiting); }
  void FormShown(ui::Form& form) override;
  std::optional<std::size_t> TrackPopupMenu(const ui::Menu& menu, int x, int y) override;

 private:
  struct OpenForm {
    ui::Form* form;
    std::weak_ptr<const void> life;
    int id;
  };
  // A question the page answers (a dialog or a pop-up menu) while a modal loop waits.
  struct Question {
    std::string kind;  // "msgbox", "input", "color", "file" or "menu"
    bool answered = false;
    json::Value answer;
  };

  void Dispatch(const json::Value& message);
  void Hello(const json::Value& message);
  void Select(const json::Value& message);
  void SelectControl(const json::Value& message);
  void Input(const json::Value& message);
  void Key(const json::Value& message);
  void Click(const json::Value& message);
  void Context(const json::Value& message);
  void Menu(const json::Value& message);
  void FormAction(const json::Value& message);
  void Answer(const json::Value& message);
  void GetValue(const json::Value& message);
  void SetValue(const json::Value& message);
  void ReadOnly(const json::Value& message);

  // Who made the view changes that SendState finds.
  enum class Cause {
    Timer,    // the control's own timers (the spelling marks, a dialog filling a list)
    Page,     // the page's script: the first value, set-value
    Person,   // the person's typing, clicks and dialog answers
    OwnRead,  // reading the value (the spelling marks taken away and put back)
  };
  // Sets the cause for the scope, and the one before it back at its end.
  class CauseScope {
   public:
    CauseScope(SessionCore& core, Cause cause) : core_(core), before_(core.cause_) {
      core.cause_ = cause;
    }
    ~CauseScope() { core_.cause_ = before_; }
    CauseScope(const CauseScope&) = delete;
    CauseScope& operator=(const CauseScope&) = delete;

   private:
    SessionCore& core_;
    Cause before_;
  };
  static Cause CauseOf(std::string_view type);
  // The state timer: sends what the work run since the last state changed; with nothing
  // run meanwhile it stops until something runs.
  void StateTick();
  // The state just sent is the last thing the running work item does: unless something
  // runs after it, there is nothing more to send.
  void StateSentAtEnd();
  // The view changed: unless the timers or a read changed it, the value is pushed after
  // the idle time (restarted by each change, longer while the person keeps a steady pace,
  // never past a longest wait). True when the person made the change.
  bool DocumentChanged();
  // Sends the control's value unasked once the document has been left alone for the idle
  // time and no modal loop waits; marked as input when the person changed it.
  void PushValue();
  // Reads TextHTML without showing the page the control's progress dialog; messages that
  // come meanwhile wait for HandleDeferred.
  std::u16string ReadValue();
  void HandleDeferred();

  // Asks the page and waits in a modal loop for the answer (null when dismissed).
  json::Value Ask(std::string kind, json::Value shown);
  void SendError(std::string_view message);
  void Send(const json::Value& message);

  control::Quillet& Control();
  editing::EditingComponent& Component();
  std::optional<editing::Boundary> BoundaryAt(const json::Value& point);
  std::optional<json::Value> PointOf(const editing::Boundary& boundary);
  json::Value SelectionModel();
  // The selection as portable places ({anchor, focus}), or null.
  json::Value PortableSelection();
  json::Value FormsModel();
  std::u16string PictureAddressOf(std::u16string_view source, bool localFile);
  std::u16string GetProperty(std::u16string_view name);
  void PutProperty(std::u16string_view name, std::u16string value);
  void DropClosedForms();

  const SessionSetup& setup_;
  Transport& transport_;
  PictureTable& pictures_;
  HostedControl hosted_;
  NodeIds ids_;
  ViewTree view_;
  bool viewSent_ = false;
  std::size_t builds_ = 0;
  // What the page was last sent of each part of the state (none: nothing since it came).
  std::optional<json::Value> lastToolbar_, lastSelection_, lastMenu_, lastForms_, lastDialog_,
      lastStatus_;
  std::optional<long long> lastAck_;
  // The sequence number of the last page message handled: a message sent again after a
  // dropped connection (its number not above this) is not handled twice.
  long long lastSeq_ = 0;
  std::u16string status_;
  std::vector<OpenForm> forms_;
  int nextFormId_ = 1;
  std::vector<Question*> questions_;  // innermost last
  json::Value popupMenu_;             // the pop-up menu the innermost question shows
  json::Value contextMenu_;           // the open context menu, or null
  json::Value dialog_;                // the open message box or chooser, or null
  bool closing_ = false;
  std::unique_ptr<ui::Timer> stateTimer_;
  bool unsent_ = true;             // work ran that the last state may not show
  std::size_t ranSinceState_ = 0;  // work items (and timer ticks) run since then
  Cause cause_ = Cause::Timer;
  bool valueChanged_ = false;     // the view changed since the value was last pushed
  bool personChanged_ = false;    // ... and the person changed it
  ui::Millis firstUnpushed_ = 0;  // when the first change the page's value lacks came
  std::optional<ui::Millis> lastPersonChange_;
  std::optional<ui::Millis> lastTypingGap_;  // the gap before it, when under the typing pace
  std::u16string pageValue_;                 // the value the page was last sent
  std::unique_ptr<ui::Timer> valueTimer_;
  bool reading_ = false;               // ReadValue runs
  std::vector<std::string> deferred_;  // messages that came while it ran
  bool readOnly_ = false;              // editing messages are refused
};

}  // namespace quillet::web
