// A document in the editing engine and a scripted user, for driving the editing actions
// and their dialogs as a person would.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "config/wddx.h"
#include "html/element_access.h"
#include "html/page_location.h"
#include "platform/editing/editing_component.h"
#include "platform/engine/collection.h"
#include "platform/ui/clock.h"
#include "platform/ui/event_loop.h"
#include "platform/ui/scripted_user.h"
#include "platform/ui/user_actions.h"

namespace quillet::dialogs {

class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ui::ThreadLoop().DiscardPosted();
    config::ParseWddx({});
    html::ThreadPageLocation() = {};
  }
  void TearDown() override {
    EXPECT_TRUE(user.Unexpected().empty());
    EXPECT_EQ(user.PendingFormActions(), 0u);
    config::ParseWddx({});
    html::ThreadPageLocation() = {};
  }

  void Load(std::u16string_view body) {
    component.DocumentHTML(u"<HTML><BODY>" + std::u16string(body) + u"</BODY></HTML>");
    ui::DoEvents();
  }
  std::u16string Body() const { return html::GetInnerHtml(*component.DOM().body()); }
  engine::ElementPtr ByTag(std::u16string_view tag) const {
    for (const auto& e : component.DOM().all()) {
      if (e->TagName() == tag) return e;
    }
    return nullptr;
  }
  // The body's HTML read back by the engine must give the same HTML again: nothing the
  // dialogs wrote broke the markup.
  void ExpectStableBody() {
    const std::u16string body = Body();
    editing::EditingComponent again;
    again.DocumentHTML(u"<HTML><BODY>" + body + u"</BODY></HTML>");
    ui::DoEvents();
    EXPECT_EQ(html::GetInnerHtml(*again.DOM().body()), body);
  }

  ui::VirtualClock clock;
  ui::ScopedClock scopedClock{clock};
  ui::ScriptedUser user;
  ui::ScopedThreadHost host{user};
  editing::EditingComponent component;
};

}  // namespace quillet::dialogs
