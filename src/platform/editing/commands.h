// Command identifiers and statuses of the editing component.
#pragma once

namespace quillet::editing {

enum Command : int {
  DECMD_BOLD = 5000,
  DECMD_COPY = 5002,
  DECMD_CUT = 5003,
  DECMD_DELETECELLS = 5005,
  DECMD_DELETECOLS = 5006,
  DECMD_DELETEROWS = 5007,
  DECMD_FINDTEXT = 5008,
  DECMD_GETFONTNAME = 5013,
  DECMD_GETFONTSIZE = 5014,
  DECMD_INDENT = 5018,
  DECMD_INSERTCELL = 5019,
  DECMD_INSERTCOL = 5020,
  DECMD_INSERTROW = 5021,
  DECMD_INSERTTABLE = 5022,
  DECMD_ITALIC = 5023,
  DECMD_JUSTIFYCENTER = 5024,
  DECMD_JUSTIFYLEFT = 5025,
  DECMD_JUSTIFYRIGHT = 5026,
  DECMD_MERGECELLS = 5029,
  DECMD_ORDERLIST = 5030,
  DECMD_OUTDENT = 5031,
  DECMD_PASTE = 5032,
  DECMD_REDO = 5033,
  DECMD_SELECTALL = 5035,
  DECMD_SETBACKCOLOR = 5042,
  DECMD_SETFONTNAME = 5044,
  DECMD_SETFONTSIZE = 5045,
  DECMD_SETFORECOLOR = 5046,
  DECMD_SPLITCELL = 5047,
  DECMD_UNDERLINE = 5048,
  DECMD_UNDO = 5049,
  DECMD_UNORDERLIST = 5051,
};

// QueryStatus answers; callers treat 3 or more as available and exactly 7 as pressed.
enum CommandStatus : int {
  kNotSupported = 0,
  kDisabled = 1,
  kEnabled = 3,
  kLatched = 7,
  kNinched = 11,
};

// ExecCommand's execution options.
enum ExecOption : int {
  kExecDefault = 0,
  kExecPromptUser = 1,
  kExecDontPrompt = 2,
};

}  // namespace quillet::editing
