/*
 * Renders a type description as text. DescribeType asks the ITypeInfo for its attributes, then
 * writes either an enumeration's values or an interface's members, one line each. While walking
 * members it collects the parameter and result type names, once each in first-seen order, and
 * afterwards appends the description of each name that GetRefTypeInfo resolves, by calling itself.
 */
#include "describe.h"

#include <vector>

#include "platform/com/guid.h"
#include "platform/text/text.h"
#include "script.h"

namespace quillet::automate {
namespace {

using namespace quillet::com;

// Gives a leading space and the quoted help text, or nothing when help is empty, so callers can
// append it without a check.
std::string Help(const std::u16string& help) {
  return help.empty() ? std::string() : " \"" + text::ToUtf8(help) + "\"";
}

std::string KindWord(MemberKind kind) {
  switch (kind) {
    case MemberKind::PropertyGet:
      return "get";
    case MemberKind::PropertyPut:
      return "put";
    default:
      return "method";
  }
}

std::string MemberLine(const FuncDesc& f) {
  std::string line =
      "  " + std::to_string(f.id) + " " + KindWord(f.kind) + " " + text::ToUtf8(f.name);
  // Parentheses are left out only for a property get without parameters; a put or a method with
  // none still shows "()".
  if (f.kind != MemberKind::PropertyGet || !f.params.empty()) {
    line += "(";
    for (std::size_t i = 0; i < f.params.size(); ++i) {
      if (i > 0) line += ", ";
      line += text::ToUtf8(f.params[i].type) + " " + text::ToUtf8(f.params[i].name);
    }
    line += ")";
  }
  if (!f.resultType.empty()) line += " -> " + text::ToUtf8(f.resultType);
  return line + Help(f.help) + "\n";
}

// Adds name to names unless it is there already.
void Remember(std::vector<std::u16string>& names, const std::u16string& name) {
  for (const auto& known : names) {
    // The comparison ignores case, so "BSTR" and "bstr" count as one name.
    if (text::EqualsIgnoreCase(known, name)) return;
  }
  names.push_back(name);
}

}  // namespace

std::string DescribeType(ITypeInfo& info) {
  TypeAttr attr;
  if (HRESULT hr = info.GetTypeAttr(&attr); Failed(hr)) {
    return "type attributes: " + FormatResult(hr) + "\n";
  }
  std::string out;
  std::vector<std::u16string> named;  // types that members name, in first-seen order
  // An enumeration lists its values and returns here; only interfaces go on to members and named
  // types.
  if (attr.kind == TypeKind::Enum) {
    out += "enum " + text::ToUtf8(attr.name) + Help(attr.help) + "\n";
    for (std::uint32_t i = 0; i < attr.varCount; ++i) {
      VarDesc v;
      if (HRESULT hr = info.GetVarDesc(i, &v); Failed(hr)) {
        return out + "value " + std::to_string(i) + ": " + FormatResult(hr) + "\n";
      }
      out += "  " + text::ToUtf8(v.name) + " = " + std::to_string(v.value) + Help(v.help) + "\n";
    }
    return out;
  }
  out += "interface " + text::ToUtf8(attr.name);
  if (attr.guid != Guid{}) out += " " + text::ToUtf8(FormatGuid(attr.guid));
  out += Help(attr.help) + "\n";
  for (std::uint32_t i = 0; i < attr.funcCount; ++i) {
    FuncDesc f;
    if (HRESULT hr = info.GetFuncDesc(i, &f); Failed(hr)) {
      return out + "member " + std::to_string(i) + ": " + FormatResult(hr) + "\n";
    }
    out += MemberLine(f);
    for (const auto& p : f.params)
      Remember(named, p.type);
    if (!f.resultType.empty()) Remember(named, f.resultType);
  }
  // Types that are described (enumerations) follow; plain types are not found.
  for (const auto& name : named) {
    ComPtr<ITypeInfo> ref;
    // A name that does not resolve is skipped; a failure inside a resolved type's description ends
    // that part with its own error line, and the loop goes on.
    if (Succeeded(info.GetRefTypeInfo(name, ref.Put()))) out += DescribeType(*ref);
  }
  return out;
}

}  // namespace quillet::automate
