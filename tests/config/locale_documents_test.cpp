// The localization documents shipped beside the module: the English one holds every key
// the program looks up, with the same texts the program shows without it; the German one
// translates every key.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "config/localize.h"
#include "config/progress_dialog.h"
#include "platform/text/text.h"
#include "platform/ui/scripted_user.h"

namespace quillet::config {
namespace {

// Every key the program looks up.
std::vector<std::u16string> AllKeys() {
  std::vector<std::u16string> keys = {
      u"stdOK",
      u"stdCancel",
      u"stdClose",
      u"stdErr",
      u"stdCharset",
      u"stdFont",
      u"stdFontSize",
      u"btnCut",
      u"btnCp",
      u"btnPas",
      u"btnUndo",
      u"btnFind",
      u"btnSpl",
      u"btnSplAYT",
      u"btnFont",
      u"btnFontSz",
      u"btnBold",
      u"btnItal",
      u"btnUndln",
      u"btnFontC",
      u"btnNumL",
      u"btnBulL",
      u"btnDeInd",
      u"btnInInd",
      u"btnAL",
      u"btnAC",
      u"btnAR",
      u"btnBkm",
      u"btnHyp",
      u"btnPic",
      u"btnTbl",
      u"btnAbt",
      u"mnuCut",
      u"mnuCp",
      u"mnuPas",
      u"mnuSelA",
      u"mnuNorm",
      u"mnuPt",
      u"mnuITbl",
      u"mnuIRow",
      u"mnuICol",
      u"mnuICell",
      u"mnuDRow",
      u"mnuDCol",
      u"mnuDCell",
      u"mnuMC",
      u"mnuSC",
      u"mnuTProp",
      u"mnuCProp",
      u"mnuHyp",
      u"mnuPic",
      u"mnuWYS",
      u"mnuFil",
      u"mnuVHtm",
      u"mnuEHtm",
      u"mnuIHtm",
      u"filAsk",
      u"filExam",
      u"filMsg",
      u"filOut",
      u"filReduc",
      u"filRHtml",
      u"filTxt1",
      u"filTxt2",
      u"filTxt3",
      u"filTxt4",
      u"filWait",
      u"filWF",
      u"filXhtml",
      u"htm",
      u"htm1",
      u"hyp",
      u"hypBkm",
      u"hypInfo",
      u"hypLink",
      u"hypOther",
      u"hypQL",
      u"hypSL",
      u"hypTarg",
      u"hypTargB",
      u"hypTargP",
      u"hypTargS",
      u"hypTargT",
      u"hypTop",
      u"hypTP",
      u"hypTxt",
      u"hypTyp",
      u"bkm",
      u"bkmAdd",
      u"bkmDel",
      u"bkmEnt",
      u"bkmGo",
      u"bkmNam",
      u"bkmRB",
      u"bkmRen",
      u"pic",
      u"picAli",
      u"picAliAB",
      u"picAliAM",
      u"picAliB",
      u"picAliBL",
      u"picAliL",
      u"picAliM",
      u"picAliR",
      u"picAliT",
      u"picAliTT",
      u"picBT",
      u"picErrLoc",
      u"picFile",
      u"picHt",
      u"picHz",
      u"picLay",
      u"picLoc",
      u"picNF",
      u"picNS",
      u"picPCL",
      u"picPic",
      u"picPrevw",
      u"picPW",
      u"picSel",
      u"picSpa",
      u"picTO",
      u"picVt",
      u"picWd",
      u"pcp",
      u"pcpAF",
      u"pcpBr",
      u"pcpCA",
      u"pcpCp",
      u"pcpCpF",
      u"pcpEFC",
      u"pcpErrCp",
      u"pcpF",
      u"pcpFE",
      u"pcpFN",
      u"pcpFS",
      u"pcpFSb",
      u"pcpGJ",
      u"pcpIns",
      u"pcpMFN",
      u"pcpMPN",
      u"pcpNA",
      u"pcpNDat",
      u"pcpNF",
      u"pcpNot",
      u"pcpNPic",
      u"pcpNResp",
      u"pcpNSFS",
      u"pcpPic",
      u"pcpPict",
      u"pcpPM",
      u"pcpPNG",
      u"pcpPS",
      u"pcpPvw",
      u"pcpREF",
      u"pcpTo",
      u"pcpUN",
      u"netCD",
      u"netCn",
      u"netConn",
      u"netCpd",
      u"netCpF",
      u"netDone",
      u"netEReq",
      u"netErr",
      u"netFtpF",
      u"netInit",
      u"netNoCon",
      u"netOf",
      u"netOpen",
      u"netOReq",
      u"netSReq",
      u"netUpld",
      u"netWrF",
      u"netXErr",
      u"sizKB",
      u"sizMB",
      u"sizGB",
      u"spl",
      u"splChg",
      u"splChgA",
      u"splCS",
      u"splDone",
      u"splIgn",
      u"splIgnA",
      u"splND",
      u"splNot",
      u"splNSug",
      u"splReq",
      u"splSug",
      u"splUE",
      u"tbl",
      u"tblBC",
      u"tblBgC",
      u"tblBgImg",
      u"tblBord",
      u"tblBS",
      u"tblCBg",
      u"tblCol",
      u"tblCPad",
      u"tblCProp",
      u"tblCS",
      u"tblCSp",
      u"tblDC",
      u"tblFile",
      u"tblHA",
      u"tblHAC",
      u"tblHAJ",
      u"tblHAL",
      u"tblHAR",
      u"tblInsTbl",
      u"tblLay",
      u"tblNS",
      u"tblPct",
      u"tblPx",
      u"tblRow",
      u"tblRS",
      u"tblSpan",
      u"tblSz",
      u"tblTProp",
      u"tblUA",
      u"tblVA",
      u"tblVAB",
      u"tblVABL",
      u"tblVAM",
      u"tblVAT",
      u"tblWd",
      u"tblWrap",
      u"abtEd",
      u"abt",
      // The page around the editor in a browser.
      u"stdYes",
      u"stdNo",
      u"stdAbort",
      u"stdRetry",
      u"stdIgnore",
      u"pgColor",
      u"pgOpen",
      u"pgSending",
      u"pgTooLarge",
      u"pgNotPicture",
      u"pgNotSent",
      u"pgNotTaken",
      u"pgNotConnected",
      u"pgReconnecting",
      u"pgLostKept",
      u"pgLost",
      u"pgNoConnection",
      u"pgRestored",
      u"pgDraft",
      u"pgDraftRestore",
      u"pgDraftDiscard",
      u"pgSurface",
      u"pgToolbar",
      u"pgDocument",
      u"pgUnreadable",
      u"pgServerError",
  };
  // Appends the key "net" followed by each decimal number from from to to, both ends included;
  // network(12110, 12111) adds net12110 and net12111. The five calls below add 33 + 8 + 2 + 9 + 7
  // = 59 keys after the literal list.
  auto network = [&keys](int from, int to) {
    for (int n = from; n <= to; ++n)
      keys.push_back(u"net" + text::FromUtf8(std::to_string(n)));
  };
  network(12001, 12033);
  network(12036, 12043);
  network(12110, 12111);
  network(12130, 12138);
  network(12150, 12156);
  // The list serves two tests: every key must be present in each document, and only these keys are
  // picked up as defaults in the code. A key the program uses but that is missing here is checked
  // by neither test.
  return keys;
}

std::filesystem::path SourceDir() {
  // QUILLET_SOURCE_DIR is a macro defined outside this file. Both the locale documents and the src
  // tree scanned by DefaultsInCode are found under it.
  return QUILLET_SOURCE_DIR;
}

std::u16string DocumentPath(const char* name) {
  // Converted to UTF-16 because LoadLocale takes its source as a u16string.
  return text::FromUtf8((SourceDir() / "locale" / name).string());
}

// A key literal followed by a comma and one or more adjacent literals: the English text
// the code shows for that key (LocalizeString(u"key", u"text"), Status(p, u"key", u"text"),
// a table row {..., u"key", u"text"}).
struct CodeDefault {
  // Path relative to SourceDir. It is used only to name the place in failure messages.
  std::string file;
  std::u16string key;
  // The adjacent literals after the comma joined into one, the way the compiler joins them.
  std::u16string text;
};

// Reads a u"..." literal at pos (just after the opening quote); pos ends after the closing
// quote.
std::string ReadLiteral(const std::string& source, std::size_t& pos) {
  std::string value;
  // Stops at the first unescaped quote or at the end of the source. An escaped quote, as in a\"b,
  // does not end the literal and yields a"b.
  while (pos < source.size() && source[pos] != '"') {
    char c = source[pos++];
    if (c == '\\' && pos < source.size()) {
      const char e = source[pos++];
      c = e == 'n' ? '\n' : e == 'r' ? '\r' : e == 't' ? '\t' : e;
    }
    value += c;
  }
  // Steps past the closing quote, so the caller continues right after the literal.
  ++pos;
  return value;
}

void SkipBlanks(const std::string& source, std::size_t& pos) {
  // The cast to unsigned char is needed because std::isspace on a negative char, such as a UTF-8
  // byte, is undefined.
  while (pos < source.size() && std::isspace(static_cast<unsigned char>(source[pos])))
    ++pos;
}

std::vector<CodeDefault> DefaultsInCode(const std::set<std::u16string>& keys) {
  std::vector<CodeDefault> found;
  // Walks every file under src recursively and keeps only .cpp and .h files. A scan that finds
  // nothing is caught by the ASSERT in the test below.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(SourceDir() / "src")) {
    const auto ext = entry.path().extension();
    if (ext != ".cpp" && ext != ".h") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    const std::string source = buffer.str();
    for (std::size_t at = source.find("u\""); at != std::string::npos;
         at = source.find("u\"", at + 1)) {
      std::size_t pos = at + 2;
      const std::u16string key = text::FromUtf8(ReadLiteral(source, pos));
      // Literals that are not keys are skipped here, which also limits the scan to the keys
      // AllKeys lists.
      if (!keys.contains(key)) continue;
      SkipBlanks(source, pos);
      // The key must be followed, after blanks, by a comma. A key used alone, compared or passed
      // last in a call gives no entry.
      if (pos >= source.size() || source[pos] != ',') continue;
      ++pos;
      SkipBlanks(source, pos);
      std::string text;
      bool any = false;
      // Joins literals that are separated only by blanks, including line breaks. So u"a" u"b"
      // yields "ab".
      while (source.compare(pos, 2, "u\"") == 0) {
        pos += 2;
        text += ReadLiteral(source, pos);
        any = true;
        SkipBlanks(source, pos);
      }
      // Nothing is recorded when the comma is followed by something other than a u-literal, such
      // as a variable.
      if (any) {
        found.push_back(
            {entry.path().lexically_relative(SourceDir()).string(), key, text::FromUtf8(text)});
      }
    }
  }
  return found;
}

class LocaleDocumentsTest : public ::testing::Test {
 protected:
  // Resetting in both SetUp and TearDown keeps the thread's locale state and loaded texts from
  // leaking between tests.
  void SetUp() override { Reset(); }
  void TearDown() override {
    Reset();
    // Each test here must pass without the scripted user recording a message box or anything
    // unexpected.
    EXPECT_TRUE(user.Messages().empty());
    EXPECT_TRUE(user.Unexpected().empty());
  }
  static void Reset() {
    ThreadLocaleState() = {};
    ClearLocaleTexts();
  }
  // The keys of the loaded table that the program does not know (misspelt keys).
  static std::vector<std::u16string> UnknownKeys() {
    std::set<std::u16string> known;
    // The known keys are passed through text::Fold before the comparison, so an entry is compared
    // against the folded form of each key.
    for (const auto& key : AllKeys())
      known.insert(text::Fold(key));
    std::vector<std::u16string> unknown;
    for (const auto& [key, value] : texts::ThreadLocaleTexts().entries) {
      if (!known.contains(key)) unknown.push_back(key);
    }
    return unknown;
  }

  // Declared before host, so it is built first and destroyed last. host holds a reference to it.
  ui::ScriptedUser user;
  ui::ScopedThreadHost host{user};
};

TEST_F(LocaleDocumentsTest, EachDocumentHoldsEveryKeyWithText) {
  for (const char* name : {"locale0409.xml", "locale0407.xml"}) {
    // Clears the table so that the second document cannot pass on keys left behind by the first.
    Reset();
    // The path names a single file, so the id 1033 does not choose between files here, even for
    // the German document.
    LoadLocale(DocumentPath(name), 1033);
    for (const auto& key : AllKeys()) {
      const std::u16string* found = texts::FindLocaleText(key);
      // An ASSERT ends the whole test at the first missing key, so the German document is not
      // checked after an English failure.
      ASSERT_NE(found, nullptr) << name << ": " << text::ToUtf8(key);
      EXPECT_FALSE(found->empty()) << name << ": " << text::ToUtf8(key);
    }
    // The streamed message is evaluated only when the expectation fails, so front() is reached
    // only when the list is not empty.
    EXPECT_TRUE(UnknownKeys().empty()) << name << ": " << text::ToUtf8(UnknownKeys().front());
  }
}

TEST_F(LocaleDocumentsTest, EnglishMatchesTheDefaultsInTheCode) {
  const std::vector<std::u16string> keys = AllKeys();
  const auto defaults = DefaultsInCode({keys.begin(), keys.end()});
  // Guards against a scan that finds no defaults, which would make the loop below pass without
  // checking anything.
  ASSERT_FALSE(defaults.empty());
  LoadLocale(DocumentPath("locale0409.xml"), 1033);
  for (const auto& d : defaults) {
    // The <absent> default makes a key missing from the document show up as a different text from
    // a wrong translation.
    EXPECT_EQ(LocalizeString(d.key, u"<absent>"), d.text) << d.file << ": " << text::ToUtf8(d.key);
  }

  // Designed captions of the dialogs, keyed by their tags.
  frmMsgDlg progress;
  frmAbout about;
  // The casts give both list elements the same pointer type, which a braced list needs in order to
  // deduce its element type.
  for (const ui::Form* form :
       {static_cast<const ui::Form*>(&progress), static_cast<const ui::Form*>(&about)}) {
    form->ForEachControl([](const ui::Control& control) {
      // Tags shorter than two characters are skipped, the same rule that keeps LocalizeForm from
      // looking up one-character tags.
      if (control.Tag().size() < 2) return;
      EXPECT_EQ(LocalizeString(control.Tag(), u"<absent>"), control.Caption())
          << text::ToUtf8(control.Name());
    });
  }
}

TEST_F(LocaleDocumentsTest, GermanTranslatesTheToolbarAndMenus) {
  // The locale id 1031 is passed with the German file, unlike the first test, which loads both
  // documents with 1033.
  LoadLocale(DocumentPath("locale0407.xml"), 1031);
  EXPECT_EQ(LocalizeString(u"btnCut", u""), u"Ausschneiden");
  EXPECT_EQ(LocalizeString(u"mnuITbl", u""), u"Tabelle einfügen...");
  EXPECT_EQ(LocalizeString(u"filAsk", u""), u"Möchten Sie den HTML-Code jetzt bereinigen?");
  EXPECT_EQ(LocalizeString(u"stdCancel", u""), u"Abbrechen");
}

}  // namespace
}  // namespace quillet::config
