// The OvFileIO module end to end, as a script uses it: registered into a temporary
// registry, created by ProgID and driven through dispatch by member name.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "../platform/registry/temp_dir.h"
#include "platform/com/activation.h"
#include "platform/com/server.h"
#include "platform/com/type_info.h"
#include "platform/registry/registry.h"
#include "platform/text/text.h"

namespace quillet::com {
namespace {

using registry::Root;

// Class key of OvStream under ClassesRoot; the registration test builds each subkey from it and,
// after unregistering, checks that it is gone.
constexpr std::u16string_view kClsidKey = u"CLSID\\{81E1E81F-4998-11D3-8117-004033A00444}";
// Start of ErrorInformation after a failed Open; tests compare only this prefix, since the reason
// that follows comes from the system.
constexpr std::u16string_view kOpenFailed =
    u"The data file could not be opened because of this error: ";

// One dispatch call's outcome: the HRESULT, the returned value, and the exception information,
// whose scode carries the member's own failure when hr is DISP_E_EXCEPTION.
struct CallResult {
  HRESULT hr;
  Variant value;
  ExcepInfo excep;
};

class OvFileIOTest : public ::testing::Test {
 protected:
  // The registry variable must point at the test's database before the module registers, so each
  // test registers into its own fresh file; false registers, true unregisters.
  void SetUp() override {
    setenv("QUILLET_REGISTRY", db_.c_str(), 1);
    ASSERT_EQ(RegisterServerModule(OVFILEIO_MODULE, false), S_OK);
  }
  // Releases the held object first, then clears the variable; the temporary directory goes with
  // the fixture's members afterwards.
  void TearDown() override {
    stream_.Reset();
    unsetenv("QUILLET_REGISTRY");
  }

  // Creates the object lazily by its version-independent ProgID and then reuses it, so the open
  // file, error text and box setting carry from one call to the next within a test; tests that
  // never call it create no object.
  IDispatch& Stream() {
    if (!stream_) {
      HRESULT hr = CreateObject(u"OvFileIO.OvStream", stream_);
      EXPECT_EQ(hr, S_OK);
    }
    return *stream_;
  }
  // Invokes a member by name; properties need DISPATCH_PROPERTYGET or DISPATCH_PROPERTYPUT in
  // flags, as ErrorInformation below passes.
  CallResult Call(std::u16string_view name, std::vector<Variant> args = {},
                  std::uint16_t flags = DISPATCH_METHOD) {
    CallResult r{S_OK, Variant(), ExcepInfo()};
    r.hr = InvokeByName(Stream(), name, flags, args, &r.value, &r.excep);
    return r;
  }
  std::u16string ErrorInformation() {
    CallResult r = Call(u"ErrorInformation", {}, DISPATCH_PROPERTYGET);
    EXPECT_EQ(r.hr, S_OK);
    const Bstr* text = r.value.Get<Bstr>();
    // A value that is not a string yields a marker text, so the comparison fails instead of
    // reading a null pointer.
    return text ? *text : u"<not a string>";
  }
  std::u16string Path(const std::string& name) const {
    return text::FromUtf8((dir_ / name).string());
  }
  std::string Read(const std::string& name) const {
    std::ifstream in(dir_ / name, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return std::move(bytes).str();
  }
  // Wraps the bytes of s in a SafeArray variant, the form WriteData writes; a plain string variant
  // is ignored by it.
  static Variant Bytes(std::string_view s) {
    return Variant(
        SafeArray::FromBytes({reinterpret_cast<const std::uint8_t*>(s.data()), s.size()}));
  }

  quillet::testing::TempDir dir_;
  // Declared after dir_ so that dir_ is built first; members are initialised in declaration order.
  std::filesystem::path db_ = dir_ / "registry.db";
  // Declared last, so it is released before the directory is removed.
  ComPtr<IDispatch> stream_;
};

TEST_F(OvFileIOTest, RegistrationWritesTheClassProgIdsAndTypeLibrary) {
  registry::Registry reg = registry::Registry::OpenDefault();
  const std::u16string clsidKey(kClsidKey);
  const std::u16string clsid = u"{81E1E81F-4998-11D3-8117-004033A00444}";
  const std::u16string module = text::FromUtf8(std::filesystem::absolute(OVFILEIO_MODULE).string());
  struct Entry {
    std::u16string key, name, value;
  } entries[] = {
      {clsidKey, u"", u"OvStream Class"},
      {clsidKey + u"\\ProgID", u"", u"OvFileIO.OvStream.1"},
      {clsidKey + u"\\VersionIndependentProgID", u"", u"OvFileIO.OvStream"},
      {clsidKey + u"\\InprocServer32", u"", module},
      {clsidKey + u"\\InprocServer32", u"ThreadingModel", u"Apartment"},
      {clsidKey + u"\\TypeLib", u"", u"{81E1E811-4998-11D3-8117-004033A00444}"},
      {u"OvFileIO.OvStream.1", u"", u"OvStream Class"},
      {u"OvFileIO.OvStream.1\\CLSID", u"", clsid},
      {u"OvFileIO.OvStream", u"", u"OvStream Class"},
      {u"OvFileIO.OvStream\\CLSID", u"", clsid},
      {u"OvFileIO.OvStream\\CurVer", u"", u"OvFileIO.OvStream.1"},
      {u"TypeLib\\{81E1E811-4998-11D3-8117-004033A00444}\\1.0", u"", u"OvFileIO 1.0 Type Library"},
      {u"Interface\\{81E1E81E-4998-11D3-8117-004033A00444}", u"", u"IOvStream"},
  };
  for (const auto& e : entries) {
    EXPECT_EQ(reg.GetString(Root::ClassesRoot, e.key, e.name), e.value) << text::ToUtf8(e.key);
  }
  // Programmable is checked as a key only; it has no value to compare.
  EXPECT_TRUE(reg.KeyExists(Root::ClassesRoot, clsidKey + u"\\Programmable"));

  // Unregistering removes the class, both ProgIDs, the type library and the interface keys, but
  // the shared CLSID key stays.
  ASSERT_EQ(RegisterServerModule(OVFILEIO_MODULE, true), S_OK);
  for (std::u16string_view key :
       {kClsidKey, std::u16string_view(u"OvFileIO.OvStream.1"),
        std::u16string_view(u"OvFileIO.OvStream"),
        std::u16string_view(u"TypeLib\\{81E1E811-4998-11D3-8117-004033A00444}"),
        std::u16string_view(u"Interface\\{81E1E81E-4998-11D3-8117-004033A00444}")}) {
    EXPECT_FALSE(reg.KeyExists(Root::ClassesRoot, key)) << text::ToUtf8(key);
  }
  EXPECT_TRUE(reg.KeyExists(Root::ClassesRoot, u"CLSID"));
  ComPtr<IDispatch> obj;
  // With the keys gone the ProgID no longer resolves, so creation fails with
  // CLASS_E_CLASSNOTAVAILABLE.
  EXPECT_EQ(CreateObject(u"OvFileIO.OvStream", obj), CLASS_E_CLASSNOTAVAILABLE);
}

TEST_F(OvFileIOTest, ModuleDataAndUnloading) {
  // Loads the module directly to call its exported entry points; the counts DllCanUnloadNow reads
  // include objects made through Stream(), as the steps below show.
  void* module = dlopen(OVFILEIO_MODULE, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(module, nullptr);
  auto info = reinterpret_cast<DllGetModuleInfoFn>(dlsym(module, "DllGetModuleInfo"));
  ASSERT_NE(info, nullptr);
  EXPECT_STREQ(info()->projectName, "OvFileIO");
  EXPECT_STREQ(info()->fileName, "OvFileIO.DLL");
  EXPECT_STREQ(info()->description, "OvFileIO Module");
  EXPECT_EQ(info()->version[0], 1);
  EXPECT_EQ(info()->version[3], 1);
  EXPECT_TRUE(info()->selfRegistering);
  // Nothing but the entry points leaves the module.
  EXPECT_EQ(dlsym(module, "_ZN7quillet2ui10ThreadHostEv"), nullptr);

  auto canUnload = reinterpret_cast<DllCanUnloadNowFn>(dlsym(module, "DllCanUnloadNow"));
  ASSERT_NE(canUnload, nullptr);
  // No object is alive yet, so the module may unload.
  EXPECT_EQ(canUnload(), S_OK);
  // The stream and its type information each hold the module: releasing the stream alone still
  // gives S_FALSE, and S_OK returns only once the type information is released too.
  ComPtr<ITypeInfo> typeInfo;
  ASSERT_EQ(Stream().GetTypeInfo(0, typeInfo.Put()), S_OK);
  EXPECT_EQ(canUnload(), S_FALSE);
  stream_.Reset();
  EXPECT_EQ(canUnload(), S_FALSE);  // the type information is still held
  typeInfo.Reset();
  EXPECT_EQ(canUnload(), S_OK);
  dlclose(module);
}

// What a client reads of IOvStream: the interface, every member with its dispatch id,
// parameters and help text, and the open modes that Open's mode names.
TEST_F(OvFileIOTest, TypeInformationOfIOvStream) {
  std::uint32_t count = 0;
  ASSERT_EQ(Stream().GetTypeInfoCount(&count), S_OK);
  ASSERT_EQ(count, 1u);
  ComPtr<ITypeInfo> info;
  ASSERT_EQ(Stream().GetTypeInfo(0, info.Put()), S_OK);
  TypeAttr attr;
  ASSERT_EQ(info->GetTypeAttr(&attr), S_OK);
  EXPECT_EQ(attr.name, u"IOvStream");
  EXPECT_EQ(attr.guid, MakeGuid("{81E1E81E-4998-11D3-8117-004033A00444}"));
  EXPECT_EQ(attr.help, u"IOvStream Interface");

  // Rows are in the order of the function descriptions, since the loop pairs row i with
  // description i; the property's get and put are separate rows sharing one dispatch id.
  struct Member {
    std::u16string_view name;
    DispId id;
    MemberKind kind;
    std::u16string_view params;  // "type name, ..."
    std::u16string_view result;
  } members[] = {
      {u"Open", 1, MemberKind::Method, u"BSTR fileName, OvFileMode mode", u""},
      {u"WriteData", 2, MemberKind::Method, u"VARIANT data, long count", u""},
      {u"Close", 3, MemberKind::Method, u"", u""},
      {u"OvWriteTest", 4, MemberKind::Method, u"", u""},
      {u"ReadData", 5, MemberKind::Method, u"long count", u"VARIANT"},
      {u"GetFileSize", 6, MemberKind::Method, u"", u"long"},
      {u"DoesFileExist", 7, MemberKind::Method, u"BSTR fileName", u"long"},
      {u"ErrorInformation", 8, MemberKind::PropertyGet, u"", u"BSTR"},
      {u"ShowDialogErrorBox", 9, MemberKind::PropertyGet, u"", u"long"},
      {u"ShowDialogErrorBox", 9, MemberKind::PropertyPut, u"long value", u""},
  };
  ASSERT_EQ(attr.funcCount, std::size(members));
  for (std::uint32_t i = 0; i < attr.funcCount; ++i) {
    FuncDesc f;
    ASSERT_EQ(info->GetFuncDesc(i, &f), S_OK);
    const std::string name = text::ToUtf8(members[i].name);
    std::u16string params;
    // Builds "type name, type name" with no separator before the first parameter, the form the
    // table's params use.
    for (const auto& p : f.params)
      params += (params.empty() ? u"" : u", ") + p.type + u" " + p.name;
    EXPECT_EQ(f.name, members[i].name);
    EXPECT_EQ(f.id, members[i].id) << name;
    EXPECT_EQ(f.kind, members[i].kind) << name;
    EXPECT_EQ(params, members[i].params) << name;
    EXPECT_EQ(f.resultType, members[i].result) << name;
    // Help text is "method " or "property " followed by the member's name, e.g. "property
    // ErrorInformation".
    const std::u16string help =
        (f.kind == MemberKind::Method ? u"method " : u"property ") + std::u16string(f.name);
    EXPECT_EQ(f.help, help) << name;
    // The id a client finds by name is the one the description gives.
    DispId byName = DISPID_UNKNOWN;
    const std::u16string_view names[] = {members[i].name};
    EXPECT_EQ(Stream().GetIDsOfNames(names, std::span<DispId>(&byName, 1)), S_OK);
    EXPECT_EQ(byName, f.id) << name;
  }

  // The enumeration's values are its indices, 0 to 3, so in the calls below Variant(0) is
  // modeReadBinary, 1 modeWriteBinary, 2 modeAppendBinary and 3 modeReadWrite.
  ComPtr<ITypeInfo> modes;
  ASSERT_EQ(info->GetRefTypeInfo(u"OvFileMode", modes.Put()), S_OK);
  ASSERT_EQ(modes->GetTypeAttr(&attr), S_OK);
  EXPECT_EQ(attr.name, u"OvFileMode");
  EXPECT_EQ(attr.kind, TypeKind::Enum);
  const std::u16string_view modeNames[] = {u"modeReadBinary", u"modeWriteBinary",
                                           u"modeAppendBinary", u"modeReadWrite"};
  ASSERT_EQ(attr.varCount, std::size(modeNames));
  for (std::uint32_t i = 0; i < attr.varCount; ++i) {
    VarDesc v;
    ASSERT_EQ(modes->GetVarDesc(i, &v), S_OK);
    EXPECT_EQ(v.name, modeNames[i]);
    EXPECT_EQ(v.value, static_cast<std::int32_t>(i));
  }
}

TEST_F(OvFileIOTest, UnknownProgIdAndInterface) {
  ComPtr<IDispatch> obj;
  EXPECT_EQ(CreateObject(u"OvFileIO.NoSuchClass", obj), CLASS_E_CLASSNOTAVAILABLE);
  ComPtr<IUnknown> unknown;
  // The class is still creatable by its CLSID; only the unknown ProgID fails.
  ASSERT_EQ(CreateInstance(MakeGuid("{81E1E81F-4998-11D3-8117-004033A00444}"), unknown), S_OK);
  EXPECT_EQ(Call(u"NoSuchMember").hr, DISP_E_UNKNOWNNAME);
  // Dispatch checks the argument count against the description: Open takes two.
  EXPECT_EQ(Call(u"Open", {Variant(u"x")}).hr, DISP_E_BADPARAMCOUNT);
}

TEST_F(OvFileIOTest, InitialStateAndProperties) {
  // The error text starts as this message, and the box setting as 0.
  EXPECT_EQ(ErrorInformation(), u"No error Information");
  CallResult box = Call(u"ShowDialogErrorBox", {}, DISPATCH_PROPERTYGET);
  EXPECT_TRUE(box.value == Variant(0));
  // The member name is matched without regard to case, and the string "3" is converted to the long
  // 3 that the next read returns.
  EXPECT_EQ(Call(u"showdialogerrorbox", {Variant(u"3")}, DISPATCH_PROPERTYPUT).hr, S_OK);
  EXPECT_TRUE(Call(u"ShowDialogErrorBox", {}, DISPATCH_PROPERTYGET).value == Variant(3));
  EXPECT_EQ(Call(u"ShowDialogErrorBox", {Variant(0)}, DISPATCH_PROPERTYPUT).hr, S_OK);
  EXPECT_EQ(Call(u"OvWriteTest").hr, S_OK);
  EXPECT_EQ(Call(u"Close").hr, S_OK);  // without a file too
  // Without a file the size is not set and reads as 0.
  CallResult size = Call(u"GetFileSize");
  EXPECT_EQ(size.hr, S_OK);
  EXPECT_TRUE(size.value == Variant(0));
}

TEST_F(OvFileIOTest, WriteSizeRewriteAndClose) {
  // Mode 1 creates the file for writing; of the 11 bytes given, the count 5 writes "hello".
  ASSERT_EQ(Call(u"Open", {Variant(Path("out.bin")), Variant(1)}).hr, S_OK);
  EXPECT_EQ(Call(u"WriteData", {Bytes("hello world"), Variant(5)}).hr, S_OK);
  // A string is not a byte array: ignored with success.
  EXPECT_EQ(Call(u"WriteData", {Variant(u"text"), Variant(4)}).hr, S_OK);
  // A count of 0 writes nothing.
  EXPECT_EQ(Call(u"WriteData", {Bytes("zzz"), Variant(0)}).hr, S_OK);
  CallResult size = Call(u"GetFileSize");
  EXPECT_EQ(size.hr, S_OK);
  EXPECT_TRUE(size.value == Variant(5));
  // The size moved the position to the start: the next write overwrites.
  Variant data = Bytes("HE");
  // A by-reference array is accepted too; writing 2 bytes at position 0 turns "hello" into
  // "HEllo".
  EXPECT_EQ(Call(u"WriteData", {Variant::ByRef(data), Variant(2)}).hr, S_OK);
  EXPECT_EQ(Call(u"Close").hr, S_OK);
  EXPECT_EQ(Read("out.bin"), "HEllo");
  EXPECT_EQ(ErrorInformation(), u"No error Information");  // nothing failed
}

TEST_F(OvFileIOTest, SecondOpenKeepsTheFirstFile) {
  ASSERT_EQ(Call(u"Open", {Variant(Path("first.bin")), Variant(1)}).hr, S_OK);
  // A second Open while a file is open returns S_OK but changes nothing: the write lands in
  // first.bin and second.bin is never created.
  EXPECT_EQ(Call(u"Open", {Variant(Path("second.bin")), Variant(3)}).hr, S_OK);
  EXPECT_EQ(Call(u"WriteData", {Bytes("1"), Variant(1)}).hr, S_OK);
  Call(u"Close");
  EXPECT_EQ(Read("first.bin"), "1");
  EXPECT_FALSE(std::filesystem::exists(dir_ / "second.bin"));
}

TEST_F(OvFileIOTest, AppendModeNeedsAnExistingFileAndWritesFromTheStart) {
  // Mode 2 opens only an existing file; a failed Open reaches the caller as DISP_E_EXCEPTION with
  // E_FAIL as the exception's scode.
  CallResult missing = Call(u"Open", {Variant(Path("missing.bin")), Variant(2)});
  EXPECT_EQ(missing.hr, DISP_E_EXCEPTION);
  EXPECT_EQ(missing.excep.scode, E_FAIL);
  EXPECT_TRUE(ErrorInformation().starts_with(kOpenFailed)) << text::ToUtf8(ErrorInformation());
  EXPECT_FALSE(std::filesystem::exists(dir_ / "missing.bin"));
  // The failed open left no file: writing is refused.
  CallResult noFile = Call(u"WriteData", {Bytes("x"), Variant(1)});
  EXPECT_EQ(noFile.hr, DISP_E_EXCEPTION);
  EXPECT_EQ(noFile.excep.scode, E_FAIL);
  EXPECT_EQ(ErrorInformation(), u"File Object is not Valid");

  std::ofstream(dir_ / "existing.bin") << "123456";
  ASSERT_EQ(Call(u"Open", {Variant(Path("existing.bin")), Variant(2)}).hr, S_OK);
  // Writing starts at offset 0, so "ab" replaces the first two bytes of "123456", giving "ab3456".
  EXPECT_EQ(Call(u"WriteData", {Bytes("ab"), Variant(2)}).hr, S_OK);
  Call(u"Close");
  EXPECT_EQ(Read("existing.bin"), "ab3456");
  // The error text stays after later successes.
  EXPECT_EQ(ErrorInformation(), u"File Object is not Valid");
}

TEST_F(OvFileIOTest, ModesOutsideTheTableReadAndWrite) {
  std::ofstream(dir_ / "data.bin") << "old contents";
  // Mode 77 is none of 0 to 3; the file is opened for reading and writing and cut to length 0, so
  // "old contents" becomes "new".
  ASSERT_EQ(Call(u"Open", {Variant(Path("data.bin")), Variant(77)}).hr, S_OK);
  EXPECT_TRUE(Call(u"GetFileSize").value == Variant(0));  // truncated
  EXPECT_EQ(Call(u"WriteData", {Bytes("new"), Variant(3)}).hr, S_OK);
  Call(u"Close");
  EXPECT_EQ(Read("data.bin"), "new");
}

TEST_F(OvFileIOTest, WriteOnAReadOnlyFileIsDeniedAccess) {
  std::ofstream(dir_ / "data.bin") << "keep";
  ASSERT_EQ(Call(u"Open", {Variant(Path("data.bin")), Variant(0)}).hr, S_OK);
  // In mode 0 the write fails but still returns S_OK; the failure shows only in ErrorInformation,
  // and the file keeps its 4 bytes.
  EXPECT_EQ(Call(u"WriteData", {Bytes("xx"), Variant(2)}).hr, S_OK);
  EXPECT_EQ(ErrorInformation(), u"The file could not be accessed.");
  EXPECT_TRUE(Call(u"GetFileSize").value == Variant(4));
  Call(u"Close");
  EXPECT_EQ(Read("data.bin"), "keep");
}

// DoesFileExist returns 1 when any entry, file or directory, matches the name or pattern, else 0;
// it sets no error text.
TEST_F(OvFileIOTest, DoesFileExistHonoursWildcards) {
  std::ofstream(dir_ / "picture-01.gif") << "GIF";
  std::filesystem::create_directory(dir_ / "folder");
  struct Case {
    std::string name;
    std::int32_t state;
  } cases[] = {{"picture-01.gif", 1}, {"*.gif", 1},  {"picture-??.gif", 1}, {"*.png", 0},
               {"folder", 1},         {"fold?r", 1}, {"missing", 0}};
  for (const auto& c : cases) {
    CallResult r = Call(u"DoesFileExist", {Variant(Path(c.name))});
    EXPECT_EQ(r.hr, S_OK);
    EXPECT_TRUE(r.value == Variant(c.state)) << c.name;
  }
  EXPECT_EQ(ErrorInformation(), u"No error Information");
}

TEST_F(OvFileIOTest, ReadDataNeverReturnsData) {
  std::ofstream(dir_ / "data.bin") << "content";
  ASSERT_EQ(Call(u"Open", {Variant(Path("data.bin")), Variant(0)}).hr, S_OK);
  // ReadData succeeds with an empty value and records that it is not implemented; the file's
  // content is never returned.
  CallResult r = Call(u"ReadData", {Variant(4)});
  EXPECT_EQ(r.hr, S_OK);
  EXPECT_TRUE(r.value.IsEmpty());
  EXPECT_EQ(ErrorInformation(), u"Method not yet implemented");
}

}  // namespace
}  // namespace quillet::com
