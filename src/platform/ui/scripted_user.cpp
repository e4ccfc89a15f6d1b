/*
 * Answers each dialog request from queues the test filled in advance and runs queued form actions
 * as posted work once their form shows. Each request method records the request and then pops the
 * front of its own deque, so answers are used in the order they were queued. An empty queue leads
 * to Fail, which adds a description to unexpected_ and throws. A posted form action holds weak
 * handles to life_ and to the form's life token, so it returns without running if this object or
 * its form is gone by the time its turn comes.
 */
#include "platform/ui/scripted_user.h"

#include <stdexcept>
#include <utility>

#include "platform/text/text.h"
#include "platform/ui/event_loop.h"
#include "platform/ui/form.h"
#include "platform/ui/menu.h"

namespace quillet::ui {

// The description is stored before the throw, so it stays in Unexpected() even if the code under
// test catches and swallows the logic_error.
void ScriptedUser::Fail(std::string what) {
  unexpected_.push_back(what);
  throw std::logic_error("scripted user has no answer for " + what);
}

void ScriptedUser::WhenShown(std::u16string formName, FormAction action) {
  formActions_.emplace_back(std::move(formName), std::move(action));
}

// The name is recorded first. Only the first queued action whose name matches, ignoring case, is
// taken; a second action for the same form waits for that form's next showing.
void ScriptedUser::FormShown(Form& form) {
  formsShown_.push_back(form.Name());
  for (auto it = formActions_.begin(); it != formActions_.end(); ++it) {
    if (!text::EqualsIgnoreCase(it->first, form.Name())) continue;
    FormAction action = std::move(it->second);
    // The action is erased before it is posted, so it runs at most once. Erasing makes it invalid,
    // which is why the loop returns right after posting instead of going on.
    formActions_.erase(it);
    ThreadLoop().Post([this, self = std::weak_ptr<const void>(life_), &form,
                       life = form.LifeToken(), action = std::move(action)] {
      // The posted work runs later, inside the form's modal loop. By then this user or the form
      // may be gone, or the form may be unloaded or hidden; in any of those cases the action is
      // dropped.
      if (self.expired() || life.expired() || !form.IsLoaded() || !form.Visible()) return;
      try {
        action(form);
      } catch (const std::exception& error) {
        // The action itself may have destroyed this user, so unexpected_ is touched only while
        // life_ still exists. The exception is rethrown to the event loop in every case.
        if (!self.expired())
          unexpected_.push_back("action on form " + text::ToUtf8(form.Name()) +
                                " failed: " + error.what());
        throw;
      }
    });
    return;
  }
}

int ScriptedUser::MessageBox(std::u16string_view prompt, int style, std::u16string_view title) {
  MessageRecord record{std::u16string(prompt), style, std::u16string(title), 0};
  // A queued answer wins over the default answer. With neither, the request is recorded with
  // answer 0 before Fail throws, so Messages() still lists it.
  if (!messageAnswers_.empty()) {
    record.answer = messageAnswers_.front();
    messageAnswers_.pop_front();
  } else if (defaultMessageAnswer_) {
    record.answer = *defaultMessageAnswer_;
  } else {
    messages_.push_back(record);
    Fail("message box \"" + text::ToUtf8(prompt) + "\"");
  }
  // Only the first two branches reach this line, because Fail never returns.
  messages_.push_back(record);
  return record.answer;
}

std::optional<std::u16string> ScriptedUser::InputBox(std::u16string_view prompt,
                                                     std::u16string_view title,
                                                     std::u16string_view defaultText) {
  inputBoxes_.push_back(
      {std::u16string(prompt), std::u16string(title), std::u16string(defaultText)});
  // The box was recorded before this check, so an unanswered one still shows in InputBoxes(). A
  // queued nullopt is returned as it stands and does not count as a missing answer.
  if (inputAnswers_.empty()) Fail("input box \"" + text::ToUtf8(prompt) + "\"");
  std::optional<std::u16string> answer = std::move(inputAnswers_.front());
  inputAnswers_.pop_front();
  return answer;
}

std::optional<ColorRef> ScriptedUser::ChooseColor(const ColorRequest& request) {
  colorRequests_.push_back(request.initial);
  if (colorAnswers_.empty()) Fail("colour chooser");
  const std::optional<ColorRef> answer = colorAnswers_.front();
  colorAnswers_.pop_front();
  return answer;
}

std::optional<std::u16string> ScriptedUser::OpenFile(const OpenFileRequest& request) {
  fileRequests_.push_back(request);
  if (fileAnswers_.empty()) Fail("open-file dialog \"" + text::ToUtf8(request.title) + "\"");
  std::optional<std::u16string> answer = std::move(fileAnswers_.front());
  fileAnswers_.pop_front();
  return answer;
}

// This method never fails. Every address is recorded and the fixed result is returned; it is true
// unless SetShellOpenResult changed it.
bool ScriptedUser::ShellOpen(std::u16string_view address) {
  shellOpened_.emplace_back(address);
  return shellOpenResult_;
}

std::optional<std::size_t> ScriptedUser::TrackPopupMenu(const Menu& menu, int x, int y) {
  popups_.push_back({menu.Name(), x, y});
  if (menuAnswers_.empty()) Fail("popup menu " + text::ToUtf8(menu.Name()));
  const std::optional<std::size_t> answer = menuAnswers_.front();
  menuAnswers_.pop_front();
  // The answer is popped before this check, so a refused index is used up. For example, with a
  // three-item menu an answer of 3 fails. A nullopt answer skips the check and dismisses the menu.
  if (answer && (*answer >= menu.Count() || !menu.Item(*answer).IsChoosable())) {
    Fail("choosing item " + std::to_string(*answer) + " of popup menu " +
         text::ToUtf8(menu.Name()) + ", which a person cannot choose");
  }
  return answer;
}

}  // namespace quillet::ui
